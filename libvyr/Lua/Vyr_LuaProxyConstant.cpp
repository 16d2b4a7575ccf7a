/*
 * Hands a native constant to Lua as a boxed pointer whose metatable sends each key read to the
 * property table, with the dummy owner in place of an object. Push gives the constant to its
 * userdata, so it must come from new: Finalize deletes it.
 */
#include "Lua/Vyr_LuaProxyConstant.h"

#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaProxyVTable.h"

namespace Vyr
{

LuaProxyConstant::LuaProxyConstant(lua_State*, const LuaProxyVTable& propertyTable) :
	fPropertyTable(&propertyTable)
{
}

void LuaProxyConstant::Push(lua_State* L)
{
	Lua::PushUserdata(L, this, kMetatableName);
}

void LuaProxyConstant::InitializeMetatable(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"__index", Index},
		{"__gc", Finalize},
		{nullptr, nullptr},
	};
	Lua::InitializeMetatable(L, kMetatableName, kFunctions);
}

int LuaProxyConstant::Index(lua_State* L)
{
	auto* constant = static_cast<LuaProxyConstant*>(Lua::CheckUserdata(L, 1, kMetatableName));
	const char* key = lua_tostring(L, 2);
	// The box is null once Finalize has run, and a key such as a boolean has no text.
	if (!constant || !key)
	{
		return 0;
	}
	return constant->fPropertyTable->ValueForKey(L, LuaProxyOwner::Dummy(), key);
}

int LuaProxyConstant::Finalize(lua_State* L)
{
	delete static_cast<LuaProxyConstant*>(Lua::CheckUserdata(L, 1, kMetatableName));
	// A script can reach "__gc" and call it again: the box must not keep the address.
	*static_cast<void**>(lua_touserdata(L, 1)) = nullptr;
	return 0;
}

} // namespace Vyr
