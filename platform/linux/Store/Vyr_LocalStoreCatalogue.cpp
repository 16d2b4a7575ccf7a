/*
 * Turns a JSON catalogue into a checked list of products and formats their prices through ICU.
 * Load fetches the file's text and hands it to Parse, which builds the list aside and puts it in
 * place only once every product has passed. Find searches that list, and the pointers it returns
 * last until the next Load or Parse clears it. Failures come back as false with a reason.
 */
#include "linux/Store/Vyr_LocalStoreCatalogue.h"

#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"
#include "QDBoundedJSON.h"

#include <nlohmann/json.hpp>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cmath>

namespace Vyr
{

const char LocalStoreCatalogue::kFileName[] = "store-catalogue.json";

namespace
{

// An absent optional key leaves value untouched, so what the caller put there beforehand is the
// default: type stays "nonConsumable". A key that is present but not a string, null included,
// fails even when optional.
bool ReadString(const nlohmann::json& object, const char* key, std::string& value, bool required,
	std::string& reason)
{
	const auto found = object.find(key);
	if (found == object.end())
	{
		if (required)
		{
			reason = std::string("a product lacks \"") + key + "\"";
		}
		return !required;
	}
	if (!found->is_string())
	{
		reason = std::string("\"") + key + "\" is not a string";
		return false;
	}
	value = found->get<std::string>();
	return true;
}

} // namespace

// The match is exact and case-sensitive, and an empty outcome does not pass, so Parse fills in
// "purchased" before asking.
bool LocalStoreCatalogue::IsOutcome(const std::string& outcome)
{
	return outcome == "purchased" || outcome == "failed" || outcome == "cancelled" || outcome == "deferred" ||
		outcome == "restored";
}

std::string LocalStoreCatalogue::DefaultLocale()
{
	const char* locale = uloc_getDefault();
	return locale != nullptr && locale[0] != '\0' ? locale : "en_US";
}

bool LocalStoreCatalogue::Load(const std::string& path, std::string& reason)
{
	// Clearing first means that a failed load leaves no products rather than those of the previous
	// load.
	fProducts.clear();
	if (path.empty())
	{
		return true;
	}
	bool exists = false;
	std::string text;
	if (!LinuxPreferenceFile::Read(path, exists, text, reason))
	{
		return false;
	}
	return !exists || Parse(text, reason);
}

bool LocalStoreCatalogue::Parse(const std::string& text, std::string& reason)
{
	// Parse can be called without Load, so it clears the list itself.
	fProducts.clear();
	const nlohmann::json document = QDBoundedJSON::parse(text);
	if (document.is_discarded() || !document.is_object())
	{
		reason = "not a JSON object";
		return false;
	}
	std::string catalogueLocale;
	if (!ReadString(document, "locale", catalogueLocale, false, reason))
	{
		return false;
	}
	const auto products = document.find("products");
	if (products == document.end() || !products->is_array())
	{
		reason = "\"products\" is not an array";
		return false;
	}
	std::vector<LocalStoreProduct> read;
	for (const nlohmann::json& entry : *products)
	{
		if (!entry.is_object())
		{
			reason = "a product is not an object";
			return false;
		}
		LocalStoreProduct product;
		std::string type = "nonConsumable";
		// The chain stops at the first failure, so reason tells of the first bad key in this
		// order.
		if (!ReadString(entry, "productIdentifier", product.identifier, true, reason) ||
			!ReadString(entry, "title", product.title, false, reason) ||
			!ReadString(entry, "description", product.description, false, reason) ||
			!ReadString(entry, "currencyCode", product.currencyCode, true, reason) ||
			!ReadString(entry, "locale", product.locale, false, reason) ||
			!ReadString(entry, "type", type, false, reason) || !ReadString(entry, "outcome", product.outcome, false, reason))
		{
			return false;
		}
		const auto price = entry.find("price");
		// The type test must come first, as get<double> throws on a value that is not a number. A
		// price of 0 is accepted.
		if (price == entry.end() || !price->is_number() || !std::isfinite(price->get<double>()) || price->get<double>() < 0)
		{
			reason = "product \"" + product.identifier + "\" has no price of 0 or more";
			return false;
		}
		product.price = price->get<double>();
		// LocalizedPrice copies exactly three characters of the code, so the length is settled
		// here.
		if (product.identifier.empty() || product.currencyCode.size() != 3)
		{
			reason = "product \"" + product.identifier + "\" needs an identifier and a three-letter currency code";
			return false;
		}
		if (type != "consumable" && type != "nonConsumable")
		{
			reason = "product \"" + product.identifier + "\" has the unknown type \"" + type + "\"";
			return false;
		}
		product.consumable = type == "consumable";
		if (product.outcome.empty())
		{
			product.outcome = "purchased";
		}
		if (!IsOutcome(product.outcome))
		{
			reason = "product \"" + product.identifier + "\" has the unknown outcome \"" + product.outcome + "\"";
			return false;
		}
		// The product's own locale wins, then the catalogue's, then ICU's default: under a
		// catalogue with "de_DE", a product that names none gets "de_DE".
		if (product.locale.empty())
		{
			product.locale = catalogueLocale.empty() ? DefaultLocale() : catalogueLocale;
		}
		// Find returns the first match, so a second product with the same identifier could never
		// be reached.
		for (const LocalStoreProduct& earlier : read)
		{
			if (earlier.identifier == product.identifier)
			{
				reason = "product \"" + product.identifier + "\" is listed twice";
				return false;
			}
		}
		read.push_back(std::move(product));
	}
	fProducts = std::move(read);
	return true;
}

const LocalStoreProduct* LocalStoreCatalogue::Find(const std::string& identifier) const
{
	for (const LocalStoreProduct& product : fProducts)
	{
		if (product.identifier == identifier)
		{
			return &product;
		}
	}
	return nullptr;
}

std::string LocalStoreProduct::PriceLocale() const
{
	return locale + "@currency=" + currencyCode;
}

std::string LocalStoreProduct::LocalizedPrice() const
{
	UErrorCode status = U_ZERO_ERROR;
	// When opening fails there is no formatter to close, so the early return leaks nothing.
	UNumberFormat* format = unum_open(UNUM_CURRENCY, nullptr, 0, locale.c_str(), nullptr, &status);
	if (U_FAILURE(status))
	{
		return std::string();
	}
	// The fourth unit stays zero and ends the three-letter code for ICU.
	UChar currency[4] = {};
	u_charsToUChars(currencyCode.c_str(), currency, 3);
	UChar formatted[128];
	const int32_t length = unum_formatDoubleCurrency(format, price, currency, formatted, 128, nullptr, &status);
	unum_close(format);
	// ICU returns the full length even when the text did not fit. At exactly 128 units there is no
	// room for the terminator, which is only a warning, so the length is tested too.
	if (U_FAILURE(status) || length >= 128)
	{
		return std::string();
	}
	// At most 127 UTF-16 units arrive here, each needing up to 3 bytes, so 381 bytes is the
	// longest result.
	char utf8[512];
	int32_t utf8Length = 0;
	u_strToUTF8(utf8, sizeof(utf8), &utf8Length, formatted, length, &status);
	return U_SUCCESS(status) ? std::string(utf8, utf8Length) : std::string();
}

} // namespace Vyr
