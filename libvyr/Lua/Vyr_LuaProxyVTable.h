// Vyr::LuaProxyVTable: the per-class property table of proxied objects, which turns a key
// into a native getter, setter or method; Vyr::LuaProxyOwner: the proxy interface an
// engine object carries.
#pragma once

#include <cstdint>

struct lua_State;

namespace Vyr
{

class LuaProxy;
class LuaProxyVTable;
class String;

class LuaProxyOwner
{
public:
	// Makes the proxy on first use; every call records the calling Lua position.
	virtual void InitProxy(lua_State* L) = 0;
	virtual LuaProxy* GetProxy() const = 0;
	// The proxy loses its owner and the owner forgets it.
	virtual void ReleaseProxy() = 0;
	// The table asked after the property table, while the proxy has one (SetExtensionTable).
	virtual const LuaProxyVTable* GetProxyExtensionTable() const { return nullptr; }

	// The owner of constant proxies: it has no proxy and does nothing.
	static LuaProxyOwner& Dummy();

protected:
	~LuaProxyOwner() = default;
};

// A number write the VM hands over past the metamethod: the key, the value (a lua_Number),
// and the writing Lua function's chunk name with its current line (null and 0 when the
// writer is none). A writer whose name is not yet known never gets here: the ordinary
// write finds it.
struct NumberWrite
{
	const char* key;
	uint8_t* keyTag; // the key string's tag byte (see PerfectHash::Lookup)
	double value;
	const char* writerName;
	int line;
	// The owner hears of its moves (an extension object): x and y go through its Translate.
	bool movesHeard = false;
};

class LuaProxyVTable
{
public:
	// Pushes the value(s) of key and answers how many; 0 when not handled. key is null
	// when the Lua key is not a string.
	virtual int ValueForKey(lua_State* L, const LuaProxyOwner& owner, const char* key) const = 0;
	// True when handled; the new value is at valueIndex.
	virtual bool SetValueForKey(lua_State* L, LuaProxyOwner& owner, const char* key, int valueIndex) const = 0;
	// A number written from Lua, taken without the call of the proxy's metamethod: true when
	// handled as SetValueForKey would. The writing function is at level 0. It must not use the
	// stack, call Lua or raise errors, so it answers false for any write that might;
	// SetValueForKey then takes it.
	virtual bool SetNumberForKey(lua_State* L, LuaProxyOwner& owner, const NumberWrite& write) const
	{
		(void)L, (void)owner, (void)write;
		return false;
	}
	// A number read of key from Lua, given without the call of the proxy's metamethod: true,
	// with the number in value, when ValueForKey would push that number. The same rules as
	// for SetNumberForKey hold; ValueForKey takes the reads it declines.
	// keyTag is the key string's tag byte (see PerfectHash::Lookup).
	virtual bool GetNumberForKey(
		lua_State* L, const LuaProxyOwner& owner, const char* key, uint8_t* keyTag, double& value) const
	{
		(void)L, (void)owner, (void)key, (void)keyTag, (void)value;
		return false;
	}
	// The table this one extends; the root tables answer themselves.
	virtual const LuaProxyVTable& Parent() const = 0;

	// Appends "\"key\": value" of each listed key without "#" that table reads as a JSON
	// value to out, joined by ", "; answers 1.
	static int DumpProperties(const LuaProxyVTable& table, lua_State* L, const LuaProxyOwner& owner,
		const char* const keys[], int count, String& out);
	// True when table is root or extends it.
	static bool Extends(const LuaProxyVTable& table, const LuaProxyVTable& root);

protected:
	~LuaProxyVTable() = default;
};

} // namespace Vyr
