#pragma once

// The Lua userdata through which scripts read and write an effect's parameters: keys go
// to an adapter's value and set-value operations; the userdata forgets its object when
// either side goes first.

struct lua_State;

namespace Vyr
{

class ShaderLuaProxy;

struct ShaderLuaAdapter
{
	// Pushes the value of the key; answers the number of values pushed.
	int (*valueForKey)(void* object, lua_State* L, const char* key);
	bool (*setValueForKey)(void* object, lua_State* L, const char* key, int valueIndex);
	// Lua collects the proxy: the object forgets it when it is still its proxy.
	void (*willFinalize)(void* object, ShaderLuaProxy* proxy);
};

class ShaderLuaProxy
{
public:
	// Pushes the proxy of object, made on first use and reused while Lua keeps it.
	static ShaderLuaProxy* Push(lua_State* L, ShaderLuaProxy* existing, void* object, const ShaderLuaAdapter& adapter);

	// The object is gone: later reads give nothing and writes are refused.
	void Detach() { fObject = nullptr; }

private:
	static int Index(lua_State* L);
	static int NewIndex(lua_State* L);
	static int Finalize(lua_State* L);

private:
	void* fObject;
	const ShaderLuaAdapter* fAdapter;
};

} // namespace Vyr
