// Writes a precompiled chunk as C++ source: the form the engine embeds.
#pragma once

#include <string>
#include <string_view>

namespace Vyr::Luac
{

// True when name can stand in a C identifier (letters, digits, '_', not first a digit).
bool IsModuleName(std::string_view name);

// The C++ source that holds chunk as a constant byte array and defines, with C linkage,
//   const unsigned char* OrvanePluginLuaBytes_<name>(size_t* length)  (the bytes getter)
//   int OrvanePluginLuaLoad_<name>(lua_State* L)                       (the loader)
// The loader runs luaL_loadbuffer with the module's name as chunk name.
std::string EmbeddedModuleSource(const std::string& name, std::string_view chunk, const std::string& sourcePath);

} // namespace Vyr::Luac
