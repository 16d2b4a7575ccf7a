// Vyr::LuaProxy: the Lua table that stands for a native object, held by a registry
// reference. The least of the proxy machinery the display list needs: listeners are
// reached through the table's "dispatchEvent".
#pragma once

struct lua_State;

namespace Vyr
{

class LuaProxy
{
public:
	// Makes a new table for the object and keeps a reference to it.
	LuaProxy(lua_State* L, void* owner);
	// Leaves the registry alone: the state may be closed already. Finalize releases it.
	~LuaProxy() = default;

	LuaProxy(const LuaProxy&) = delete;
	LuaProxy& operator=(const LuaProxy&) = delete;

	// Pushes the table; pushes nil once the reference was released.
	void PushTable(lua_State* L) const;
	void* GetOwner() const { return fOwner; }
	void ClearOwner() { fOwner = nullptr; }
	// The table no longer stands for a live object.
	void Invalidate(lua_State* L);
	void ReleaseTableRef(lua_State* L);

private:
	void* fOwner;
	int fTableRef;
};

} // namespace Vyr
