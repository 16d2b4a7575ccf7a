// The local store. Purchases: Purchase counts the identifiers, records each payment and
// settles it by its outcome; a purchase is written to the ledger before it is reported, so
// a purchase the script hears of is never lost. Restores replay the ledger's products that
// are not consumable, each once. Events reach the listeners through the store's notifiers,
// next frame.
#include "linux/Store/Vyr_LocalStore.h"

#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"
#include "Core/Vyr_Log.h"
#include "Lua/Vyr_Lua.h"

#include "lua.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace Vyr
{

const char LocalStoreDriver::kSigningKeyVariable[] = "ORVANE_STORE_SIGNING_KEY";
const char LocalStoreProvider::kStoreName[] = "apple";
const char LocalStoreProvider::kLocalStoreName[] = "local";

namespace
{

const char* OrNull(const std::string& text)
{
	return text.empty() ? nullptr : text.c_str();
}

class LocalStoreTransaction : public PlatformStoreTransaction
{
public:
	int state = kStateUndefined;
	int errorType = kErrorNone;
	std::string errorString;
	std::string productIdentifier;
	std::string receipt;
	std::string signature;
	std::string identifier;
	std::string date;
	std::string originalReceipt;
	std::string originalIdentifier;
	std::string originalDate;

	int GetState() const override { return state; }
	int GetErrorType() const override { return errorType; }
	const char* GetErrorString() const override { return OrNull(errorString); }
	const char* GetProductIdentifier() const override { return OrNull(productIdentifier); }
	const char* GetReceipt() const override { return OrNull(receipt); }
	const char* GetSignature() const override { return OrNull(signature); }
	const char* GetIdentifier() const override { return OrNull(identifier); }
	const char* GetDate() const override { return OrNull(date); }
	const char* GetOriginalReceipt() const override { return OrNull(originalReceipt); }
	const char* GetOriginalIdentifier() const override { return OrNull(originalIdentifier); }
	const char* GetOriginalDate() const override { return OrNull(originalDate); }
};

LocalStoreTransaction* NewFailure(const std::string& product, int state, int errorType, std::string message)
{
	LocalStoreTransaction* transaction = new LocalStoreTransaction;
	transaction->state = state;
	transaction->errorType = errorType;
	transaction->errorString = std::move(message);
	transaction->productIdentifier = product;
	return transaction;
}

LocalStoreTransaction* NewPurchase(const LocalStoreLedgerEntry& entry)
{
	LocalStoreTransaction* transaction = new LocalStoreTransaction;
	transaction->state = PlatformStoreTransaction::kStatePurchased;
	transaction->productIdentifier = entry.productIdentifier;
	transaction->receipt = entry.receipt;
	transaction->signature = entry.signature;
	transaction->identifier = entry.identifier;
	transaction->date = entry.date;
	return transaction;
}

LocalStoreTransaction* NewRestore(const LocalStoreLedgerEntry& original, const std::string& identifier,
	const std::string& date)
{
	LocalStoreTransaction* transaction = NewPurchase(original);
	transaction->state = PlatformStoreTransaction::kStateRestored;
	transaction->identifier = identifier;
	transaction->date = date;
	transaction->originalReceipt = original.receipt;
	transaction->originalIdentifier = original.identifier;
	transaction->originalDate = original.date;
	return transaction;
}

std::string Now()
{
	const std::time_t now = std::time(nullptr);
	std::tm parts{};
	gmtime_r(&now, &parts);
	char text[32];
	std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
	return text;
}

class LocalProductList : public PlatformProductList
{
public:
	explicit LocalProductList(std::vector<LocalStoreProduct> products) :
		fProducts(std::move(products))
	{
		for (const LocalStoreProduct& product : fProducts)
		{
			fPrices.push_back(product.LocalizedPrice());
			fLocales.push_back(product.PriceLocale());
		}
	}
	int GetCount() const override { return int(fProducts.size()); }
	const char* GetLocalizedTitle(int index) const override { return fProducts[index].title.c_str(); }
	const char* GetLocalizedDescription(int index) const override { return fProducts[index].description.c_str(); }
	const char* GetProductIdentifier(int index) const override { return fProducts[index].identifier.c_str(); }
	double GetPrice(int index) const override { return fProducts[index].price; }
	const char* GetLocalizedPrice(int index) const override { return fPrices[index].c_str(); }
	const char* GetPriceLocale(int index) const override { return fLocales[index].c_str(); }
	const char* GetPriceCurrencyCode(int index) const override { return fProducts[index].currencyCode.c_str(); }

private:
	std::vector<LocalStoreProduct> fProducts;
	std::vector<std::string> fPrices;
	std::vector<std::string> fLocales;
};

// "productList" with "invalidProducts", and "isError" for a request that failed.
class LocalProductListEvent : public ProductListEvent
{
public:
	LocalProductListEvent(LocalProductList* products, std::vector<std::string> invalid, bool failed) :
		ProductListEvent(products),
		fInvalid(std::move(invalid)),
		fFailed(failed)
	{
	}
	int Push(lua_State* L) const override
	{
		ProductListEvent::Push(L);
		lua_createtable(L, int(fInvalid.size()), 0);
		for (size_t i = 0; i < fInvalid.size(); ++i)
		{
			lua_pushstring(L, fInvalid[i].c_str());
			lua_rawseti(L, -2, int(i + 1));
		}
		lua_setfield(L, -2, "invalidProducts");
		if (fFailed)
		{
			lua_pushboolean(L, 1);
			lua_setfield(L, -2, "isError");
		}
		return 1;
	}

private:
	std::vector<std::string> fInvalid;
	bool fFailed;
};

// The text of a string or number element, or nothing.
bool ElementText(lua_State* L, int index, std::string& text)
{
	const int type = lua_type(L, index);
	if (type != LUA_TSTRING && type != LUA_TNUMBER)
	{
		return false;
	}
	size_t length = 0;
	const char* bytes = lua_tolstring(L, index, &length);
	text.assign(bytes, length);
	return true;
}

} // namespace

std::string LocalStoreDriver::OutcomeFor(const LocalStoreProduct& product) const
{
	const auto found = fOutcomes.find(product.identifier);
	return found != fOutcomes.end() ? found->second : product.outcome;
}

std::string LocalStoreDriver::SigningKey() const
{
	if (!signingKey.empty())
	{
		return signingKey;
	}
	const char* value = std::getenv(kSigningKeyVariable);
	return value != nullptr ? value : "";
}

LocalStoreProvider::LocalStoreProvider(const LuaStateHandle& state, LocalStoreDriver& driver) :
	PlatformStoreProvider(state),
	fState(state),
	fDriver(driver)
{
	if (state.Get() != nullptr)
	{
		AddStoreName(kStoreName);
		AddStoreName(kLocalStoreName);
	}
}

LocalStoreProvider::~LocalStoreProvider() = default;

void LocalStoreProvider::SetActiveStore(const char* name)
{
	if (fStore != nullptr)
	{
		return;
	}
	if (name == nullptr || name[0] == '\0')
	{
		name = kStoreName;
	}
	if (HasStore(name) && fState.Get() != nullptr)
	{
		fStore = std::make_unique<LocalStore>(fState, fDriver);
	}
}

PlatformStore* LocalStoreProvider::GetActiveStore()
{
	return fStore.get();
}

LocalStore::LocalStore(const LuaStateHandle& state, LocalStoreDriver& driver) :
	PlatformStore(state),
	fDriver(driver)
{
	// What an interrupted write of the ledger in an earlier run left goes first.
	LinuxPreferenceFile::RemoveAbandonedTemporaries(fDriver.ledgerPath());
}

bool LocalStore::LoadLedger(LocalStoreLedger& ledger, std::string& reason)
{
	if (ledger.Load(reason))
	{
		return true;
	}
	Vyr_Log("ERROR: the store's purchase ledger '%s' is damaged (%s); it is kept as it is\n", ledger.GetPath().c_str(),
		reason.c_str());
	return false;
}

// Unfinished purchases of earlier runs are reported again, as a payment queue would.
void LocalStore::StartObservingTransactions()
{
	fObserving = true;
	LocalStoreLedger ledger(fDriver.ledgerPath());
	std::string reason;
	if (!LoadLedger(ledger, reason))
	{
		return;
	}
	for (const LocalStoreLedgerEntry& entry : ledger.GetEntries())
	{
		if (!entry.finished && fReported.insert(entry.identifier).second)
		{
			Report(NewPurchase(entry));
		}
	}
}

void LocalStore::StopObservingTransactions()
{
	fObserving = false;
}

void LocalStore::Report(PlatformStoreTransaction* transaction)
{
	if (!fObserving)
	{
		delete transaction;
		return;
	}
	GetTransactionNotifier().QueueNotification(new StoreTransactionEvent(transaction));
}

void LocalStore::LoadProducts(lua_State* L, int index)
{
	if (!lua_istable(L, index) || lua_objlen(L, index) < 1)
	{
		return;
	}
	std::vector<std::string> identifiers;
	const int count = int(lua_objlen(L, index));
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(L, index, i);
		std::string text;
		if (ElementText(L, -1, text))
		{
			bool seen = false;
			for (const std::string& earlier : identifiers)
			{
				seen = seen || earlier == text;
			}
			if (!seen)
			{
				identifiers.push_back(text);
			}
		}
		lua_pop(L, 1);
	}
	LocalStoreCatalogue catalogue;
	std::string reason;
	const std::string path = fDriver.cataloguePath();
	if (!catalogue.Load(path, reason))
	{
		Vyr_Log("ERROR: the store catalogue '%s' is damaged: %s\n", path.c_str(), reason.c_str());
		GetProductsNotifier().QueueNotification(new LocalProductListEvent(nullptr, {}, true));
		return;
	}
	std::vector<LocalStoreProduct> found;
	std::vector<std::string> invalid;
	for (const std::string& identifier : identifiers)
	{
		if (const LocalStoreProduct* product = catalogue.Find(identifier))
		{
			found.push_back(*product);
		}
		else
		{
			invalid.push_back(identifier);
		}
	}
	GetProductsNotifier().QueueNotification(
		new LocalProductListEvent(new LocalProductList(std::move(found)), std::move(invalid), false));
}

