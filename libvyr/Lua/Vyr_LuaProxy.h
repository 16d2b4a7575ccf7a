// Vyr::LuaProxy: the link between a native object and the Lua table scripts hold for it.
// The link lives inside the table's "_proxy" userdata, so a property access reads the owner
// and the property table from the block it already holds; its metatable routes the keys the
// table lacks to the class's property table. The system library's proxy functions live here.
#pragma once

#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaProxyVTable.h"

#include <cstdint>

struct lua_State;

namespace Vyr
{

class LuaProxyOwner;
class LuaProxyVTable;

class LuaProxy
{
public:
	static constexpr const char* kMetatableName = "Proxy";

	// Makes the proxy userdata, the proxy in it, and the object's table; the stack is unchanged.
	// Lua frees the proxy with its userdata.
	static LuaProxy* New(lua_State* L, LuaProxyOwner& owner, const LuaProxyVTable& propertyTable, const char* className);

	LuaProxy(const LuaProxy&) = delete;
	LuaProxy& operator=(const LuaProxy&) = delete;

	// Pushes the table (nil without a reference); answers 1.
	int PushTable(lua_State* L) const;
	// Takes a new reference to the table on top when there is none.
	void AcquireTableRef(lua_State* L);
	// Lets Lua collect the table and the userdata.
	void ReleaseTableRef(lua_State* L);
	// Detaches the table (no "_proxy", "_class" or metatable) and lets the owner go.
	void Invalidate(lua_State* L);
	// The owner was destroyed: forgets it and, while the state lives, the table reference.
	void OwnerDestroyed();

	LuaProxyOwner* GetOwner() const { return fOwner; }
	void ClearOwner() { fOwner = nullptr; }
	const LuaProxyVTable& GetPropertyTable() const { return *fPropertyTable; }
	// The owner's (GetProxyExtensionTable) while one is set.
	const LuaProxyVTable* GetExtensionTable() const
	{
		return fHasExtension && fOwner ? fOwner->GetProxyExtensionTable() : nullptr;
	}
	void SetExtensionTable(const LuaProxyVTable* table) { fHasExtension = table != nullptr; }
	bool HasTableRef() const { return fTableRef != kNoRef; }

	// A table whose raw "_proxy" is a userdata.
	static bool IsProxy(lua_State* L, int index);
	// The proxy of the table at index, or null; raises the "table expected" error for a
	// value that is not a table.
	static LuaProxy* GetProxy(lua_State* L, int index);
	static LuaProxyOwner* GetProxyOwner(lua_State* L, int index);

	// Before the state closes: owners let go of their proxies, which Lua frees.
	static void CloseState(lua_State* L);
	// Registers the "Proxy" metatable.
	static void InitializeMetatable(lua_State* L);
	// Pushes the system library's "__proxyindex", "__proxynewindex" and "__proxyregister".
	static void PushIndex(lua_State* L);
	static void PushNewIndex(lua_State* L);
	static int Register(lua_State* L);

private:
	static constexpr int kNoRef = -2;

	LuaProxy(lua_State* L, LuaProxyOwner& owner, const LuaProxyVTable& propertyTable);
	~LuaProxy() = default;
	// What Finalize does to a proxy that is gone: no owner, no reference, no state.
	void Forget();

	void CreateTable(lua_State* L, const char* className);

	static int Index(lua_State* L);
	static int NewIndex(lua_State* L);
	static int SetNumber(
		lua_State* L, void* block, const char* key, uint8_t* keyTag, double value, const void* caller, int line);
	static int GetNumber(lua_State* L, void* block, const char* key, uint8_t* keyTag, double* value);
	static int Finalize(lua_State* L);

	// 24 bytes, so that with Lua's userdata header the block is one 64-byte pool block: an
	// access reads the header and these from one cache line.
	LuaProxyOwner* fOwner;
	const LuaProxyVTable* fPropertyTable;
	// The userdata's reference in the registry's anchors (its environment is the table): it
	// stays while the owner holds it, whatever a script puts into the table's "_proxy".
	int32_t fTableRef;
	// Lets an owner destroyed outside a Lua call drop the reference: the state's slot among
	// the open states that have proxies (0: none known).
	uint8_t fStateSlot;
	bool fHasExtension = false;
	bool fFinalized = false;
};

} // namespace Vyr
