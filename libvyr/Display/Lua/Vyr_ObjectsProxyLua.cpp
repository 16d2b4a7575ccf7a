/*
 * Wraps a plug-in's property callbacks around the engine table's reads and writes. Each access
 * looks up its record in the object's method stream; without one it goes straight to the parent
 * table. With one, the before callback runs first and may end the access, then the engine
 * operation unless the record skips it, then the after callback, which can still change the
 * result.
 */
#include "Display/Lua/Vyr_ObjectsProxyLua.h"

#include "Display/Objects/Vyr_ObjectsProxy.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

namespace
{

// Property callbacks always get a scope of their own: their handles never outlive them.
OrvaneObjectHandle ObjectHandle(HandleScope& scope, const LuaProxyOwner& owner)
{
	return ObjectsProxyFields::ToHandle(
		scope.Encode(const_cast<DisplayObject*>(&static_cast<const DisplayObject&>(owner)), GetDisplayObjectHandleKind()));
}

} // namespace

void ObjectsProxyFields::Release(lua_State* L)
{
	// A negative reference means no stream is held, so a repeated call does nothing.
	if (fStreamRef < 0)
	{
		return;
	}
	// Without a Lua state there is no registry to clear, but the fields still have to forget the
	// stream.
	if (L)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, fStreamRef);
	}
	ReleasedStream();
}

int LuaObjectsProxyVTable::ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const
{
	const ObjectsProxyFields& fields = fFieldsOf(owner);
	OrvaneObjectsPropertyMethod record;
	// Keys that are not strings reach the callbacks too, as null.
	if (!ObjectsMethodStream::Read(fields.Stream(), kOrvaneObjectsMethodValueForKey, record))
	{
		return fParent.ValueForKey(L, owner, key);
	}
	int count = 0;
	if (record.before)
	{
		{
			HandleScope scope;
			CallObjectsCallback(record.before, ObjectHandle(scope, owner), fields.UserData(), L, key, &count);
		}
		// By default a non-zero count ends the read; with earlyReturnOnEmpty set, a zero count
		// does. So a count of 1 returns at once without that flag and goes on with it.
		if (!record.noEarlyReturn && (count != 0) != (record.earlyReturnOnEmpty != 0))
		{
			return count;
		}
	}
	if (!record.skipEngineOperation)
	{
		// Adds to what the before callback counted, so both sets of values are returned.
		count += fParent.ValueForKey(L, owner, key);
	}
	if (record.after)
	{
		HandleScope scope;
		CallObjectsCallback(record.after, ObjectHandle(scope, owner), fields.UserData(), L, key, &count);
	}
	return count;
}

bool LuaObjectsProxyVTable::SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const
{
	const ObjectsProxyFields& fields = fFieldsOf(owner);
	OrvaneObjectsPropertyMethod record;
	if (!ObjectsMethodStream::Read(fields.Stream(), kOrvaneObjectsMethodSetValueForKey, record))
	{
		return fParent.SetValueForKey(L, owner, key, valueIndex);
	}
	int handled = 0;
	if (record.before)
	{
		{
			HandleScope scope;
			CallObjectsCallback(
				record.before, ObjectHandle(scope, owner), fields.UserData(), L, key, valueIndex, &handled);
		}
		if (!record.noEarlyReturn && handled != 0)
		{
			return true;
		}
	}
	if (!record.skipEngineOperation)
	{
		// Replaces the before callback's answer instead of combining with it.
		handled = fParent.SetValueForKey(L, owner, key, valueIndex) ? 1 : 0;
	}
	if (record.after)
	{
		HandleScope scope;
		CallObjectsCallback(record.after, ObjectHandle(scope, owner), fields.UserData(), L, key, valueIndex, &handled);
	}
	return handled != 0;
}

bool LuaObjectsProxyVTable::SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const
{
	// With a write record every write goes through SetValueForKey, which runs the callbacks.
	if (fFieldsOf(owner).Has(kOrvaneObjectsMethodSetValueForKey))
	{
		return false;
	}
	NumberWrite heard = write;
	// The caller's write is const, so the flag is set on a copy.
	heard.movesHeard = true;
	return fParent.SetNumberForKey(L, owner, heard);
}

} // namespace Vyr