void LocalStore::Purchase(lua_State* L, int index)
{
	std::vector<std::string> identifiers;
	if (lua_type(L, index) == LUA_TSTRING)
	{
		identifiers.push_back(lua_tostring(L, index));
	}
	else if (lua_istable(L, index))
	{
		const int count = int(lua_objlen(L, index));
		for (int i = 1; i <= count; ++i)
		{
			lua_rawgeti(L, index, i);
			std::string text;
			if (lua_istable(L, -1))
			{
				lua_getfield(L, -1, "productIdentifier");
				if (lua_type(L, -1) == LUA_TSTRING)
				{
					identifiers.push_back(lua_tostring(L, -1));
				}
				lua_pop(L, 1);
			}
			else if (ElementText(L, -1, text))
			{
				identifiers.push_back(text);
			}
			lua_pop(L, 1);
		}
	}
	// One payment per distinct product, its quantity the number of times it was asked for.
	std::vector<LocalStoreDriver::Payment> payments;
	for (const std::string& identifier : identifiers)
	{
		bool counted = false;
		for (LocalStoreDriver::Payment& payment : payments)
		{
			if (payment.productIdentifier == identifier)
			{
				++payment.quantity;
				counted = true;
			}
		}
		if (!counted)
		{
			payments.push_back({identifier, 1});
		}
	}
	for (const LocalStoreDriver::Payment& payment : payments)
	{
		fDriver.payments.push_back(payment);
		Buy(payment.productIdentifier, payment.quantity, nullptr);
	}
}

