// The store library: its five functions, the properties read through its metatable, the
// "store.transaction" userdata, and the Lua tables of the two store events.
#include "Runtime/Vyr_LuaLibStore.h"

#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Runtime/Vyr_PlatformStore.h"
#include "Runtime/Vyr_Runtime.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

const char kNotSupported[] = "the store API is not supported on this platform";
const char kNoActiveStore[] = "an available store has not been loaded by store.init()";

// The provider is looked up by the weak state handle of the Lua context, so both the platform and
// the context are needed; without either the result is null.
PlatformStoreProvider* GetProvider(lua_State* L)
{
	MPlatform* platform = LuaContext::GetPlatform(L);
	LuaContext* context = LuaContext::GetContext(L);
	if (platform == nullptr || context == nullptr)
	{
		return nullptr;
	}
	return platform->GetStoreProvider(context->GetWeakStateHandle());
}

// The active store, after the Part's warning or error when there is none.
PlatformStore* GetActiveStore(lua_State* L)
{
	PlatformStoreProvider* provider = GetProvider(L);
	if (provider == nullptr)
	{
		OrvaneLuaWarning(L, kNotSupported);
		return nullptr;
	}
	PlatformStore* store = provider->GetActiveStore();
	if (store == nullptr)
	{
		OrvaneLuaError(L, kNoActiveStore);
	}
	return store;
}

// Takes an optional store name and then an optional listener, which moves to index 1 when the name
// is left out. Without a provider or an active store it returns with no message of its own, unlike
// the functions that use GetActiveStore.
int Init(lua_State* L)
{
	PlatformStoreProvider* provider = GetProvider(L);
	if (provider == nullptr)
	{
		return 0;
	}
	const char* name = nullptr;
	int listenerIndex = 1;
	if (lua_type(L, 1) == LUA_TSTRING)
	{
		name = lua_tostring(L, 1);
		listenerIndex = 2;
	}
	provider->SetActiveStore(name);
	// Fetched after the switch, so that the listener goes to the notifier of the store now active.
	PlatformStore* store = provider->GetActiveStore();
	if (store == nullptr)
	{
		return 0;
	}
	if (Lua::IsListener(L, listenerIndex, "storeTransaction"))
	{
		// The listener is in place before observing starts, so a transaction reported at once
		// finds it. The other branch stops observing before it releases the listener, for the same
		// reason.
		store->GetTransactionNotifier().SetListener(listenerIndex);
		store->StartObservingTransactions();
	}
	else
	{
		store->StopObservingTransactions();
		store->GetTransactionNotifier().ReleaseListener();
	}
	return 0;
}

int LoadProducts(lua_State* L)
{
	if (LuaContext::GetRuntime(L) == nullptr)
	{
		return 0;
	}
	PlatformStore* store = GetActiveStore(L);
	if (store == nullptr)
	{
		return 0;
	}
	// The listener is settled before the request, so it is there when the products arrive. Calling
	// without one releases the listener of an earlier call.
	if (Lua::IsListener(L, 2, "productList"))
	{
		store->GetProductsNotifier().SetListener(2);
	}
	else
	{
		store->GetProductsNotifier().ReleaseListener();
	}
	if (lua_istable(L, 1))
	{
		store->LoadProducts(L, 1);
	}
	else
	{
		OrvaneLuaError(L, "store.loadProducts() requires a product identifiers table");
	}
	return 0;
}

int Purchase(lua_State* L)
{
	PlatformStore* store = GetActiveStore(L);
	if (store == nullptr)
	{
		return 0;
	}
	const int type = lua_type(L, 1);
	// A string is accepted as well as a table. The store receives only the stack index and reads
	// the argument itself.
	if (type == LUA_TTABLE || type == LUA_TSTRING)
	{
		store->Purchase(L, 1);
	}
	else
	{
		OrvaneLuaWarning(L, "store.purchase() expected a table as first argument (got %s)", lua_typename(L, type));
	}
	return 0;
}

// Raises a Lua error for anything but a "store.transaction" userdata, so callers get a valid box.
// The pointer inside it can still be null once TransactionGC has run.
PlatformStoreTransaction** CheckTransaction(lua_State* L, int index)
{
	return static_cast<PlatformStoreTransaction**>(luaL_checkudata(L, index, LuaLibStore::kTransactionMetatable));
}

