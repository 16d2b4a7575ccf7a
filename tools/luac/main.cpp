// orvane-luac: the build-time chunk compiler. Compiles Lua scripts into the
// engine's precompiled format, lists chunks, and writes embedded
// modules as C++ sources. Script errors give the compiler's
// message and exit status 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChunkCompiler.h"
#include "EmbeddedModule.h"
#include "Vyr_Version.h"

namespace
{

using namespace Vyr::Luac;

constexpr const char* kUsage =
	"usage: orvane-luac [-s] [-n NAME] -o OUT.lu IN.lua\n"
	"         compiles IN.lua; -s strips all debug information; the chunk name\n"
	"         (what errors report) is NAME, by default the file name of OUT.lu\n"
	"       orvane-luac --embed NAME -o OUT.cpp IN.lua\n"
	"         compiles IN.lua as the embedded module NAME (no local names) into\n"
	"         a C++ source defining OrvanePluginLuaBytes_NAME and OrvanePluginLuaLoad_NAME\n"
	"       orvane-luac --list FILE...\n"
	"         prints each file's name, size in bytes and whether it is an engine chunk\n";

// Prints one line to stderr and returns 1, so callers can write `return Fail(...)`; List instead
// keeps the value as its status and goes on.
int Fail(const std::string& message)
{
	std::fprintf(stderr, "orvane-luac: %s\n", message.c_str());
	return 1;
}

// A command line that is not understood: what was wrong, then the usage.
int Usage(const std::string& problem)
{
	std::fprintf(stderr, "orvane-luac: %s\n", problem.c_str());
	std::fputs(kUsage, stderr);
	return 2;
}

// An empty file sets failbit on buffer, not on in, so it counts as read and gives an empty string.
// On failure contents is left untouched.
bool ReadFile(const std::string& path, std::string* contents)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::ostringstream buffer;
	buffer << in.rdbuf();
	if (in.bad())
		return false;
	*contents = buffer.str();
	return true;
}

// Writes beside the destination first, so a failed run never leaves a partial file.
bool WriteFile(const std::string& path, const std::string& contents)
{
	std::string temporary = path + ".tmp";
	{
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		if (!out)
			return false;
		out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
		// Closing flushes the last buffered bytes, so a full disk shows in the stream's state
		// before the rename rather than being lost in the destructor.
		out.close();
		if (!out)
		{
			std::remove(temporary.c_str());
			return false;
		}
	}
	// The temporary has the destination's path plus ".tmp", so both are in one folder and the
	// rename need not cross file systems.
	if (std::rename(temporary.c_str(), path.c_str()) != 0)
	{
		std::remove(temporary.c_str());
		return false;
	}
	return true;
}

