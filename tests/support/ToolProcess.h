// Runs a tool of the build as its own process: to its end with its output, or (the cloud server)
// in the background until the test stops it, or kills it to play a server that is lost.
#pragma once

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace ToolTest
{

struct Finished
{
	int status = -1;
	std::string output; // standard output and standard error together
};

// Starts the program with its standard output and error on output. unused (the pipe's reading
// end) is closed in the child, which would otherwise keep it open for nothing.
inline pid_t Spawn(const std::vector<std::string>& arguments, int output, int unused = -1)
{
	std::vector<char*> argv;
	for (const auto& argument : arguments)
	{
		argv.push_back(const_cast<char*>(argument.c_str()));
	}
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
	if (unused >= 0)
	{
		posix_spawn_file_actions_addclose(&actions, unused);
	}
	pid_t pid = -1;
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
	{
		throw std::runtime_error("cannot start " + arguments.front());
	}
	return pid;
}

inline Finished Run(const std::vector<std::string>& arguments)
{
	int pipe[2];
	if (::pipe(pipe) != 0)
	{
		throw std::runtime_error("pipe");
	}
	const pid_t pid = Spawn(arguments, pipe[1], pipe[0]);
	::close(pipe[1]);
	Finished finished;
	char buffer[4096];
	for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
	{
		finished.output.append(buffer, static_cast<size_t>(got));
	}
	::close(pipe[0]);
	int status = 0;
	::waitpid(pid, &status, 0);
	finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return finished;
}

// A server on a free port of the loopback (the cloud-server program, or any program that
// prints "listening on 127.0.0.1:PORT" first), stopped with the object.
class ServerProcess
{
public:
	ServerProcess(const std::string& program, const std::filesystem::path& root, const std::filesystem::path& tokenFile) :
		ServerProcess({program, "--root", root.string(), "--port", "0", "--token-file", tokenFile.string()})
	{
	}

	explicit ServerProcess(const std::vector<std::string>& arguments)
	{
		int pipe[2];
		if (::pipe(pipe) != 0)
		{
			throw std::runtime_error("pipe");
		}
		fPid = Spawn(arguments, pipe[1], pipe[0]);
		::close(pipe[1]);
		std::string line;
		char c = 0;
		while (::read(pipe[0], &c, 1) == 1 && c != '\n')
		{
			line += c;
		}
		::close(pipe[0]);
		const auto colon = line.rfind(':');
		if (!line.starts_with("listening on 127.0.0.1:") || colon == std::string::npos)
		{
			Stop();
			throw std::runtime_error(arguments.front() + " did not start: " + line);
		}
		fPort = std::stoi(line.substr(colon + 1));
	}
	~ServerProcess() { Stop(); }
	ServerProcess(const ServerProcess&) = delete;
	ServerProcess& operator=(const ServerProcess&) = delete;

	int Port() const { return fPort; }
	pid_t Pid() const { return fPid; }
	std::string Url() const { return "http://127.0.0.1:" + std::to_string(fPort); }

	// Asks the server to end (it finishes what it is doing).
	void Stop() { End(SIGTERM); }
	// Ends the server at once, in the middle of any transfer.
	void Kill() { End(SIGKILL); }

private:
	void End(int signal)
	{
		if (fPid > 0)
		{
			::kill(fPid, signal);
			::waitpid(fPid, nullptr, 0);
			fPid = -1;
		}
	}

	pid_t fPid = -1;
	int fPort = 0;
};

} // namespace ToolTest
