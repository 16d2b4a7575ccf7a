// Dumps the function on top of the stack with the core's luaU_dump, optionally
// stripped like `luac -s`, for the chunk-format tests.
#pragma once

#include <string>

#include "lua.h"

namespace VyrTest
{

std::string DumpTop(lua_State* L, bool strip);

} // namespace VyrTest
