/*
 * Runs the chunk compiler as a child process and turns its exit status into a bool. The program is
 * looked for once, next to the running executable, and a PATH search stands in when it is not
 * there. Each call then spawns one child, waits for it and reports a failure on stderr.
 */
#include "ChunkCompilerProcess.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OrvaneArchive
{

namespace
{

const char kCompilerName[] = "orvane-luac";

std::string CompilerBesideThisTool()
{
	char path[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
	{
		return std::string();
	}
	// readlink adds no terminating zero, so the string is built from the returned length.
	std::string executable(path, size_t(length));
	const size_t slash = executable.rfind('/');
	const std::string compiler = executable.substr(0, slash + 1) + kCompilerName;
	return access(compiler.c_str(), X_OK) == 0 ? compiler : std::string();
}

} // namespace

bool CompileScript(const std::string& script, const std::string& chunkPath)
{
	static const std::string beside = CompilerBesideThisTool();
	const std::string program = beside.empty() ? kCompilerName : beside;
	// No shell: file names reach the compiler as they are, and none is taken for an option.
	const std::string source = script[0] == '-' ? "./" + script : script;
	const std::string output = chunkPath[0] == '-' ? "./" + chunkPath : chunkPath;
	char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-o"),
		const_cast<char*>(output.c_str()), const_cast<char*>(source.c_str()), nullptr};
	pid_t child = 0;
	const int spawned = beside.empty() ? posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ)
									   : posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ);
	// posix_spawn returns the error number and need not set errno, so the message is made from the
	// result.
	if (spawned != 0)
	{
		fprintf(stderr, "orvane-archive: cannot run %s (%s)\n", program.c_str(), strerror(spawned));
		return false;
	}
	int status = 0;
	while (waitpid(child, &status, 0) < 0)
	{
		if (errno != EINTR)
		{
			fprintf(stderr, "orvane-archive: lost %s (%s)\n", program.c_str(), strerror(errno));
			return false;
		}
	}
	// The exit code means something only after a normal exit, so WIFEXITED comes first; a compiler
	// killed by a signal counts as a failure.
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
	{
		fprintf(stderr, "orvane-archive: cannot compile '%s'\n", script.c_str());
		return false;
	}
	return true;
}

} // namespace OrvaneArchive
