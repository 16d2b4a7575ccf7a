// Vyr::LuaLibStore: the `store` library: stores of the platform's provider, product
// requests, purchases, restores and the "store.transaction" object of transaction events.
#pragma once

struct lua_State;

namespace Vyr
{

class PlatformStoreTransaction;

class LuaLibStore
{
public:
	static constexpr const char* kTransactionMetatable = "store.transaction";

	// The package.preload opener: registers the library and returns its table.
	static int Initialize(lua_State* L);
	// Pushes a new "store.transaction" userdata that owns the transaction.
	static void PushTransaction(lua_State* L, PlatformStoreTransaction* transaction);
};

} // namespace Vyr
