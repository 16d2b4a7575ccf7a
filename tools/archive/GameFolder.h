// What a game folder contributes to its archive: every Lua script, compiled to a ".lu"
// record named after its module, and the other files at the top of the folder as they are.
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

// The files in record-name order, or false with the message printed (unreadable folder,
// two files that would share a record name).
bool CollectGameFolder(const std::string& folder, std::vector<PackedFile>& files);

} // namespace OrvaneArchive
