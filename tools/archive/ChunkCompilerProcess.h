// Compiles one Lua script into a precompiled chunk by running the chunk compiler,
// orvane-luac, found beside this tool or else on the PATH.
#pragma once

#include <string>

namespace OrvaneArchive
{

// The chunk is named after the output's file name, so errors report [string "main.lu"].
// False when the compiler could not run or refused the script (it prints why).
bool CompileScript(const std::string& script, const std::string& chunkPath);

} // namespace OrvaneArchive
