// orvane-archive: writes, lists and extracts resource archives ("resource.orvane-archive").
// Packing compiles every Lua script of a game folder into a ".lu" record named after
// its module; the player reads nothing else from an archive, so the tool names the other
// files of the folder, which must stay beside it.
#include "ChunkCompilerProcess.h"
#include "GameFolder.h"

#include "Archive/Vyr_Archive.h"
#include "Core/Vyr_File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "Vyr_Version.h"

namespace
{

using namespace OrvaneArchive;

constexpr const char* kUsage =
	"usage: orvane-archive pack FOLDER OUT.orvane-archive\n"
	"         compiles each .lua file of FOLDER (sub-folders too) into the record MODULE.lu,\n"
	"         where scenes/menu.lua is the module scenes.menu, and stores each precompiled\n"
	"         chunk (.lu) as it is under its module's record name; OUT is replaced. The player\n"
	"         reads only scripts from an archive: the other files of FOLDER (images, sounds,\n"
	"         fonts, build.settings) stay beside OUT in their folders, and pack lists them\n"
	"       orvane-archive list ARCHIVE\n"
	"         prints the size and name of each record\n"
	"       orvane-archive extract ARCHIVE FOLDER\n"
	"         writes each record into FOLDER as a file of its name\n"
	"The player runs a game folder's archive only under the name resource.orvane-archive\n"
	"(orvane FOLDER); an archive of another name runs when it is named itself\n"
	"(orvane FOLDER/OUT.orvane-archive). A folder that holds main.lua as well runs main.lua.\n";

// A command line that is not understood: what was wrong, then the usage.
int Usage(const std::string& problem)
{
	fprintf(stderr, "orvane-archive: %s\n", problem.c_str());
	fputs(kUsage, stderr);
	return 2;
}

// Compiles scripts into staging, builds the archive next to destination and renames it into place.
// Staging must exist already and is the caller's to delete. The first script that fails to compile
// ends the work before destination or its .new file is touched.
bool WriteArchive(const std::vector<PackedFile>& files, const std::string& staging, const std::string& destination)
{
	std::vector<std::string> inputs;
	for (const PackedFile& file : files)
	{
		if (!file.compile)
		{
			inputs.push_back(file.source);
			continue;
		}
		// Dots stand for folders in a record name, so staging stays flat and needs no sub-folders:
		// scenes/menu.lua is compiled to scenes.menu.lu. Chunks cannot overwrite each other, since
		// CollectGameFolder has refused equal record names.
		const std::string chunk = staging + "/" + file.record;
		if (!CompileScript(file.source, chunk))
		{
			return false;
		}
		inputs.push_back(chunk);
	}
	// Pointers are taken only once inputs is complete: a push_back that reallocates could move a
	// short string's characters and leave an earlier c_str() dangling.
	std::vector<const char*> paths;
	for (const std::string& input : inputs)
	{
		paths.push_back(input.c_str());
	}
	// A fresh archive, not one merged with the old OUT, which stays whole until the new one is done.
	const std::string fresh = destination + ".new";
	// An interrupted run may have left a .new file. Usually there is none, and the failure of
	// unlink is then ignored.
	unlink(fresh.c_str());
	if (!Vyr::Archive::Serialize(fresh.c_str(), int(paths.size()), paths.data()))
	{
		return false;
	}
	// Both names are in the same folder, so rename replaces an old destination in one step, and
	// whoever opens it finds either the old archive or the new one.
	if (rename(fresh.c_str(), destination.c_str()) != 0)
	{
		fprintf(stderr, "orvane-archive: cannot open archive '%s' for writing\n", destination.c_str());
		unlink(fresh.c_str());
		return false;
	}
	return true;
}

int Pack(const std::string& folder, const std::string& destination)
{
	std::vector<PackedFile> files;
	std::vector<std::string> besides;
	if (!CollectGameFolder(folder, files, besides))
	{
		return 1;
	}
	// The string must be writable: the X's are filled in in place, and pathTemplate is the real
	// folder's path from then on.
	std::string pathTemplate = std::string(Vyr_GetTemporaryDirectory()) + "/orvane-archive-XXXXXX";
	if (Vyr_MakeTemporaryDirectory(pathTemplate.data()) == nullptr)
	{
		fprintf(stderr, "orvane-archive: cannot make a temporary folder (%s)\n", strerror(errno));
		return 1;
	}
	const bool written = WriteArchive(files, pathTemplate, destination);
	// Staging is deleted before the result is looked at, so a failed pack cleans up as well; a
	// finished archive is already under destination by then.
	Vyr_DeleteDirectory(pathTemplate.c_str());
	if (!written)
	{
		return 1;
	}
	printf("orvane-archive: %zu script%s packed into '%s'\n", files.size(), files.size() == 1 ? "" : "s",
		destination.c_str());
	if (!besides.empty())
	{
		printf("orvane-archive: the player reads only scripts from an archive; keep %s beside it, in the same "
			   "folders:\n",
			besides.size() == 1 ? "this file" : "these files");
		for (const std::string& path : besides)
		{
			printf("  %s\n", path.c_str());
		}
	}
	return 0;
}

int Extract(const std::string& archive, const std::string& folder)
{
	if (!Vyr_MakeDirectory(folder.c_str()))
	{
		fprintf(stderr, "orvane-archive: cannot make the folder '%s'\n", folder.c_str());
		return 1;
	}
	int failures = 0;
	Vyr::Archive::Deserialize(folder.c_str(), archive.c_str(), &failures);
	return failures == 0 ? 0 : 1;
}

} // namespace

// The exit status is 0 for success, 1 when a command fails and 2 for a command line that is not
// understood. A command runs only with its exact argument count; otherwise control falls through
// to the messages at the end.
int main(int argc, char** argv)
{
	Vyr::Archive::SetToolName("orvane-archive", "resource");
	if (argc == 2 && std::string(argv[1]) == "--version")
	{
		std::printf("orvane-archive %s\n", VYR_VERSION);
		return 0;
	}
	if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
	{
		fputs(kUsage, stdout);
		return 0;
	}
	if (argc < 2)
	{
		return Usage("no command given");
	}
	const std::string command = argv[1];
	if (command == "pack" && argc == 4)
	{
		return Pack(argv[2], argv[3]);
	}
	if (command == "list" && argc == 3)
	{
		return Vyr::Archive::List(argv[2]) ? 0 : 1;
	}
	if (command == "extract" && argc == 4)
	{
		return Extract(argv[2], argv[3]);
	}
	// A known command gets here only with a wrong count. argc includes the tool and the command,
	// so "pack FOLDER" has argc 3 and is told that pack takes two arguments, not 1.
	if (command == "pack" || command == "list" || command == "extract")
	{
		return Usage(command + (command == "list" ? " takes one archive" : " takes two arguments") + ", not " +
			std::to_string(argc - 2));
	}
	if (!command.empty() && command[0] == '-')
	{
		return Usage("unknown option '" + command + "'");
	}
	return Usage("unknown command '" + command + "'");
}
