/*
 * Keeps the store's transactions in a JSON file and signs and verifies their receipts. Load fills
 * fEntries through Decode, and Save writes them back through Encode. A failed Load marks the
 * ledger as damaged, and Save then refuses, so a file that could not be understood is not
 * overwritten. Receipts work apart from the file: Sign wraps an entry's record and its HMAC-SHA256
 * in Base64, and Verify unwraps the text and computes the HMAC again with the same key.
 */
#include "linux/Store/Vyr_LocalStoreLedger.h"

#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"
#include "Core/Vyr_Base64.h"

#include "QDBoundedJSON.h"

#include <nettle/hmac.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

namespace Vyr
{

const char LocalStoreLedger::kFileName[] = "store-ledger.json";

namespace
{

// Decode refuses a document whose format or version differs from these, so changing either makes
// existing ledgers unreadable.
const char kFormat[] = "orvane-store-ledger";
const int kVersion = 1;

// A receipt's text: the record's own text between these, then its signature.
const std::string kReceiptHead = "{\"record\":";
// Verify compares these pieces byte for byte, so changing one, even by a space, turns away
// receipts already issued.
const std::string kReceiptMiddle = ",\"signature\":\"";
const std::string kReceiptTail = "\"}";

// The high half of each byte comes first, so 0x2f becomes "2f", and a 32-byte digest becomes 64
// characters.
std::string Hex(const unsigned char* bytes, size_t length)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string text;
	for (size_t i = 0; i < length; ++i)
	{
		text += kDigits[bytes[i] >> 4];
		text += kDigits[bytes[i] & 0xf];
	}
	return text;
}

std::string HmacHex(const std::string& key, const std::string& text)
{
	hmac_sha256_ctx context;
	hmac_sha256_set_key(&context, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
	hmac_sha256_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
	unsigned char digest[SHA256_DIGEST_SIZE];
	hmac_sha256_digest(&context, sizeof(digest), digest);
	return Hex(digest, sizeof(digest));
}

// Constant time, so that a forged signature learns nothing from the comparison.
bool SameText(const std::string& a, const std::string& b)
{
	if (a.size() != b.size())
	{
		return false;
	}
	// Each differing pair leaves at least one bit set here, and the loop runs to the end wherever
	// the first difference is.
	unsigned char difference = 0;
	for (size_t i = 0; i < a.size(); ++i)
	{
		difference |= static_cast<unsigned char>(a[i] ^ b[i]);
	}
	return difference == 0;
}

// The member of an object, or null: reading a missing key of a const object is not allowed.
const nlohmann::json& Field(const nlohmann::json& object, const char* key)
{
	// Static, because a reference to it is returned. Otherwise the result points into object,
	// which must outlive it.
	static const nlohmann::json kNull;
	if (!object.is_object())
	{
		return kNull;
	}
	const auto found = object.find(key);
	return found != object.end() ? *found : kNull;
}

// This is the text that gets signed. The JSON library sorts the keys, so it runs date, identifier,
// productIdentifier, quantity whatever the order here. The finished flag is not part of it, so
// finishing a transaction leaves its signature valid.
std::string RecordText(const LocalStoreLedgerEntry& entry)
{
	const nlohmann::json record = {{"productIdentifier", entry.productIdentifier},
		{"identifier", entry.identifier}, {"date", entry.date}, {"quantity", entry.quantity}};
	return record.dump();
}

} // namespace

bool LocalStoreLedger::Load(std::string& reason)
{
	// Each load starts afresh, so a successful one lifts an earlier damaged mark. A missing file
	// gives an empty, undamaged ledger.
	fEntries.clear();
	fDamaged = false;
	bool exists = false;
	std::string text;
	if (!LinuxPreferenceFile::Read(fPath, exists, text, reason))
	{
		fDamaged = true;
		return false;
	}
	if (exists && !Decode(text, fEntries, reason))
	{
		fEntries.clear();
		fDamaged = true;
		return false;
	}
	return true;
}

bool LocalStoreLedger::Save(std::string& reason)
{
	if (fDamaged)
	{
		reason = "the ledger is damaged and is kept as it is";
		return false;
	}
	std::error_code error;
	// The error code keeps a failure from throwing; what Save reports is the result of the write
	// below.
	std::filesystem::create_directories(std::filesystem::path(fPath).parent_path(), error);
	return LinuxPreferenceFile::WriteAtomically(fPath, Encode(fEntries), reason);
}

// The pointer leads into fEntries, so a change made through it reaches the disk with the next
// Save. It is void once the entries are reloaded or the vector grows.
LocalStoreLedgerEntry* LocalStoreLedger::Find(const std::string& identifier)
{
	for (LocalStoreLedgerEntry& entry : fEntries)
	{
		if (entry.identifier == identifier)
		{
			return &entry;
		}
	}
	return nullptr;
}

// Consumables never count as owned. The finished flag is not looked at, so an unfinished purchase
// of a non-consumable counts too.
const LocalStoreLedgerEntry* LocalStoreLedger::FindOwned(const std::string& productIdentifier) const
{
	for (const LocalStoreLedgerEntry& entry : fEntries)
	{
		if (entry.productIdentifier == productIdentifier && !entry.consumable)
		{
			return &entry;
		}
	}
	return nullptr;
}

// Decode demands every one of these keys with its type, so the two must change together.
std::string LocalStoreLedger::Encode(const std::vector<LocalStoreLedgerEntry>& entries)
{
	nlohmann::json list = nlohmann::json::array();
	for (const LocalStoreLedgerEntry& entry : entries)
	{
		list.push_back({{"identifier", entry.identifier}, {"productIdentifier", entry.productIdentifier},
			{"date", entry.date}, {"quantity", entry.quantity}, {"consumable", entry.consumable},
			{"finished", entry.finished}, {"receipt", entry.receipt}, {"signature", entry.signature}});
	}
	const nlohmann::json document = {{"format", kFormat}, {"version", kVersion}, {"transactions", list}};
	return document.dump(1) + "\n";
}

bool LocalStoreLedger::Decode(const std::string& text, std::vector<LocalStoreLedgerEntry>& entries, std::string& reason)
{
	const nlohmann::json document = QDBoundedJSON::parse(text);
	// The type is tested before get, which throws when the value is of another type.
	if (document.is_discarded() || !Field(document, "format").is_string() ||
		Field(document, "format").get<std::string>() != kFormat)
	{
		reason = "not a store ledger";
		return false;
	}
	if (!Field(document, "version").is_number_integer() || Field(document, "version").get<int>() != kVersion)
	{
		reason = "a ledger version this engine does not read";
		return false;
	}
	const nlohmann::json& list = Field(document, "transactions");
	if (!list.is_array())
	{
		reason = "\"transactions\" is not an array";
		return false;
	}
	std::vector<LocalStoreLedgerEntry> read;
	for (const nlohmann::json& item : list)
	{
		// One incomplete entry refuses the whole ledger, so that a later Save cannot silently drop
		// it. Receipt and signature must be present but may be empty, as they are when there was
		// no signing key.
		if (!item.is_object() || !Field(item, "identifier").is_string() || !Field(item, "productIdentifier").is_string() ||
			!Field(item, "date").is_string() || !Field(item, "quantity").is_number_integer() || !Field(item, "consumable").is_boolean() ||
			!Field(item, "finished").is_boolean() || !Field(item, "receipt").is_string() || !Field(item, "signature").is_string())
		{
			reason = "a transaction entry is incomplete";
			return false;
		}
		LocalStoreLedgerEntry entry;
		entry.identifier = Field(item, "identifier").get<std::string>();
		entry.productIdentifier = Field(item, "productIdentifier").get<std::string>();
		entry.date = Field(item, "date").get<std::string>();
		entry.quantity = Field(item, "quantity").get<int>();
		entry.consumable = Field(item, "consumable").get<bool>();
		entry.finished = Field(item, "finished").get<bool>();
		entry.receipt = Field(item, "receipt").get<std::string>();
		entry.signature = Field(item, "signature").get<std::string>();
		read.push_back(std::move(entry));
	}
	// The caller's entries are replaced only here, after every item has passed.
	entries = std::move(read);
	return true;
}

// Old values are cleared first, so with an empty key the entry ends up unsigned instead of keeping
// a stale receipt.
void LocalStoreReceipt::Sign(LocalStoreLedgerEntry& entry, const std::string& key)
{
	entry.receipt.clear();
	entry.signature.clear();
	if (key.empty())
	{
		return;
	}
	const std::string record = RecordText(entry);
	entry.signature = HmacHex(key, record);
	const std::string text = kReceiptHead + record + kReceiptMiddle + entry.signature + kReceiptTail;
	size_t length = 0;
	// The encoder returns a buffer that this function has to free.
	char* encoded = Vyr_NewBase64Encode(text.data(), text.size(), 0, &length);
	if (encoded != nullptr)
	{
		entry.receipt.assign(encoded, length);
		free(encoded);
	}
}

// An empty key verifies nothing. The recordText argument may be null and is written only on
// success.
bool LocalStoreReceipt::Verify(const std::string& receipt, const std::string& key, std::string* recordText)
{
	if (key.empty())
	{
		return false;
	}
	size_t length = 0;
	void* decoded = Vyr_NewBase64Decode(receipt.c_str(), receipt.size(), &length);
	if (decoded == nullptr)
	{
		return false;
	}
	const std::string text(static_cast<const char*>(decoded), length);
	free(decoded);
	const nlohmann::json document = QDBoundedJSON::parse(text);
	// Exactly two members are allowed, so a receipt with anything beside the record and signature
	// is refused.
	if (document.is_discarded() || document.size() != 2 || !Field(document, "record").is_object() ||
		!Field(document, "signature").is_string())
	{
		return false;
	}
	// The signature covers the record's text as it stands in the receipt, so no other spelling of
	// the same record passes.
	const size_t middle = text.rfind(kReceiptMiddle);
	const std::string signature = Field(document, "signature").get<std::string>();
	// The text must open with the head, and from the last middle marker on it must be exactly
	// marker, signature and tail. The head is 10 characters, so a marker at 120 gives a record of
	// 110; a marker before 10 would make that length wrap around.
	if (text.compare(0, kReceiptHead.size(), kReceiptHead) != 0 || middle == std::string::npos || middle < kReceiptHead.size() ||
		text.compare(middle, std::string::npos, kReceiptMiddle + signature + kReceiptTail) != 0)
	{
		return false;
	}
	const std::string record = text.substr(kReceiptHead.size(), middle - kReceiptHead.size());
	// The HMAC is in lowercase hex, so a signature spelled with capitals does not match.
	if (!SameText(HmacHex(key, record), signature))
	{
		return false;
	}
	if (recordText != nullptr)
	{
		*recordText = record;
	}
	return true;
}

} // namespace Vyr