// "out/a.lu" gives "a.lu"; a path with no '/' is returned whole.
std::string FileName(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Goes on after a bad file so that the rest are still reported; one that is unreadable, of another
// format or not loadable makes the final status 1.
int List(const std::vector<std::string>& paths)
{
	if (paths.empty())
		return Usage("--list needs at least one file");
	int status = 0;
	for (const std::string& path : paths)
	{
		std::string bytes;
		if (!ReadFile(path, &bytes))
		{
			status = Fail("cannot read '" + path + "'");
			continue;
		}
		std::string verdict;
		switch (ClassifyChunk(bytes))
		{
		case ChunkKind::kEngine:
		{
			// ClassifyChunk goes by the header, so a damaged body could still be classed as
			// kEngine; loading the chunk settles it.
			std::string message;
			if (ChunkLoads(bytes, FileName(path), &message))
			{
				verdict = "engine chunk";
			}
			else
			{
				verdict = "engine header, does not load: " + message;
				status = 1;
			}
			break;
		}
		case ChunkKind::kStock64:
			verdict = "not the engine's header (stock 64-bit Lua 5.1 chunk)";
			status = 1;
			break;
		case ChunkKind::kOther:
			verdict = "not the engine's header";
			status = 1;
			break;
		}
		std::printf("%s  %zu bytes  %s\n", path.c_str(), bytes.size(), verdict.c_str());
	}
	return status;
}

struct Options
{
	bool strip = false;
	std::string chunkName;
	std::string embedName;
	std::string output;
	std::string input;
};

// Runs read, compile, optional wrapping as C++ and write in that order, so a script error leaves
// an existing output as it was.
int Compile(const Options& options)
{
	std::string source;
	if (!ReadFile(options.input, &source))
		return Fail("cannot read '" + options.input + "'");
	bool embed = !options.embedName.empty();
	// An embedded module goes by its own name; otherwise -n wins, and without it "-o out/a.lu"
	// gives the chunk name "a.lu".
	std::string chunkName = embed   ? options.embedName
		: options.chunkName.empty() ? FileName(options.output)
									: options.chunkName;
	DebugInfo debugInfo = embed ? DebugInfo::kNoLocals : options.strip ? DebugInfo::kNone
																	   : DebugInfo::kAll;
	CompileResult result = CompileChunk(source, chunkName, debugInfo);
	if (!result.ok)
	{
		// The message names the chunk; a script's mistake is told by its source file instead.
		CompileResult named = CompileChunk(source, "@" + options.input, debugInfo);
		// Lua takes a chunk name starting with '@' as a file name, so the second message points at
		// the input path. Should that second compile succeed, the first message is the one left to
		// report.
		return Fail(named.ok ? result.message : named.message);
	}
	std::string contents = embed ? EmbeddedModuleSource(options.embedName, result.bytes, options.input) : result.bytes;
	if (!WriteFile(options.output, contents))
		return Fail("cannot write '" + options.output + "'");
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 2 && std::string(argv[1]) == "--version")
	{
		std::printf("orvane-luac %s\n", VYR_VERSION);
		return 0;
	}
	std::vector<std::string> args(argv + 1, argv + argc);
	// Recognised as the first argument only; later on the line --list falls through to the
	// unknown-option error.
	if (!args.empty() && args[0] == "--list")
		return List({args.begin() + 1, args.end()});

	Options options;
	for (size_t i = 0; i < args.size(); i++)
	{
		const std::string& arg = args[i];
		bool hasValue = i + 1 < args.size();
		if (arg == "-s")
		{
			options.strip = true;
		}
		else if ((arg == "-o" || arg == "-n" || arg == "--embed") && hasValue)
		{
			// Takes the next argument whatever it looks like, so "-o -s" names the output "-s" and
			// does not strip.
			const std::string& value = args[++i];
			(arg == "-o" ? options.output : arg == "-n" ? options.chunkName
														: options.embedName) = value;
		}
		else if (arg == "-h" || arg == "--help")
		{
			std::fputs(kUsage, stdout);
			return 0;
		}
		else if (arg == "-o" || arg == "-n" || arg == "--embed")
		{
			// Reached when the option is the last argument, since the branch above needs a value
			// after it.
			return Usage(arg + " needs a value");
		}
		else if (!arg.empty() && arg[0] == '-')
		{
			return Usage("unknown option '" + arg + "'");
		}
		else if (options.input.empty())
		{
			options.input = arg;
		}
		else
		{
			return Usage("one input file only, not also '" + arg + "'");
		}
	}
	if (options.input.empty())
		return Usage("no input file given");
	if (options.output.empty())
		return Usage("no output file given (-o OUT)");
	if (!options.embedName.empty())
	{
		// The name becomes part of the C function names in the generated source, so it is checked
		// before anything is compiled.
		if (!IsModuleName(options.embedName))
			return Usage("'" + options.embedName + "' is not a module name");
		// Embedding fixes both the chunk name and the debug level, so these options would have no
		// effect.
		if (options.strip || !options.chunkName.empty())
			return Usage("--embed takes neither -s nor -n");
	}
	return Compile(options);
}
