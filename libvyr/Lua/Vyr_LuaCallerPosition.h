// Vyr::LuaCallerPosition: the Lua position that engine messages name, as luaL_where gives it
// but past the start-up module, whose wrappers stand between games and engine functions.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaCallerPosition
{
public:
	// The chunk name of the start-up module.
	static constexpr const char* kStartupChunkName = "init";

	// Pushes "source:line: " of the running C function's caller as luaL_where(L, 1) does, past
	// the start-up module's frames and the protected calls they make; "" when it has no line.
	static void Push(lua_State* L);
};

} // namespace Vyr
