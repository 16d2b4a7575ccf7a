// The engine side of in-app stores: a platform's store provider with its store names, a
// store with its two listeners, the transactions and product lists it reports, and the
// "storeTransaction" and "productList" events that carry them to Lua.
#pragma once

#include "Events/Vyr_Event.h"
#include "Lua/Vyr_LuaContext.h"
#include "Media/Vyr_PlatformNotifier.h"

#include <string>
#include <vector>

struct lua_State;

namespace Vyr
{

class PlatformStore;
class PlatformStoreTransaction;

class PlatformStoreProvider
{
public:
	explicit PlatformStoreProvider(const LuaStateHandle& state);
	virtual ~PlatformStoreProvider();

	PlatformStoreProvider(const PlatformStoreProvider&) = delete;
	PlatformStoreProvider& operator=(const PlatformStoreProvider&) = delete;

	virtual void SetActiveStore(const char* name) {}
	virtual PlatformStore* GetActiveStore() { return nullptr; }
	virtual const char* GetTargetedStoreName() { return nullptr; }

	// False for a null or empty name; else whether the provider offers a store of that name.
	bool HasStore(const char* name) const;
	const std::vector<std::string>& GetStoreNames() const { return fStoreNames; }

protected:
	lua_State* GetLuaState() const { return fState.Get(); }
	void AddStoreName(const char* name) { fStoreNames.push_back(name); }

private:
	LuaStateHandle fState;
	std::vector<std::string> fStoreNames;
};

class PlatformStore
{
public:
	explicit PlatformStore(const LuaStateHandle& state);
	virtual ~PlatformStore() = default;

	PlatformStore(const PlatformStore&) = delete;
	PlatformStore& operator=(const PlatformStore&) = delete;

	virtual void StartObservingTransactions() {}
	virtual void StopObservingTransactions() {}
	virtual void LoadProducts(lua_State* L, int index) {}
	virtual void Purchase(lua_State* L, int index) {}
	virtual bool CanMakePurchases() const { return false; }
	virtual bool CanLoadProducts() const { return false; }
	virtual void FinishTransaction(PlatformStoreTransaction* transaction) {}
	virtual void RestoreCompletedTransactions() {}

	// Kept for every transaction.
	PlatformNotifier& GetTransactionNotifier() { return fTransactionNotifier; }
	// Dropped after one product list.
	PlatformNotifier& GetProductsNotifier() { return fProductsNotifier; }

private:
	PlatformNotifier fTransactionNotifier;
	PlatformNotifier fProductsNotifier;
};

class PlatformStoreTransaction
{
public:
	enum State
	{
		kStateUndefined = 0,
		kStatePurchasing,
		kStatePurchased,
		kStateFailed,
		kStateRestored,
		kStateCancelled,
		kStateRefunded,
	};
	enum ErrorType
	{
		kErrorNone = 0,
		kErrorUnknown,
		kErrorInvalidClient,
		kErrorPaymentCancelled,
		kErrorInvalidPayment,
		kErrorPaymentNotAllowed,
		kErrorRestoreFailed,
	};

	virtual ~PlatformStoreTransaction() = default;
	virtual int GetState() const = 0;
	virtual int GetErrorType() const = 0;
	virtual const char* GetErrorString() const = 0;
	virtual const char* GetProductIdentifier() const = 0;
	virtual const char* GetReceipt() const = 0;
	virtual const char* GetSignature() const = 0;
	virtual const char* GetIdentifier() const = 0;
	virtual const char* GetDate() const = 0;
	virtual const char* GetOriginalReceipt() const = 0;
	virtual const char* GetOriginalIdentifier() const = 0;
	virtual const char* GetOriginalDate() const = 0;

	// "purchasing" … "refunded", "undefined" for any other code.
	static const char* StringForState(int state);
	// "none" … "restoreFailed", "unknown" for any other code.
	static const char* StringForErrorType(int errorType);
};

// The products of one answer to a product request.
class PlatformProductList
{
public:
	virtual ~PlatformProductList() = default;
	virtual int GetCount() const = 0;
	virtual const char* GetLocalizedTitle(int index) const = 0;
	virtual const char* GetLocalizedDescription(int index) const = 0;
	virtual const char* GetProductIdentifier(int index) const = 0;
	virtual double GetPrice(int index) const = 0;
	virtual const char* GetLocalizedPrice(int index) const = 0;
	virtual const char* GetPriceLocale(int index) const = 0;
	virtual const char* GetPriceCurrencyCode(int index) const = 0;
};

// "productList": the products (owned, may be null) as an array of tables.
class ProductListEvent : public MEvent
{
public:
	explicit ProductListEvent(PlatformProductList* products) :
		fProducts(products)
	{
	}
	~ProductListEvent() override { delete fProducts; }
	const char* Name() const override { return "productList"; }
	int Push(lua_State* L) const override;

private:
	PlatformProductList* fProducts;
};

// "storeTransaction": the transaction passes to the "store.transaction" userdata it pushes.
class StoreTransactionEvent : public MEvent
{
public:
	explicit StoreTransactionEvent(PlatformStoreTransaction* transaction) :
		fTransaction(transaction)
	{
	}
	~StoreTransactionEvent() override { delete fTransaction; }
	const char* Name() const override { return "storeTransaction"; }
	int Push(lua_State* L) const override;

private:
	mutable PlatformStoreTransaction* fTransaction;
};

} // namespace Vyr
