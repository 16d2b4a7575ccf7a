/*
 * Looks up store names that provider subclasses have added, sets up a store's two notifiers, and
 * turns transaction state and error codes into the texts given to scripts.
 */
#include "Runtime/Vyr_PlatformStore.h"

#include <cstring>

namespace Vyr
{

PlatformStoreProvider::PlatformStoreProvider(const LuaStateHandle& state) :
	fState(state)
{
}

PlatformStoreProvider::~PlatformStoreProvider() = default;

bool PlatformStoreProvider::HasStore(const char* name) const
{
	if (name == nullptr || name[0] == '\0')
	{
		return false;
	}
	for (const std::string& storeName : fStoreNames)
	{
		// Compares contents exactly, so case matters.
		if (storeName == name)
		{
			return true;
		}
	}
	return false;
}

PlatformStore::PlatformStore(const LuaStateHandle& state) :
	fTransactionNotifier(state, 1),
	fProductsNotifier(state, 0)
{
}

const char* PlatformStoreTransaction::StringForState(int state)
{
	// The order must follow the State enum, since the code selects the name: kStateRefunded is 6
	// and gives "refunded".
	static const char* const kNames[] = {
		"undefined", "purchasing", "purchased", "failed", "restored", "cancelled", "refunded"};
	const char* name = MEvent::StringForCode(kNames, int(sizeof(kNames) / sizeof(kNames[0])), state);
	return name != nullptr ? name : "undefined";
}

const char* PlatformStoreTransaction::StringForErrorType(int errorType)
{
	// Follows the ErrorType enum in the same way, so kErrorPaymentCancelled, 3, gives "cancelled".
	static const char* const kNames[] = {
		"none", "unknown", "invalidClient", "cancelled", "invalidPayment", "paymentNotAllowed", "restoreFailed"};
	const char* name = MEvent::StringForCode(kNames, int(sizeof(kNames) / sizeof(kNames[0])), errorType);
	return name != nullptr ? name : "unknown";
}

} // namespace Vyr
