// Vyr::LocalStoreLedger: the local store's record of purchases in the game's application
// support folder, so that unfinished purchases come back and bought products can be restored
// in later runs.
// It is written with the preferences' atomic writes: the file holds the old or the new
// record, never a mix. A damaged file is never overwritten.
#pragma once

#include <string>
#include <vector>

namespace Vyr
{

struct LocalStoreLedgerEntry
{
	std::string identifier;
	std::string productIdentifier;
	std::string date;
	int quantity = 1;
	bool consumable = false;
	bool finished = false;
	std::string receipt;
	std::string signature;
};

class LocalStoreLedger
{
public:
	static const char kFileName[]; // "store-ledger.json"

	explicit LocalStoreLedger(std::string path) :
		fPath(std::move(path))
	{
	}

	// False with the reason when the file exists but cannot be read or is damaged; the
	// ledger then refuses to save until it is loaded again without fault.
	bool Load(std::string& reason);
	bool Save(std::string& reason);
	bool IsDamaged() const { return fDamaged; }
	const std::string& GetPath() const { return fPath; }

	std::vector<LocalStoreLedgerEntry>& GetEntries() { return fEntries; }
	LocalStoreLedgerEntry* Find(const std::string& identifier);
	// The first entry of the product that is not consumable, or null.
	const LocalStoreLedgerEntry* FindOwned(const std::string& productIdentifier) const;

	static std::string Encode(const std::vector<LocalStoreLedgerEntry>& entries);
	static bool Decode(const std::string& text, std::vector<LocalStoreLedgerEntry>& entries, std::string& reason);

private:
	std::string fPath;
	std::vector<LocalStoreLedgerEntry> fEntries;
	bool fDamaged = false;
};

// Receipts of the local store: Base64 of a JSON record {"record": {...}, "signature": hex},
// the signature an HMAC-SHA256 of the record's text with the key from the settings.
class LocalStoreReceipt
{
public:
	// Fills the entry's receipt and signature; without a key both stay empty.
	static void Sign(LocalStoreLedgerEntry& entry, const std::string& key);
	// True when the receipt decodes and its signature matches the key.
	static bool Verify(const std::string& receipt, const std::string& key, std::string* recordText = nullptr);
};

} // namespace Vyr