void LocalStore::Buy(const std::string& productIdentifier, int quantity, const std::string* forcedOutcome)
{
	using T = PlatformStoreTransaction;
	if (!fDriver.canMakePurchases)
	{
		Report(NewFailure(productIdentifier, T::kStateFailed, T::kErrorPaymentNotAllowed,
			"purchases are not allowed on this device"));
		return;
	}
	LocalStoreCatalogue catalogue;
	std::string reason;
	const std::string path = fDriver.cataloguePath();
	if (!catalogue.Load(path, reason))
	{
		Vyr_Log("ERROR: the store catalogue '%s' is damaged: %s\n", path.c_str(), reason.c_str());
		Report(NewFailure(productIdentifier, T::kStateFailed, T::kErrorUnknown, "the store catalogue is damaged"));
		return;
	}
	const LocalStoreProduct* product = catalogue.Find(productIdentifier);
	if (product == nullptr)
	{
		Report(NewFailure(productIdentifier, T::kStateFailed, T::kErrorInvalidPayment,
			"unknown product identifier '" + productIdentifier + "'"));
		return;
	}
	const std::string outcome = forcedOutcome != nullptr ? *forcedOutcome : fDriver.OutcomeFor(*product);
	if (outcome == "deferred")
	{
		fDeferred.push_back({productIdentifier, quantity});
		return;
	}
	if (outcome == "failed")
	{
		Report(NewFailure(productIdentifier, T::kStateFailed, T::kErrorUnknown, "the purchase failed"));
		return;
	}
	if (outcome == "cancelled")
	{
		Report(NewFailure(productIdentifier, T::kStateCancelled, T::kErrorPaymentCancelled,
			"the purchase was cancelled"));
		return;
	}
	if (!LocalStoreCatalogue::IsOutcome(outcome))
	{
		Vyr_Log("ERROR: the store has no purchase outcome '%s'\n", outcome.c_str());
		Report(NewFailure(productIdentifier, T::kStateFailed, T::kErrorUnknown, "the purchase failed"));
		return;
	}
	LocalStoreLedger ledger(fDriver.ledgerPath());
	if (!LoadLedger(ledger, reason))
	{
		Report(NewFailure(productIdentifier, T::kStateFailed, T::kErrorUnknown,
			"the purchase ledger is damaged: " + reason));
		return;
	}
	const std::string date = Now();
	const long long stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
		std::chrono::system_clock::now().time_since_epoch())
								.count();
	const std::string identifier = "local-" + std::to_string(stamp) + "-" + std::to_string(++fSerial);
	// A product that is not consumable is owned once: bought again, it comes back as its first
	// purchase (as restored when that is the outcome) and the ledger keeps one entry.
	if (const LocalStoreLedgerEntry* owned = ledger.FindOwned(productIdentifier))
	{
		Report(outcome == "restored" ? NewRestore(*owned, identifier, date) : NewPurchase(*owned));
		return;
	}
	LocalStoreLedgerEntry entry;
	entry.identifier = identifier;
	entry.productIdentifier = productIdentifier;
	entry.date = date;
	entry.quantity = quantity;
	entry.consumable = product->consumable;
	const std::string key = fDriver.SigningKey();
	if (key.empty())
	{
		Vyr_Log("WARNING: no store signing key is set (%s): the purchase of '%s' has no receipt\n",
			LocalStoreDriver::kSigningKeyVariable, productIdentifier.c_str());
	}
	LocalStoreReceipt::Sign(entry, key);
	ledger.GetEntries().push_back(entry);
	if (!ledger.Save(reason))
	{
		Vyr_Log("ERROR: the purchase of '%s' could not be recorded in '%s': %s\n", productIdentifier.c_str(),
			ledger.GetPath().c_str(), reason.c_str());
		Report(NewFailure(productIdentifier, T::kStateFailed, T::kErrorUnknown, "the purchase could not be recorded"));
		return;
	}
	// Reported now, or once observing starts.
	if (fObserving)
	{
		fReported.insert(identifier);
	}
	if (outcome == "restored")
	{
		Report(NewRestore(entry, identifier, date));
	}
	else
	{
		Report(NewPurchase(entry));
	}
}

