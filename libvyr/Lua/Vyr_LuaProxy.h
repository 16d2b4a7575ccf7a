// Vyr::LuaProxy: the link between a native object and the Lua table scripts hold for it.
// The table's "_proxy" userdata owns the link; its metatable routes the keys the table
// lacks to the class's property table. The system library's proxy functions live here.
#pragma once

#include "Lua/Vyr_LuaContext.h"

struct lua_State;

namespace Vyr
{

class LuaProxyOwner;
class LuaProxyVTable;

class LuaProxy
{
public:
	static constexpr const char* kMetatableName = "Proxy";

	// Makes the proxy userdata and the object's table; the stack is unchanged.
	LuaProxy(lua_State* L, LuaProxyOwner& owner, const LuaProxyVTable& propertyTable, const char* className);
	virtual ~LuaProxy() = default;

	LuaProxy(const LuaProxy&) = delete;
	LuaProxy& operator=(const LuaProxy&) = delete;

	// Pushes the table (nil without a reference); answers 1.
	int PushTable(lua_State* L) const;
	// Takes a new reference to the table on top when there is none.
	void AcquireTableRef(lua_State* L);
	// Deletes the proxy when its owner has let go and its userdata is gone.
	void ReleaseTableRef(lua_State* L);
	// Detaches the table (no "_proxy", "_class" or metatable) and lets the owner go.
	void Invalidate(lua_State* L);
	// The owner was destroyed: forgets it and, while the state lives, the table reference.
	void OwnerDestroyed();

	LuaProxyOwner* GetOwner() const { return fOwner; }
	void ClearOwner() { fOwner = nullptr; }
	const LuaProxyVTable& GetPropertyTable() const { return *fPropertyTable; }
	const LuaProxyVTable* GetExtensionTable() const { return fExtensionTable; }
	void SetExtensionTable(const LuaProxyVTable* table) { fExtensionTable = table; }
	bool HasTableRef() const { return fTableRef != kNoRef; }

	// A table whose raw "_proxy" is a userdata.
	static bool IsProxy(lua_State* L, int index);
	// The proxy of the table at index, or null; raises the "table expected" error for a
	// value that is not a table.
	static LuaProxy* GetProxy(lua_State* L, int index);
	static LuaProxyOwner* GetProxyOwner(lua_State* L, int index);

	// Registers the "Proxy" metatable.
	static void InitializeMetatable(lua_State* L);
	// Pushes the system library's "__proxyindex", "__proxynewindex" and "__proxyregister".
	static void PushIndex(lua_State* L);
	static void PushNewIndex(lua_State* L);
	static int Register(lua_State* L);

private:
	static constexpr int kNoRef = -2;

	void CreateTable(lua_State* L, const char* className);

	static int Index(lua_State* L);
	static int NewIndex(lua_State* L);
	static int SetNumber(
		lua_State* L, void* block, const char* key, uint8_t* keyTag, double value, const void* caller, int line);
	static int GetNumber(lua_State* L, void* block, const char* key, uint8_t* keyTag, double* value);
	static int Finalize(lua_State* L);

	LuaProxyOwner* fOwner;
	const LuaProxyVTable* fPropertyTable;
	const LuaProxyVTable* fExtensionTable;
	int fTableRef;
	// Collected while the owner lived (a script replaced the table's "_proxy").
	bool fUserdataGone = false;
	// Lets an owner destroyed outside a Lua call drop the reference while the state lives.
	LuaStateHandle fState;
};

} // namespace Vyr
