// What a game folder contributes to its archive: every Lua script, compiled to a ".lu"
// record named after its module, and every precompiled chunk (".lu") as it is, under its
// module's record name. The player reads only scripts from an archive; images,
// sounds, fonts and settings stay files beside it.
#pragma once

#include <string>
#include <vector>

namespace OrvaneArchive
{

struct PackedFile
{
	std::string source; // path of the file in the folder
	std::string record; // name of its record in the archive
	bool compile; // a Lua script that becomes a precompiled chunk
};

// The scripts in record-name order and, in besides, the paths (relative to the folder) of
// the other files, which must stay beside the archive; false with the message printed
// (unreadable folder, two scripts that would share a record name).
bool CollectGameFolder(const std::string& folder, std::vector<PackedFile>& files, std::vector<std::string>& besides);

} // namespace OrvaneArchive