void LocalStore::SettleDeferred(const std::string& productIdentifier, const std::string& outcome)
{
	for (auto it = fDeferred.begin(); it != fDeferred.end(); ++it)
	{
		if (it->productIdentifier == productIdentifier)
		{
			const int quantity = it->quantity;
			fDeferred.erase(it);
			Buy(productIdentifier, quantity, &outcome);
			return;
		}
	}
}

void LocalStore::FinishTransaction(PlatformStoreTransaction* transaction)
{
	if (transaction == nullptr)
	{
		return;
	}
	const int state = transaction->GetState();
	const char* identifier = state == PlatformStoreTransaction::kStatePurchased ? transaction->GetIdentifier()
		: state == PlatformStoreTransaction::kStateRestored                     ? transaction->GetOriginalIdentifier()
																				: nullptr;
	if (identifier == nullptr)
	{
		return;
	}
	LocalStoreLedger ledger(fDriver.ledgerPath());
	std::string reason;
	if (!LoadLedger(ledger, reason))
	{
		return;
	}
	std::vector<LocalStoreLedgerEntry>& entries = ledger.GetEntries();
	for (auto it = entries.begin(); it != entries.end(); ++it)
	{
		if (it->identifier != identifier || it->finished)
		{
			continue;
		}
		// A finished consumable has nothing left to restore.
		if (it->consumable)
		{
			entries.erase(it);
		}
		else
		{
			it->finished = true;
		}
		if (!ledger.Save(reason))
		{
			Vyr_Log("ERROR: the store's purchase ledger '%s' could not be written: %s\n", ledger.GetPath().c_str(),
				reason.c_str());
		}
		return;
	}
}

void LocalStore::RestoreCompletedTransactions()
{
	LocalStoreLedger ledger(fDriver.ledgerPath());
	std::string reason;
	if (!LoadLedger(ledger, reason))
	{
		Report(NewFailure(std::string(), PlatformStoreTransaction::kStateFailed,
			PlatformStoreTransaction::kErrorRestoreFailed, "the purchase ledger is damaged: " + reason));
		return;
	}
	const std::string date = Now();
	// Each product once, also from a ledger that recorded one twice.
	std::set<std::string> restored;
	for (const LocalStoreLedgerEntry& entry : ledger.GetEntries())
	{
		if (!entry.consumable && restored.insert(entry.productIdentifier).second)
		{
			Report(NewRestore(entry, entry.identifier + "-restored-" + std::to_string(++fSerial), date));
		}
	}
}

} // namespace Vyr
