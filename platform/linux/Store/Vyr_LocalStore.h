// The local store of the Linux host: purchases are simulated. Products come from a JSON
// catalogue in the game folder; each purchase ends in the outcome a test driver set for
// its product (or the catalogue's); purchases are kept in a ledger in the game's application
// support folder, from which unfinished ones come back and bought ones are restored.
#pragma once

#include "linux/Store/Vyr_LocalStoreCatalogue.h"
#include "linux/Store/Vyr_LocalStoreLedger.h"
#include "Runtime/Vyr_PlatformStore.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vyr
{

// What the host and tests set and see of the local store.
class LocalStoreDriver
{
public:
	static const char kSigningKeyVariable[]; // "ORVANE_STORE_SIGNING_KEY"

	struct Payment
	{
		std::string productIdentifier;
		int quantity;
	};

	// Where the catalogue and the ledger are; asked on every use, as the folders may change.
	std::function<std::string()> cataloguePath;
	std::function<std::string()> ledgerPath;
	// The key receipts are signed with; empty takes $ORVANE_STORE_SIGNING_KEY.
	std::string signingKey;
	bool canMakePurchases = true;

	// The outcome of the next purchases of a product, over the catalogue's.
	void SetOutcome(const std::string& productIdentifier, const std::string& outcome)
	{
		fOutcomes[productIdentifier] = outcome;
	}
	void ClearOutcomes() { fOutcomes.clear(); }
	std::string OutcomeFor(const LocalStoreProduct& product) const;
	std::string SigningKey() const;

	// Every payment the store was asked for, in order.
	std::vector<Payment> payments;

private:
	std::map<std::string, std::string> fOutcomes;
};

class LocalStore;

class LocalStoreProvider : public PlatformStoreProvider
{
public:
	// The name games know the platform's store by, and the name it had before.
	static const char kStoreName[]; // "apple"
	static const char kLocalStoreName[]; // "local"

	LocalStoreProvider(const LuaStateHandle& state, LocalStoreDriver& driver);
	~LocalStoreProvider() override;

	void SetActiveStore(const char* name) override;
	PlatformStore* GetActiveStore() override;
	const char* GetTargetedStoreName() override { return kStoreName; }
	// The store itself, for the host's tests; null until one is active.
	LocalStore* GetLocalStore() { return fStore.get(); }

private:
	LuaStateHandle fState;
	LocalStoreDriver& fDriver;
	std::unique_ptr<LocalStore> fStore;
};

class LocalStore : public PlatformStore
{
public:
	LocalStore(const LuaStateHandle& state, LocalStoreDriver& driver);

	void StartObservingTransactions() override;
	void StopObservingTransactions() override;
	void LoadProducts(lua_State* L, int index) override;
	void Purchase(lua_State* L, int index) override;
	bool CanMakePurchases() const override { return fDriver.canMakePurchases; }
	bool CanLoadProducts() const override { return true; }
	void FinishTransaction(PlatformStoreTransaction* transaction) override;
	void RestoreCompletedTransactions() override;

	// Purchases that were deferred, by product; the driver settles them with an outcome.
	std::vector<LocalStoreDriver::Payment> GetDeferred() const { return fDeferred; }
	void SettleDeferred(const std::string& productIdentifier, const std::string& outcome);
	bool IsObserving() const { return fObserving; }

private:
	void Buy(const std::string& productIdentifier, int quantity, const std::string* forcedOutcome);
	void Report(PlatformStoreTransaction* transaction);
	// The ledger as it is on disk; false (after an error line) when it is damaged.
	bool LoadLedger(LocalStoreLedger& ledger, std::string& reason);

	LocalStoreDriver& fDriver;
	bool fObserving = false;
	// Unfinished purchases of earlier runs already reported in this one.
	std::set<std::string> fReported;
	std::vector<LocalStoreDriver::Payment> fDeferred;
	unsigned fSerial = 0;
};

} // namespace Vyr
