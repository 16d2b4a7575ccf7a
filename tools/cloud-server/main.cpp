// cloud-server --root <container folder> [--port <n>] [--token-file <file>] [--users-file <file>]
// Listens on 127.0.0.1 (port 0 picks a free one) and prints "listening on 127.0.0.1:<port>".
// The write token comes from --token-file or CLOUD_SERVER_TOKEN; without one, saves and deletes are refused.
#include "CloudHttpServer.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <cstdio>
#include "Vyr_Version.h"

namespace
{

const char usageText[] =
	"usage: cloud-server --root <folder> [--port <n>] [--token-file <file>] [--users-file <file>]\n"
	"Serves the container folder <folder> (which must exist) on 127.0.0.1:<n> (0 or none: a free port).\n"
	"Routes:\n"
	"  GET  /assets/<sha-256>   an asset's bytes, by the lower-case hex digest of its content\n"
	"  PUT  /assets/<sha-256>   stores an asset's bytes (needs the token)\n"
	"  POST /fetch              {\"recordNames\": [...], \"desiredKeys\": [...]}: records by name\n"
	"  POST /query              {\"recordType\", \"prefix\", \"modifiedAfter\", \"desiredKeys\", \"limit\"}: a page\n"
	"  POST /continue           {\"cursor\", \"desiredKeys\", \"limit\"}: the next page\n"
	"  POST /modify             {\"saves\", \"deletes\", \"policy\", \"atomic\"}: saves and deletes (needs the token)\n"
	"  POST /records/fetch, /records/query, /account          a game's records: reads\n"
	"  POST /records/save, /records/delete, /zones/save       a game's records: writes (need the token)\n"
	"The token is the first line of --token-file, else $CLOUD_SERVER_TOKEN; writes send it as the header\n"
	"\"Authorization: Bearer <token>\". Without a token every write is refused.\n"
	"Each line of --users-file is \"<user> <user token>\"; a game's private database is the one of the\n"
	"user whose token it sends as \"X-Cloud-User: <user token>\".\n";

// A command line that is not understood: what was wrong, then the usage.
int usage(const std::string& problem)
{
	std::cerr << "cloud-server: " << problem << "\n"
			  << usageText;
	// 2 marks a command line that was not understood; failures after parsing exit with 1.
	return 2;
}

} // namespace

int main(int argc, char** argv)
{
	// Recognised only as the sole argument; beside others, --version is an unknown option.
	if (argc == 2 && std::string(argv[1]) == "--version")
	{
		std::printf("cloud-server %s\n", VYR_VERSION);
		return 0;
	}
	std::string root;
	std::string tokenFile;
	std::string usersFile;
	long port = 0;
	for (int i = 1; i < argc; ++i)
	{
		const std::string option = argv[i];
		if (option == "--help")
		{
			std::cout << usageText;
			return 0;
		}
		// Every option from here on takes exactly one value, which is why --help is dealt with
		// first. A repeated option keeps its last value.
		const bool known =
			option == "--root" || option == "--port" || option == "--token-file" || option == "--users-file";
		if (!known)
		{
			return usage("unknown option '" + option + "'");
		}
		if (i + 1 >= argc)
		{
			return usage(option + " needs a value");
		}
		// The value is taken as it stands, even if it looks like an option: "--root --port" sets
		// the root to "--port".
		const std::string value = argv[++i];
		if (option == "--root")
		{
			root = value;
		}
		else if (option == "--port")
		{
			char* end = nullptr;
			port = std::strtol(value.c_str(), &end, 10);
			// strtol stops at the first character it cannot use, so "80x" leaves end at the "x"
			// and is refused. An empty value would leave end at the terminator and pass as 0,
			// hence its own test. A number too big for long comes back as the largest long and
			// fails the range check, which also lets the port fit the 16-bit cast below.
			if (value.empty() || *end != '\0' || port < 0 || port > 65535)
			{
				return usage("--port needs a port number from 0 to 65535, not '" + value + "'");
			}
		}
		else if (option == "--token-file")
		{
			tokenFile = value;
		}
		else
		{
			usersFile = value;
		}
	}
	if (root.empty())
	{
		return usage("--root is required");
	}
	// A mistyped root must not become a new, empty container.
	std::error_code error;
	// The overload with an error code does not throw, so a root that cannot be examined is
	// reported like a missing one.
	if (!std::filesystem::is_directory(root, error))
	{
		std::cerr << "cloud-server: the root folder " << root << " does not exist\n";
		return 1;
	}

	Cloud::CloudHttpServerOptions options;
	// A token file takes precedence: the environment is looked at only when no file was named, not
	// when the file cannot be read.
	if (!tokenFile.empty())
	{
		std::ifstream in(tokenFile);
		if (!std::getline(in, options.writeToken))
		{
			std::cerr << "cloud-server: cannot read the token file\n";
			return 1;
		}
	}
	else if (const char* token = std::getenv("CLOUD_SERVER_TOKEN"))
	{
		options.writeToken = token;
	}
	if (!usersFile.empty())
	{
		std::ifstream in(usersFile);
		std::string user;
		std::string token;
		// Words are read in pairs across any white space, and a last user without a token is
		// dropped. The token is the key, so one user may have several tokens, while a token listed
		// twice belongs to the later user.
		while (in >> user >> token)
		{
			options.userTokens[token] = user;
		}
		if (options.userTokens.empty())
		{
			std::cerr << "cloud-server: cannot read the users file\n";
			return 1;
		}
	}
	if (options.writeToken.empty())
	{
		std::cerr << "cloud-server: no write token given; saves and deletes are refused\n";
	}

	// Connections cost a descriptor each: take every one the system allows, and leave a few for files.
	rlimit files{};
	if (getrlimit(RLIMIT_NOFILE, &files) == 0)
	{
		files.rlim_cur = files.rlim_max;
		setrlimit(RLIMIT_NOFILE, &files);
		// Read again because raising the limit may have failed; the count must rest on the limit
		// really in force. A limit of 1024 leaves 1024 - 64 = 960 connections, or the default
		// maximum if that is lower, and a limit of 70 leaves 6, which is lifted to 16.
		getrlimit(RLIMIT_NOFILE, &files);
		const auto usable = static_cast<long long>(files.rlim_cur) - 64;
		options.maximumConnections = static_cast<int>(std::clamp<long long>(usable, 16, options.maximumConnections));
	}

	sigset_t stopSignals;
	sigemptyset(&stopSignals);
	sigaddset(&stopSignals, SIGINT);
	sigaddset(&stopSignals, SIGTERM);
	// Blocked before the server starts, because threads inherit the mask of the thread that
	// creates them. A stop signal that arrives during start-up stays pending until sigwait() below
	// takes it.
	pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
	// Writing to a connection the client has closed then fails with EPIPE instead of ending the
	// process.
	std::signal(SIGPIPE, SIG_IGN);

	try
	{
		auto database = std::make_shared<Cloud::FolderDatabase>(root);
		Cloud::CloudHttpServer server(database, options);
		const auto bound = server.start(static_cast<std::uint16_t>(port));
		// Printed only after start() has given the real port, and flushed by std::endl so that a
		// program reading the output through a pipe learns it at once.
		std::cout << "listening on 127.0.0.1:" << bound << std::endl;
		int received = 0;
		sigwait(&stopSignals, &received);
		server.stop();
	}
	catch (const std::exception& error)
	{
		std::cerr << "cloud-server: " << error.what() << "\n";
		return 1;
	}
	return 0;
}
