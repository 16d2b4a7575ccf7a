/*
 * Walks a game folder recursively and sorts its files into those that become archive records and
 * those that must stay outside. Collect appends to both lists as it descends, carrying a dotted
 * prefix for record names and a slashed one for paths. CollectGameFolder then orders the records
 * and refuses duplicates.
 */
#include "GameFolder.h"

#include "Core/Vyr_File.h"
#include "Core/Vyr_String.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace OrvaneArchive
{

namespace
{

const char kScriptSuffix[] = ".lua";
const char kChunkSuffix[] = ".lu";
const char kArchiveName[] = "resource.orvane-archive";

std::string FileNameOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Scripts in sub-folders are modules with dotted names: scenes/menu.lua is required as
// "scenes.menu", which the archive's loader finds as the record "scenes.menu.lu". The
// archive a folder may already hold is no file of the game.
void Collect(const std::string& directory, const std::string& modulePrefix, const std::string& relative,
	std::vector<PackedFile>& files, std::vector<std::string>& besides)
{
	std::vector<std::string> entries = Vyr_ListDirectory(directory.c_str());
	std::sort(entries.begin(), entries.end());
	for (const std::string& path : entries)
	{
		const std::string name = FileNameOf(path);
		struct stat status;
		// Hidden entries are skipped with whatever lies below them, as are entries that stat
		// cannot examine, such as a dangling link; neither kind is listed in besides.
		if (name[0] == '.' || stat(path.c_str(), &status) != 0)
		{
			continue;
		}
		if (S_ISDIR(status.st_mode))
		{
			Collect(path, modulePrefix + name + ".", relative + name + "/", files, besides);
		}
		else if (S_ISREG(status.st_mode) && Vyr_StringEndsWith(name.c_str(), kScriptSuffix))
		{
			// sizeof counts the terminating zero, so 1 is taken off: menu.lua loses 4 characters,
			// and under the prefix "scenes." it becomes scenes.menu.lu.
			const std::string module = name.substr(0, name.size() - (sizeof(kScriptSuffix) - 1));
			files.push_back(PackedFile{path, modulePrefix + module + kChunkSuffix, true});
		}
		else if (S_ISREG(status.st_mode) && Vyr_StringEndsWith(name.c_str(), kChunkSuffix))
		{
			files.push_back(PackedFile{path, modulePrefix + name, false});
		}
		else if (S_ISREG(status.st_mode) && !(relative.empty() && name == kArchiveName))
		{
			besides.push_back(relative + name);
		}
	}
}

} // namespace

bool CollectGameFolder(const std::string& folder, std::vector<PackedFile>& files, std::vector<std::string>& besides)
{
	if (!Vyr_IsDirectory(folder.c_str()))
	{
		fprintf(stderr, "orvane-archive: '%s' is not a folder\n", folder.c_str());
		return false;
	}
	files.clear();
	besides.clear();
	Collect(folder, "", "", files, besides);
	std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b)
		{ return a.record < b.record; });
	// Sorting has put equal names side by side, so comparing neighbours finds every clash:
	// main.lua with main.lu, or a.b.lua with a/b.lua, which both give a.b.lu.
	for (size_t i = 1; i < files.size(); ++i)
	{
		if (files[i].record == files[i - 1].record)
		{
			fprintf(stderr, "orvane-archive: '%s' and '%s' would both be the record '%s'\n",
				files[i - 1].source.c_str(), files[i].source.c_str(), files[i].record.c_str());
			return false;
		}
	}
	return true;
}

} // namespace OrvaneArchive