int FinishTransaction(lua_State* L)
{
	PlatformStoreTransaction** transaction = CheckTransaction(L, 1);
	if (PlatformStore* store = GetActiveStore(L))
	{
		// The store only borrows the transaction here: the box keeps its pointer, and
		// TransactionGC deletes it later.
		store->FinishTransaction(*transaction);
	}
	return 0;
}

int Restore(lua_State* L)
{
	if (PlatformStore* store = GetActiveStore(L))
	{
		store->RestoreCompletedTransactions();
	}
	return 0;
}

// store.isActive, store.canMakePurchases, store.canLoadProducts.
int StoreIndex(lua_State* L)
{
	const char* key = lua_tostring(L, 2);
	// A key that is neither string nor number has no text; returning no values makes the property
	// read as nil, as for an unknown name.
	if (key == nullptr)
	{
		return 0;
	}
	enum
	{
		kIsActive,
		kCanMakePurchases,
		kCanLoadProducts
	} which;
	if (std::strcmp(key, "isActive") == 0)
	{
		which = kIsActive;
	}
	else if (std::strcmp(key, "canMakePurchases") == 0)
	{
		which = kCanMakePurchases;
	}
	else if (std::strcmp(key, "canLoadProducts") == 0)
	{
		which = kCanLoadProducts;
	}
	else
	{
		return 0;
	}
	// Stays false when there is no runtime or no active store.
	bool value = false;
	if (LuaContext::GetRuntime(L) != nullptr)
	{
		if (PlatformStore* store = GetActiveStore(L))
		{
			// An active store is all that isActive needs; the other two keys put their question to
			// the store.
			value = which == kIsActive || (which == kCanMakePurchases ? store->CanMakePurchases() : store->CanLoadProducts());
		}
	}
	lua_pushboolean(L, value);
	return 1;
}

void PushOptionalString(lua_State* L, const char* text)
{
	if (text != nullptr)
	{
		lua_pushstring(L, text);
	}
	else
	{
		lua_pushnil(L);
	}
}

// Answers a property read on a transaction. The two enumerations are turned into names, and the
// other properties come from a table of string getters, where a null string reads as nil. An
// unknown key, or a transaction already deleted, gives no value.
int TransactionIndex(lua_State* L)
{
	PlatformStoreTransaction* transaction = *CheckTransaction(L, 1);
	const char* key = luaL_checkstring(L, 2);
	if (transaction == nullptr)
	{
		return 0;
	}
	using Getter = const char* (PlatformStoreTransaction::*)() const;
	// Pairs a property name with a member function pointer, so another string property needs one
	// more row and no new branch.
	static const struct
	{
		const char* key;
		Getter getter;
	} kStrings[] = {
		{"errorString", &PlatformStoreTransaction::GetErrorString},
		{"productIdentifier", &PlatformStoreTransaction::GetProductIdentifier},
		{"receipt", &PlatformStoreTransaction::GetReceipt},
		{"signature", &PlatformStoreTransaction::GetSignature},
		{"identifier", &PlatformStoreTransaction::GetIdentifier},
		{"date", &PlatformStoreTransaction::GetDate},
		{"originalReceipt", &PlatformStoreTransaction::GetOriginalReceipt},
		{"originalIdentifier", &PlatformStoreTransaction::GetOriginalIdentifier},
		{"originalDate", &PlatformStoreTransaction::GetOriginalDate},
	};
	if (std::strcmp(key, "state") == 0)
	{
		lua_pushstring(L, PlatformStoreTransaction::StringForState(transaction->GetState()));
		return 1;
	}
	if (std::strcmp(key, "errorType") == 0)
	{
		lua_pushstring(L, PlatformStoreTransaction::StringForErrorType(transaction->GetErrorType()));
		return 1;
	}
	for (const auto& entry : kStrings)
	{
		if (std::strcmp(key, entry.key) == 0)
		{
			PushOptionalString(L, (transaction->*entry.getter)());
			return 1;
		}
	}
	return 0;
}

int TransactionGC(lua_State* L)
{
	PlatformStoreTransaction** transaction = CheckTransaction(L, 1);
	// The pointer is cleared after the delete, so a second call deletes null, which does nothing,
	// and later property reads find no transaction.
	delete *transaction;
	*transaction = nullptr;
	return 0;
}

} // namespace

