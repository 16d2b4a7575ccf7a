// Vyr::LuaProxyConstant: a Lua-visible constant whose keys a property table answers, with
// no object behind it (the property table is given the dummy owner).
#pragma once

struct lua_State;

namespace Vyr
{

class LuaProxyVTable;

class LuaProxyConstant
{
public:
	static constexpr const char* kMetatableName = "ProxyConstant";

	LuaProxyConstant(lua_State* L, const LuaProxyVTable& propertyTable);
	virtual ~LuaProxyConstant() = default;

	// Pushes a userdata that owns this constant.
	void Push(lua_State* L);

	static void InitializeMetatable(lua_State* L);

private:
	static int Index(lua_State* L);
	static int Finalize(lua_State* L);

	const LuaProxyVTable* fPropertyTable;
};

} // namespace Vyr
