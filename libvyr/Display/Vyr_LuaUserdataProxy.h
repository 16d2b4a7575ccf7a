// Vyr::LuaUserdataProxy: the Lua userdata through which scripts hold a native object. It
// lives in the userdata's own memory, anchored by a registry reference, so that Lua alone
// frees it; an adapter answers its keys and hears when it lets go of the object.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaUserdataProxy;

class MLuaUserdataAdapter
{
public:
	// Pushes the value of key for the proxy's object; answers the number of values pushed.
	virtual int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const = 0;
	// The proxy is about to forget its object.
	virtual void WillFinalize(LuaUserdataProxy& proxy) const = 0;

protected:
	~MLuaUserdataAdapter() = default;
};

class LuaUserdataProxy
{
public:
	// A new proxy of object, without an adapter, anchored in the registry; the stack is unchanged.
	static LuaUserdataProxy* New(lua_State* L, void* object);

	// The proxy at index, or null when the value there is not one.
	static LuaUserdataProxy* ToProxy(lua_State* L, int index);

	// Pushes the userdata; nil once the registry reference was dropped.
	void Push(lua_State* L) const;
	// Tells the adapter (when there is an object and an adapter), then forgets both.
	void Detach();
	// Detaches and drops the registry reference: Lua may collect the userdata from then on.
	void Invalidate(lua_State* L);

	void* GetObject() const { return fObject; }
	const MLuaUserdataAdapter* GetAdapter() const { return fAdapter; }
	void SetAdapter(const MLuaUserdataAdapter* adapter) { fAdapter = adapter; }

private:
	LuaUserdataProxy(void* object) :
		fObject(object),
		fAdapter(nullptr),
		fRef(-1)
	{
	}

	static int Index(lua_State* L);
	static int Finalize(lua_State* L);

	void* fObject;
	const MLuaUserdataAdapter* fAdapter;
	int fRef;
};

} // namespace Vyr
