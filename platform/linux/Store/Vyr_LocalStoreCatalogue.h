// Vyr::LocalStoreCatalogue: the products the local store sells, read from a JSON file:
//   {"locale": "en_US", "products": [{"productIdentifier": "…", "title": "…",
//     "description": "…", "price": 0.99, "currencyCode": "USD", "type": "consumable",
//     "locale": "de_DE", "outcome": "purchased"}]}
// "locale" (of a product or of the catalogue) is the price's locale, by default the user's;
// "type" is "consumable" or "nonConsumable" (the default); "outcome" is what a simulated
// purchase of it ends in unless a test driver says otherwise (by default "purchased").
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Vyr
{

struct LocalStoreProduct
{
	std::string identifier;
	std::string title;
	std::string description;
	double price = 0.0;
	std::string currencyCode;
	std::string locale;
	bool consumable = false;
	std::string outcome;

	// The price formatted as a currency amount for the locale.
	std::string LocalizedPrice() const;
	// The locale with its currency, "en_US@currency=USD".
	std::string PriceLocale() const;
};

class LocalStoreCatalogue
{
public:
	static const char kFileName[]; // "store-catalogue.json"

	// False with the reason when the file exists but is not a valid catalogue; a missing
	// file is an empty catalogue.
	bool Load(const std::string& path, std::string& reason);
	// False with the reason when the text is not a valid catalogue.
	bool Parse(const std::string& text, std::string& reason);

	const LocalStoreProduct* Find(const std::string& identifier) const;
	const std::vector<LocalStoreProduct>& GetProducts() const { return fProducts; }

	// "purchased", "failed", "cancelled", "deferred" or "restored".
	static bool IsOutcome(const std::string& outcome);
	// The user's locale in ICU's form ("en_US").
	static std::string DefaultLocale();

private:
	std::vector<LocalStoreProduct> fProducts;
};

} // namespace Vyr
