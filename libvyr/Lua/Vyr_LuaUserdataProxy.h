// Vyr::LuaUserdataProxy: the Lua userdata through which scripts hold a native object that
// is not a display object (paints, paths, textures, effect data) as a property bag. A
// per-class adapter answers its keys; the object detaches it when it dies. Two lives:
// - anchored (New): the registry holds the userdata while the object lives; the owner
//   queues the detached proxy on the scene, whose release drops the reference, after
//   which Lua collects and deletes it;
// - collected (PushCollected), for owners that reach neither the scene nor a Lua state
//   (the effects): only a weak cache knows the userdata, so Lua collects it whenever no
//   script holds it, telling the object first; the object detaches it when it dies first.
// Either way the record is deleted once, by the collector.
#pragma once

struct lua_State;

namespace Vyr
{

class LuaUserdataProxy;
class PerfectHash;

class MLuaUserdataAdapter
{
public:
	// Pushes the value(s) of key for the proxy's object; answers how many (0: not handled).
	virtual int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const = 0;
	// Stores the value at valueIndex; false when not handled.
	virtual bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const = 0;
	// The proxy is about to forget its object: the object forgets the proxy.
	virtual void WillFinalize(LuaUserdataProxy& proxy) const = 0;
	// The keys listed by "_properties"; null for none.
	virtual const PerfectHash* PropertyNames() const = 0;

protected:
	~MLuaUserdataAdapter() = default;
};

class LuaUserdataProxy
{
public:
	static constexpr const char* kMetatableName = "Vyr.LuaUserdataProxy";

	// A new proxy of object, without an adapter, anchored in the registry; the stack is unchanged.
	static LuaUserdataProxy* New(lua_State* L, void* object);
	// Pushes the collected proxy of object: existing while Lua still holds its userdata,
	// else a new one with the adapter. Answers the proxy pushed, which the object keeps
	// until the adapter's WillFinalize or its own Detach.
	static LuaUserdataProxy* PushCollected(lua_State* L, LuaUserdataProxy* existing, void* object, const MLuaUserdataAdapter& adapter);
	// The same record without a Lua value yet (see EnsureRef).
	explicit LuaUserdataProxy(void* object);
	virtual ~LuaUserdataProxy() = default;

	LuaUserdataProxy(const LuaUserdataProxy&) = delete;
	LuaUserdataProxy& operator=(const LuaUserdataProxy&) = delete;

	// The proxy at index, or null when the value there is not one.
	static LuaUserdataProxy* ToProxy(lua_State* L, int index);
	static void InitMetatable(lua_State* L);

	// Makes the userdata and its reference when there is none.
	void EnsureRef(lua_State* L);
	// Pushes the userdata; nil once the registry reference was dropped (or, for a
	// collected proxy, once Lua let go of it).
	void Push(lua_State* L) const;
	// Tells the adapter (when there is an object and an adapter), then forgets both.
	void Detach();
	// Detaches and drops the registry reference: Lua may collect the userdata from then on.
	// A collected proxy has no reference: it is only detached.
	void Invalidate(lua_State* L);
	// The body of "__index" with the key at offset + 2.
	static int GetProperty(lua_State* L, int offset);

	void* GetObject() const { return fObject; }
	const MLuaUserdataAdapter* GetAdapter() const { return fAdapter; }
	void SetAdapter(const MLuaUserdataAdapter* adapter) { fAdapter = adapter; }
	bool HasRef() const { return fRef != kNoRef; }
	bool IsCollected() const { return fCollected; }

private:
	static constexpr int kNoRef = -2;

	static void EnsureMetatable(lua_State* L);
	// Pushes the cached userdata of a collected proxy; false (nothing pushed) when Lua let it go.
	bool PushCached(lua_State* L) const;

	static int Index(lua_State* L);
	static int NewIndex(lua_State* L);
	static int Finalize(lua_State* L);

	void* fObject;
	const MLuaUserdataAdapter* fAdapter;
	int fRef;
	bool fCollected;
};

} // namespace Vyr
