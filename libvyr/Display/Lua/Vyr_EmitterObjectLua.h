// Vyr::LuaEmitterObjectProxyVTable: the property table of emitters (their parameters,
// absolutePosition, start, stop, pause and state) over the DisplayObject table.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

namespace Vyr
{

class LuaEmitterObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaEmitterObjectProxyVTable& Constant();

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	const LuaProxyVTable& Parent() const override;

private:
	LuaEmitterObjectProxyVTable() = default;
	~LuaEmitterObjectProxyVTable() = default;

	static int Start(lua_State* L);
	static int Stop(lua_State* L);
	static int Pause(lua_State* L);
};

} // namespace Vyr