int LuaLibStore::Initialize(lua_State* L)
{
	static const luaL_Reg kFunctions[] = {
		{"init", Init},
		{"loadProducts", LoadProducts},
		{"purchase", Purchase},
		{"finishTransaction", FinishTransaction},
		{"restore", Restore},
		{nullptr, nullptr},
	};
	luaL_register(L, "store", kFunctions);
	const int library = lua_gettop(L);

	static const luaL_Reg kMetatable[] = {
		{"__index", StoreIndex},
		{nullptr, nullptr},
	};
	// Registering under a name leaves the new table on top of the stack, where lua_setmetatable
	// takes it. Lua calls StoreIndex only for keys the library table lacks, so the functions and
	// the fields set below do not reach it.
	luaL_register(L, "LuaLibStore", kMetatable);
	lua_setmetatable(L, library);

	PlatformStoreProvider* provider = GetProvider(L);
	// The table is made even without a provider, so scripts can index availableStores without
	// testing it first.
	lua_newtable(L);
	if (provider != nullptr)
	{
		for (const std::string& name : provider->GetStoreNames())
		{
			if (!name.empty())
			{
				// Names serve as keys: a store called "x" makes availableStores.x true.
				lua_pushboolean(L, 1);
				lua_setfield(L, -2, name.c_str());
			}
		}
	}
	lua_setfield(L, library, "availableStores");
	const char* target = provider != nullptr ? provider->GetTargetedStoreName() : nullptr;
	// A missing provider, a null name and an empty name all read as "none".
	lua_pushstring(L, target != nullptr && target[0] != '\0' ? target : "none");
	lua_setfield(L, library, "target");

	// Must exist before the first PushTransaction. Without it the userdata would get no metatable,
	// so no properties, and nothing would delete its transaction.
	luaL_newmetatable(L, kTransactionMetatable);
	lua_pushcfunction(L, TransactionIndex);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, TransactionGC);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);

	lua_settop(L, library);
	return 1;
}

void LuaLibStore::PushTransaction(lua_State* L, PlatformStoreTransaction* transaction)
{
	// The userdata holds just a pointer; the transaction itself stays on the C++ heap, and its
	// __gc function deletes it.
	auto** box = static_cast<PlatformStoreTransaction**>(lua_newuserdata(L, sizeof(PlatformStoreTransaction*)));
	*box = transaction;
	luaL_getmetatable(L, kTransactionMetatable);
	lua_setmetatable(L, -2);
}

int ProductListEvent::Push(lua_State* L) const
{
	MEvent::Push(L);
	// Without a product list the count is zero, and scripts get an empty products table rather
	// than nil.
	const int count = fProducts != nullptr ? fProducts->GetCount() : 0;
	lua_createtable(L, count, 0);
	for (int i = 0; i < count; ++i)
	{
		// Room for the seven fields set below. A null text is set as nil, which leaves that field
		// absent.
		lua_createtable(L, 0, 7);
		PushOptionalString(L, fProducts->GetLocalizedTitle(i));
		lua_setfield(L, -2, "title");
		PushOptionalString(L, fProducts->GetLocalizedDescription(i));
		lua_setfield(L, -2, "description");
		lua_pushnumber(L, fProducts->GetPrice(i));
		lua_setfield(L, -2, "price");
		PushOptionalString(L, fProducts->GetLocalizedPrice(i));
		lua_setfield(L, -2, "localizedPrice");
		PushOptionalString(L, fProducts->GetProductIdentifier(i));
		lua_setfield(L, -2, "productIdentifier");
		PushOptionalString(L, fProducts->GetPriceLocale(i));
		lua_setfield(L, -2, "priceLocale");
		PushOptionalString(L, fProducts->GetPriceCurrencyCode(i));
		lua_setfield(L, -2, "priceCurrencyCode");
		// Lua arrays start at one, so product 0 becomes products[1].
		lua_rawseti(L, -2, i + 1);
	}
	lua_setfield(L, -2, "products");
	return 1;
}

int StoreTransactionEvent::Push(lua_State* L) const
{
	MEvent::Push(L);
	// The transaction may be pushed once: from then on the userdata owns it.
	if (fTransaction != nullptr)
	{
		// The userdata is pushed above the event table, which is why the field is then set at -2.
		// A second Push of the same event gives a table without a transaction.
		LuaLibStore::PushTransaction(L, fTransaction);
		fTransaction = nullptr;
		lua_setfield(L, -2, "transaction");
	}
	return 1;
}

} // namespace Vyr
