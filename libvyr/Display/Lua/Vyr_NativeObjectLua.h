// Vyr::LuaNativeObjectProxyVTable: the property tables of the native view kinds. They
// behave alike (the object's own keys, then the DisplayObject table, then the native-property
// methods); only their identity differs, so that an argument can be checked to be, say, a
// text field.
#pragma once

#include "Lua/Vyr_LuaProxyVTable.h"

struct lua_State;

namespace Vyr
{

class LuaNativeObjectProxyVTable : public LuaProxyVTable
{
public:
	static const LuaNativeObjectProxyVTable& TextField();
	static const LuaNativeObjectProxyVTable& TextBox();
	static const LuaNativeObjectProxyVTable& MapView();
	static const LuaNativeObjectProxyVTable& WebView();
	static const LuaNativeObjectProxyVTable& Video();
	// Views that a compiled plug-in supplies (OrvanePushNativeObject).
	static const LuaNativeObjectProxyVTable& PluginView();

	// True for any of the tables.
	static bool IsNative(const LuaProxyVTable& table);

	int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const override;
	bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const override;
	const LuaProxyVTable& Parent() const override;

	// object:getNativeProperty(key) and object:setNativeProperty(key, value).
	static int GetNativeProperty(lua_State* L);
	static int SetNativeProperty(lua_State* L);

private:
	LuaNativeObjectProxyVTable() = default;
	~LuaNativeObjectProxyVTable() = default;
};

} // namespace Vyr
