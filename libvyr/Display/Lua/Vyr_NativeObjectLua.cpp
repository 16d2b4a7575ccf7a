/*
 * Gives Lua access to the properties of native views such as text fields, maps and web views. A
 * read or write goes to the platform object first and then falls back to the common display object
 * table. Reading getNativeProperty or setNativeProperty yields a closure bound to the object's Lua
 * table, and calling it looks the object up again before reaching the platform. The view types
 * share one class and differ only in which static instance they use, so an instance's address is
 * its identity.
 */
#include "Display/Lua/Vyr_NativeObjectLua.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_String.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_PlatformDisplayObject.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Goes through DisplayObject with unchecked casts, so these tables must be attached only to owners
// that are PlatformDisplayObject instances.
const PlatformDisplayObject& NativeOf(const LuaProxyOwner& owner)
{
	return static_cast<const PlatformDisplayObject&>(static_cast<const DisplayObject&>(owner));
}

// The object and the index of the key: object:method(key, ...) passes the proxy first;
// the closure's upvalue (the object's table) serves a call without it.
PlatformDisplayObject* Receiver(lua_State* L, int& keyIndex)
{
	// With object:getNativeProperty("x") the object is argument 1 and the key argument 2; with a
	// plain getNativeProperty("x") the key is argument 1. The index is set even when no object is
	// found.
	keyIndex = 2;
	if (lua_istable(L, 1))
	{
		return PlatformDisplayObject::FromDisplayObject(LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, 1));
	}
	keyIndex = 1;
	if (lua_istable(L, lua_upvalueindex(1)))
	{
		return PlatformDisplayObject::FromDisplayObject(
			LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, lua_upvalueindex(1)));
	}
	return nullptr;
}

} // namespace

// Every expansion has its own static instance with its own address, which IsNative() relies on; a
// new view type must be added there as well.
#define VYR_NATIVE_TABLE(Name) \
	const LuaNativeObjectProxyVTable& LuaNativeObjectProxyVTable::Name() \
	{ \
		static const LuaNativeObjectProxyVTable sTable; \
		return sTable; \
	}

VYR_NATIVE_TABLE(TextField)
VYR_NATIVE_TABLE(TextBox)
VYR_NATIVE_TABLE(MapView)
VYR_NATIVE_TABLE(WebView)
VYR_NATIVE_TABLE(Video)
VYR_NATIVE_TABLE(PluginView)

#undef VYR_NATIVE_TABLE

bool LuaNativeObjectProxyVTable::IsNative(const LuaProxyVTable& table)
{
	return &table == &TextField() || &table == &TextBox() || &table == &MapView() || &table == &WebView() ||
		&table == &Video() || &table == &PluginView();
}

const LuaProxyVTable& LuaNativeObjectProxyVTable::Parent() const
{
	return LuaDisplayObjectProxyVTable::Constant();
}

int LuaNativeObjectProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const PlatformDisplayObject& object = NativeOf(owner);
	if (key)
	{
		// The object's own keys win over the common display object keys of the same name.
		if (int n = object.ValueForKey(L, key))
		{
			return n;
		}
	}
	int n = LuaDisplayObjectProxyVTable::Value(*this, L, object, key);
	if (n > 0)
	{
		if (key && std::strcmp(key, "_properties") == 0)
		{
			// Wraps the property list in braces. The new string is pushed before the old one is
			// removed, because it is built from the old one; one value remains, so n still holds.
			lua_pushfstring(L, "{ %s }", lua_tostring(L, -1));
			lua_remove(L, -2);
		}
		return n;
	}
	if (!key)
	{
		return 0;
	}
	// The two method names are tried last, after the object and the common table have both found
	// nothing.
	const bool getter = std::strcmp(key, "getNativeProperty") == 0;
	if (getter || std::strcmp(key, "setNativeProperty") == 0)
	{
		// The upvalue is the object's table, not its address, so a call after the object
		// has gone finds nothing instead of a freed object.
		LuaDisplayObjectProxyVTable::PushObject(L, const_cast<PlatformDisplayObject&>(object));
		lua_pushcclosure(L, getter ? GetNativeProperty : SetNativeProperty, 1);
		return 1;
	}
	return 0;
}

bool LuaNativeObjectProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key,
	int valueIndex) const
{
	auto& object = static_cast<PlatformDisplayObject&>(static_cast<DisplayObject&>(owner));
	// The common table sees the key only if the platform object did not take it.
	if (key && object.SetValueForKey(L, key, valueIndex))
	{
		return true;
	}
	return LuaDisplayObjectProxyVTable::Constant().SetValueForKey(L, owner, key, valueIndex);
}

// Needs a live object and a key that is a true string, numbers not being converted. If either is
// missing, the same warning is logged and nothing is returned.
int LuaNativeObjectProxyVTable::GetNativeProperty(lua_State* L)
{
	int keyIndex = 0;
	PlatformDisplayObject* object = Receiver(L, keyIndex);
	const char* key = lua_type(L, keyIndex) == LUA_TSTRING ? lua_tostring(L, keyIndex) : nullptr;
	if (!object || !key)
	{
		Vyr_Log("WARNING: [object.getNativeProperty()] Key parameter is mandatory\n");
		return 0;
	}
	return object->GetNativeProperty(L, key);
}

int LuaNativeObjectProxyVTable::SetNativeProperty(lua_State* L)
{
	int keyIndex = 0;
	PlatformDisplayObject* object = Receiver(L, keyIndex);
	const char* key = lua_type(L, keyIndex) == LUA_TSTRING ? lua_tostring(L, keyIndex) : nullptr;
	if (!object || !key)
	{
		Vyr_Log("WARNING: [object.setNativeProperty()] Key parameter is mandatory\n");
		return 0;
	}
	// The value follows the key: argument 3 in a method call, 2 in a call without the object. The
	// script receives the outcome as a boolean.
	lua_pushboolean(L, object->SetNativeProperty(L, key, keyIndex + 1));
	return 1;
}

} // namespace Vyr
