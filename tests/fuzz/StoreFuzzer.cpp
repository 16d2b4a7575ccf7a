// Reads the input as the local store reads its catalogue, its ledger and a receipt.
#include "Core/Vyr_Base64.h"
#include "linux/Store/Vyr_LocalStoreCatalogue.h"
#include "linux/Store/Vyr_LocalStoreLedger.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string text(reinterpret_cast<const char*>(data), size);
	std::string reason;
	Vyr::LocalStoreCatalogue catalogue;
	catalogue.Parse(text, reason);
	std::vector<Vyr::LocalStoreLedgerEntry> entries;
	if (Vyr::LocalStoreLedger::Decode(text, entries, reason))
	{
		Vyr::LocalStoreLedger::Encode(entries);
	}
	// Receipts come as Base64: the input is both the receipt's text and the receipt itself.
	size_t length = 0;
	char* encoded = Vyr_NewBase64Encode(text.data(), text.size(), 0, &length);
	if (encoded != nullptr)
	{
		Vyr::LocalStoreReceipt::Verify(std::string(encoded, length), "fuzz key");
		free(encoded);
	}
	Vyr::LocalStoreReceipt::Verify(text, "fuzz key");
	return 0;
}
