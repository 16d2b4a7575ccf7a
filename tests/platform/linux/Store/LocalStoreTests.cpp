// The local store: its catalogue, prices, receipts and ledger, and the `store` library over
// it in a running game, across restarts on one data root.
#include "../LinuxHostGame.h"
#include "Core/Vyr_Base64.h"
#include "linux/Store/Vyr_LocalStore.h"
#include "Lua/Vyr_LuaContext.h"
#include "Runtime/Vyr_LuaLibStore.h"
#include "support/TemporaryFolder.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

using Lines = std::vector<std::string>;
using Vyr::LocalStoreCatalogue;
using Vyr::LocalStoreLedger;
using Vyr::LocalStoreLedgerEntry;
using Vyr::LocalStoreReceipt;

// Shared fixture that leaves fields out on purpose. "gems" has no outcome and no locale of its
// own, "pro" has no type and overrides the locale, and "hints" has no description but a preset
// outcome. Many expectations below spell out these prices and identifiers, so an edit here has to
// be carried through to them.
const char kCatalogue[] = R"({
  "locale": "en_US",
  "products": [
    {"productIdentifier": "gems", "title": "Gems", "description": "A bag of gems", "price": 0.99,
     "currencyCode": "USD", "type": "consumable"},
    {"productIdentifier": "pro", "title": "Pro", "description": "Every level", "price": 4.99,
     "currencyCode": "EUR", "locale": "de_DE"},
    {"productIdentifier": "hints", "title": "Hints", "price": 1.5, "currencyCode": "USD", "outcome": "cancelled"}
  ]
})";

TEST(LocalStoreCatalogueTest, ReadsProductsWithDefaultsAndFormatsPricesForTheirLocale)
{
	LocalStoreCatalogue catalogue;
	std::string reason;
	ASSERT_TRUE(catalogue.Parse(kCatalogue, reason)) << reason;
	ASSERT_EQ(3u, catalogue.GetProducts().size());
	const Vyr::LocalStoreProduct* gems = catalogue.Find("gems");
	ASSERT_NE(nullptr, gems);
	EXPECT_TRUE(gems->consumable);
	EXPECT_EQ("purchased", gems->outcome);
	EXPECT_EQ("$0.99", gems->LocalizedPrice());
	// The price locale joins the locale in force with the product's currency. "gems" names no
	// locale, so the catalogue's en_US is used.
	EXPECT_EQ("en_US@currency=USD", gems->PriceLocale());
	const Vyr::LocalStoreProduct* pro = catalogue.Find("pro");
	EXPECT_FALSE(pro->consumable);
	// The product's own de_DE wins over the catalogue's en_US: 4.99 gets a decimal comma and is
	// followed by a UTF-8 no-break space (c2 a0) and the euro sign (e2 82 ac).
	EXPECT_EQ("4,99\xc2\xa0\xe2\x82\xac", pro->LocalizedPrice());
	EXPECT_EQ("cancelled", catalogue.Find("hints")->outcome);
	EXPECT_EQ(nullptr, catalogue.Find("missing"));
}

TEST(LocalStoreCatalogueTest, RefusesMalformedCataloguesWithAReason)
{
	// Each case pairs a document with a fragment of the reason it must give. Apart from the first
	// three, the cases hold one defect in an otherwise acceptable product, so the reason shows
	// which check refused it.
	const struct
	{
		const char* text;
		const char* reason;
	} kCases[] = {
		{"{", "not a JSON object"},
		{"[]", "not a JSON object"},
		{R"({"products": {}})", "\"products\" is not an array"},
		{R"({"products": [{"price": 1, "currencyCode": "USD"}]})", "lacks \"productIdentifier\""},
		{R"({"products": [{"productIdentifier": "a", "currencyCode": "USD"}]})", "no price"},
		{R"({"products": [{"productIdentifier": "a", "price": -1, "currencyCode": "USD"}]})", "no price"},
		{R"({"products": [{"productIdentifier": "a", "price": 1, "currencyCode": "US"}]})", "currency code"},
		{R"({"products": [{"productIdentifier": "a", "price": 1, "currencyCode": "USD", "type": "gift"}]})", "type"},
		{R"({"products": [{"productIdentifier": "a", "price": 1, "currencyCode": "USD", "outcome": "won"}]})",
			"outcome"},
		{R"({"products": [{"productIdentifier": "a", "price": 1, "currencyCode": "USD"},
		                  {"productIdentifier": "a", "price": 2, "currencyCode": "USD"}]})",
			"twice"},
		{R"({"products": [{"productIdentifier": 5, "price": 1, "currencyCode": "USD"}]})", "not a string"},
	};
	for (const auto& test : kCases)
	{
		LocalStoreCatalogue catalogue;
		std::string reason;
		EXPECT_FALSE(catalogue.Parse(test.text, reason)) << test.text;
		// A substring match leaves the rest of the wording free to change; the fragments in the
		// table are what must stay.
		EXPECT_NE(std::string::npos, reason.find(test.reason)) << test.text << ": " << reason;
		// Parsing is all or nothing. In the "twice" case the first product is well formed, yet it
		// must not remain once the second one is refused.
		EXPECT_TRUE(catalogue.GetProducts().empty());
	}
}

// An unsigned entry with fixed values. Receipt and signature are left for Sign to fill in, which
// changes the entry passed to it.
LocalStoreLedgerEntry SampleEntry()
{
	LocalStoreLedgerEntry entry;
	entry.identifier = "local-1";
	entry.productIdentifier = "pro";
	entry.date = "2026-01-02T03:04:05Z";
	return entry;
}

TEST(LocalStoreReceiptTest, ReceiptsVerifyOnlyWithTheirKeyAndUntouched)
{
	LocalStoreLedgerEntry entry = SampleEntry();
	LocalStoreReceipt::Sign(entry, "");
	EXPECT_TRUE(entry.receipt.empty());
	LocalStoreReceipt::Sign(entry, "secret key");
	ASSERT_FALSE(entry.receipt.empty());
	EXPECT_EQ(64u, entry.signature.size());
	std::string record;
	// The optional third argument receives the text of the signed record, so a caller can read
	// what was vouched for without decoding the receipt itself.
	EXPECT_TRUE(LocalStoreReceipt::Verify(entry.receipt, "secret key", &record));
	EXPECT_NE(std::string::npos, record.find("\"productIdentifier\":\"pro\""));
	EXPECT_FALSE(LocalStoreReceipt::Verify(entry.receipt, "another key"));
	EXPECT_FALSE(LocalStoreReceipt::Verify(entry.receipt, ""));
	std::string forged = entry.receipt;
	// Swaps one character for another of the base64 alphabet, so the receipt still decodes. Given
	// the {"record":{ opening checked in the next test, character 10 is 'Q' and becomes 'A', which
	// turns the d of the "record" key into a backquote.
	forged[10] = forged[10] == 'A' ? 'B' : 'A';
	EXPECT_FALSE(LocalStoreReceipt::Verify(forged, "secret key"));
	EXPECT_FALSE(LocalStoreReceipt::Verify("not base64 at all", "secret key"));
}

// The encoder hands back a malloc'd buffer and its length. The text is copied by that length and
// the buffer freed here, so callers own nothing but the string.
std::string Base64(const std::string& text)
{
	size_t length = 0;
	char* encoded = Vyr_NewBase64Encode(text.data(), text.size(), 0, &length);
	const std::string result(encoded, length);
	free(encoded);
	return result;
}

// The reverse of Base64, with the same ownership. Copying by length rather than up to a terminator
// keeps decoded bytes whole even if one of them is zero.
std::string Unbase64(const std::string& text)
{
	size_t length = 0;
	void* decoded = Vyr_NewBase64Decode(text.c_str(), text.size(), &length);
	const std::string result(static_cast<const char*>(decoded), length);
	free(decoded);
	return result;
}

TEST(LocalStoreReceiptTest, TheSignatureCoversTheRecordTextAsGiven)
{
	LocalStoreLedgerEntry entry = SampleEntry();
	LocalStoreReceipt::Sign(entry, "secret key");
	const std::string text = Unbase64(entry.receipt);
	// Pins the layout the next step cuts at: {"record": is ten characters, so substr(10) starts at
	// the record's opening brace. If the receipt's layout changes, this stops the test before a
	// wrong cut can make the refusal below pass for another reason.
	ASSERT_EQ(0u, text.find("{\"record\":{"));
	// The same record spelt with a space no longer matches its signature.
	const std::string respelt = "{\"record\": " + text.substr(10);
	EXPECT_FALSE(LocalStoreReceipt::Verify(Base64(respelt), "secret key"));
	// Carries the entry's real signature around a record nested 10000 arrays deep. Verify has to
	// answer false here; a parser that recursed without a limit could exhaust the stack instead.
	const std::string deep = "{\"record\":{\"nested\":" + std::string(10000, '[') + std::string(10000, ']') + "},\"signature\":\"" + entry.signature + "\"}";
	EXPECT_FALSE(LocalStoreReceipt::Verify(Base64(deep), "secret key"));
}

// Both documents are acceptable apart from an extra "nested" field 20000 arrays deep, so depth is
// what gets them refused. Catalogue and ledger are checked separately because each has its own
// entry point for parsing.
TEST(LocalStoreCatalogueTest, DeeplyNestedDocumentsAreRefused)
{
	const std::string nested = std::string(20000, '[') + std::string(20000, ']');
	LocalStoreCatalogue catalogue;
	std::string reason;
	EXPECT_FALSE(catalogue.Parse("{\"products\": [], \"nested\": " + nested + "}", reason));
	std::vector<LocalStoreLedgerEntry> entries;
	EXPECT_FALSE(LocalStoreLedger::Decode("{\"format\": \"orvane-store-ledger\", \"version\": 1, \"transactions\": [], \"nested\": " + nested + "}", entries, reason));
}

TEST(LocalStoreLedgerTest, ADamagedLedgerIsKeptAsItIs)
{
	const std::string path = std::filesystem::temp_directory_path() / "vyr-store-ledger-test.json";
	// The temporary stream closes at the end of this statement, so the file is complete on disk
	// before Load opens it. The entry's identifier is a number and its product identifier is
	// absent.
	std::ofstream(path) << "{\"format\": \"orvane-store-ledger\", \"version\": 1, \"transactions\": [{\"identifier\": 3}]}";
	LocalStoreLedger ledger(path);
	std::string reason;
	EXPECT_FALSE(ledger.Load(reason));
	EXPECT_EQ("a transaction entry is incomplete", reason);
	EXPECT_TRUE(ledger.IsDamaged());
	// Gives Save something new to write. It must still refuse, because the ledger was marked
	// damaged by the failed Load and overwriting the file would lose whatever could be recovered
	// from it.
	ledger.GetEntries().push_back(LocalStoreLedgerEntry{});
	EXPECT_FALSE(ledger.Save(reason));
	std::stringstream kept;
	kept << std::ifstream(path).rdbuf();
	// The original text, with its spacing, is still there, so the refused Save did not touch the
	// file.
	EXPECT_NE(std::string::npos, kept.str().find("\"identifier\": 3"));
	std::filesystem::remove(path);

	std::vector<LocalStoreLedgerEntry> entries;
	// The refusals include a document that is not an object, a format of the wrong type, a version
	// other than 1 and an entry without its fields.
	for (const char* text : {"", "[]", "{\"format\": 7}", "{\"format\": \"orvane-store-ledger\", \"version\": 2}",
			 "{\"format\": \"orvane-store-ledger\", \"version\": 1, \"transactions\": [{}]}"})
	{
		EXPECT_FALSE(LocalStoreLedger::Decode(text, entries, reason)) << text;
	}
	// An entry with nothing but its two identifiers survives encoding and decoding, so the date,
	// receipt and signature are not required for an entry to count as complete.
	LocalStoreLedgerEntry entry;
	entry.identifier = "local-1";
	entry.productIdentifier = "pro";
	EXPECT_TRUE(LocalStoreLedger::Decode(LocalStoreLedger::Encode({entry}), entries, reason));
	ASSERT_EQ(1u, entries.size());
	EXPECT_EQ("pro", entries[0].productIdentifier);
}

TEST(StoreTransactionNamesTest, CodesHaveTheirNamesAndUnknownCodesFallBack)
{
	using T = Vyr::PlatformStoreTransaction;
	// The index is the code. Codes 0 to 6 have names; 7 is one past the end and falls back to the
	// name of code 0 for states, but to that of code 1 for errors, since error 0 means "none".
	const char* const kStates[] = {
		"undefined", "purchasing", "purchased", "failed", "restored", "cancelled", "refunded", "undefined"};
	const char* const kErrors[] = {
		"none", "unknown", "invalidClient", "cancelled", "invalidPayment", "paymentNotAllowed", "restoreFailed", "unknown"};
	for (int code = 0; code < 8; ++code)
	{
		EXPECT_STREQ(kStates[code], T::StringForState(code)) << code;
		EXPECT_STREQ(kErrors[code], T::StringForErrorType(code)) << code;
	}
	EXPECT_STREQ("undefined", T::StringForState(-1));
	EXPECT_STREQ("unknown", T::StringForErrorType(-1));
}

// A platform without a store.
class StorelessPlatform : public Vyr::LinuxPlatform
{
public:
	// A null provider is a valid answer that the store library has to cope with.
	Vyr::PlatformStoreProvider* GetStoreProvider(const Vyr::LuaStateHandle&) override { return nullptr; }
};

TEST(StoreLibraryTest, WithoutAProviderTheTargetIsNoneAndThereAreNoStores)
{
	// Declared before the context and destroyed after it: the context is built with this
	// platform's allocator and is deleted by hand at the end of the test, while the platform is
	// still alive.
	StorelessPlatform platform;
	Vyr::LuaContext* context = Vyr::LuaContext::New(platform.GetAllocator(), platform, nullptr, nullptr);
	ASSERT_NE(nullptr, context);
	lua_State* L = context->L();
	luaL_openlibs(L);
	Vyr::LuaLibStore::Initialize(L);
	// Drops the value Initialize leaves on the stack. The chunk below reaches the library through
	// the global "store".
	lua_pop(L, 1);
	// init, purchase and restore must do nothing rather than raise an error, or the chunk would
	// not get as far as its return. The five results then lie from -5 (target) to -1 (an unknown
	// field).
	ASSERT_EQ(0, luaL_dostring(L, "store.init(function() end); store.purchase('a'); store.restore()\n"
								  "return store.target, next(store.availableStores), store.isActive, "
								  "store.canMakePurchases, store.nothing"))
		<< lua_tostring(L, -1);
	EXPECT_STREQ("none", lua_tostring(L, -5));
	EXPECT_TRUE(lua_isnil(L, -4));
	// lua_toboolean answers false for nil too, so the type is checked first to tell a real false
	// from a missing field.
	EXPECT_EQ(LUA_TBOOLEAN, lua_type(L, -3));
	EXPECT_FALSE(lua_toboolean(L, -3));
	EXPECT_FALSE(lua_toboolean(L, -2));
	EXPECT_TRUE(lua_isnil(L, -1));
	Vyr::LuaContext::Delete(context);
}

// The store in a running game whose listener writes one line per event into "heard".
class LocalStoreGameTest : public ::testing::Test
{
protected:
	// The functions and variables are globals so that chunks run later can use them. "last" keeps
	// the newest transaction alive, while "kept" has weak values and so does not stop any from
	// being collected. describe wraps the product identifier in tostring because table.concat
	// raises an error on nil, and a failed restore has no product.
	static constexpr const char* kScript = R"(
store = require("store")
kept = setmetatable({}, { __mode = "v" })
function describe(t)
	return table.concat({ t.state, t.errorType, tostring(t.productIdentifier) }, " ")
end
function onStore(event)
	local t = event.transaction
	last = t
	kept[#kept + 1] = t
	heard[#heard + 1] = event.name .. " " .. describe(t)
end
function onProducts(event)
	local parts = { event.name }
	for _, p in ipairs(event.products) do
		parts[#parts + 1] = p.productIdentifier .. "=" .. p.localizedPrice .. "/" .. p.priceCurrencyCode
	end
	parts[#parts + 1] = "invalid:" .. table.concat(event.invalidProducts, ",")
	if event.isError then parts[#parts + 1] = "isError" end
	heard[#heard + 1] = table.concat(parts, " ")
end
)";

	// Prepares the folder and the catalogue but starts no game. Each test calls Start itself, and
	// calls it again to act out a restart.
	void SetUp() override
	{
		fFolder = MakeTemporaryFolder("vyr-store").string();
		WriteCatalogue(kCatalogue);
	}
	void TearDown() override
	{
		// The game goes first, so that nothing is still using the folder when it is removed.
		fGame.reset();
		std::filesystem::remove_all(fFolder);
	}

	void WriteCatalogue(const std::string& text) { std::ofstream(fFolder + "/catalogue.json") << text; }
	std::string LedgerPath() const { return fFolder + "/data/Application Support/" + LocalStoreLedger::kFileName; }

	// A new run of the game on the same data root.
	void Start()
	{
		// Destroys the old game before the new one is built. With the assignment below alone, the
		// new game would be constructed while the old one still existed, which is not what a
		// restart looks like.
		fGame.reset();
		fGame = std::make_unique<VyrTest::LinuxHostGame>(kScript);
		// The data root and the driver's settings are in place before the game starts, so its
		// script never runs against the defaults.
		fGame->platform.GetDirectories().SetDataRoot(fFolder + "/data");
		Vyr::LocalStoreDriver& driver = fGame->platform.GetStoreDriver();
		driver.cataloguePath = [this]
		{ return fFolder + "/catalogue.json"; };
		driver.signingKey = "test signing key";
		fGame->Start();
		// Throws away what was heard during the start, so the next Run answers with its own events
		// alone.
		fGame->Heard();
	}

	Vyr::LocalStoreDriver& Driver() { return fGame->platform.GetStoreDriver(); }

	// Runs the chunk, then one frame, and answers what was heard.
	Lines Run(const char* chunk)
	{
		// Store events are not expected from within the call itself: the chunk runs, one frame
		// follows, and then the lines are collected. A chunk that fails is reported as a test
		// failure with its Lua message.
		lua_State* L = fGame->runtime->L();
		EXPECT_EQ(0, luaL_dostring(L, chunk)) << lua_tostring(L, -1);
		(*fGame->runtime)();
		return fGame->Heard();
	}

	// Evaluates one Lua expression as text, so nil and false come back as "nil" and "false". The
	// string is copied before the pop, because Lua may free it once it is off the stack.
	std::string Eval(const char* expression)
	{
		lua_State* L = fGame->runtime->L();
		EXPECT_EQ(0, luaL_dostring(L, (std::string("return tostring(") + expression + ")").c_str()));
		std::string value = lua_tostring(L, -1);
		lua_pop(L, 1);
		return value;
	}

	std::string fFolder;
	std::unique_ptr<VyrTest::LinuxHostGame> fGame;
};

TEST_F(LocalStoreGameTest, TheStoreIsLocalAndBecomesActiveWithInit)
{
	Start();
	EXPECT_EQ("apple", Eval("store.target"));
	EXPECT_EQ("apple", Eval("system.getInfo('targetAppStore')"));
	EXPECT_EQ("true", Eval("store.availableStores['apple']"));
	EXPECT_EQ("true", Eval("store.availableStores['local']"));
	EXPECT_EQ("nil", Eval("store.availableStores['another']"));
	EXPECT_EQ("false", Eval("store.isActive"));
	// A store name that is not available leaves the store inactive and raises no error.
	Run("store.init('another', onStore)");
	EXPECT_EQ("false", Eval("store.isActive"));
	Run("store.init('', onStore)");
	EXPECT_EQ("true", Eval("store.isActive"));
	EXPECT_EQ("true", Eval("store.canMakePurchases"));
	EXPECT_EQ("true", Eval("store.canLoadProducts"));
	// Changed after init, yet seen by the very next read: the library asks the driver each time. A
	// purchase made now still reaches the listener, as a failed transaction.
	Driver().canMakePurchases = false;
	EXPECT_EQ("false", Eval("store.canMakePurchases"));
	EXPECT_EQ(Run("store.purchase('gems')"), (Lines{"storeTransaction failed paymentNotAllowed gems"}));
}

TEST_F(LocalStoreGameTest, TheStoreAnswersToItsEarlierNameToo)
{
	Start();
	Run("store.init('local', onStore)");
	EXPECT_EQ("true", Eval("store.isActive"));
	EXPECT_EQ("apple", Eval("store.target"));
}

TEST_F(LocalStoreGameTest, ProductsComeWithLocalizedPricesAndInvalidIdentifiers)
{
	Start();
	Run("store.init(onStore)");
	// Five requests give two products and two invalid names. The repeated "pro" is answered once,
	// products keep the order of their first mention, and the number 7 is taken as the string "7"
	// and reported as unknown.
	EXPECT_EQ(Run("store.loadProducts({ 'pro', 'nope', 'gems', 'pro', 7 }, onProducts)"),
		(Lines{"productList pro=4,99\xc2\xa0\xe2\x82\xac/EUR gems=$0.99/USD invalid:nope,7"}));
	// The products listener is used once.
	EXPECT_TRUE(Run("store.loadProducts({ 'pro' })").empty());
	// A string instead of a table replaces the listener, then is refused.
	EXPECT_TRUE(Run("store.loadProducts('pro', onProducts)").empty());
	// The file is replaced while the game runs, and the next request already sees it. When the
	// catalogue cannot be read, "pro" is not listed as invalid; the event carries isError and two
	// empty lists.
	WriteCatalogue("{ \"products\": 3 }");
	EXPECT_EQ(Run("store.loadProducts({ 'pro' }, onProducts)"), (Lines{"productList invalid: isError"}));
}

TEST_F(LocalStoreGameTest, PurchasesEndInTheirOutcomes)
{
	Start();
	Run("store.init(onStore)");
	// Identifiers may be strings or tables with a productIdentifier. The two mentions of "pro"
	// merge into one payment with quantity 2 and one event, "gems" gets quantity 1, and the empty
	// table and the boolean are skipped without stopping the rest.
	EXPECT_EQ(Run("store.purchase({ 'pro', { productIdentifier = 'gems' }, 'pro', {}, true })"),
		(Lines{"storeTransaction purchased none pro", "storeTransaction purchased none gems"}));
	ASSERT_EQ(2u, Driver().payments.size());
	EXPECT_EQ("pro", Driver().payments[0].productIdentifier);
	EXPECT_EQ(2, Driver().payments[0].quantity);
	EXPECT_EQ(1, Driver().payments[1].quantity);

	EXPECT_EQ(Run("store.purchase('hints')"), (Lines{"storeTransaction cancelled cancelled hints"}));
	// An outcome set on the driver takes the place of the catalogue's, here the default
	// "purchased".
	Driver().SetOutcome("gems", "failed");
	EXPECT_EQ(Run("store.purchase('gems')"), (Lines{"storeTransaction failed unknown gems"}));
	EXPECT_EQ("the purchase failed", Eval("last.errorString"));
	EXPECT_EQ("nil", Eval("last.receipt"));
	EXPECT_EQ(Run("store.purchase('ghost')"), (Lines{"storeTransaction failed invalidPayment ghost"}));
	EXPECT_EQ("unknown product identifier 'ghost'", Eval("last.errorString"));

	// A deferred purchase waits in the store without an event. Settling it with an outcome,
	// followed by a frame, delivers the transaction.
	Driver().SetOutcome("gems", "deferred");
	EXPECT_TRUE(Run("store.purchase('gems')").empty());
	Vyr::LocalStore* store = fGame->platform.GetLocalStoreProvider()->GetLocalStore();
	ASSERT_EQ(1u, store->GetDeferred().size());
	store->SettleDeferred("gems", "purchased");
	(*fGame->runtime)();
	EXPECT_EQ(fGame->Heard(), (Lines{"storeTransaction purchased none gems"}));

	// Bad arguments: warnings and errors, no events.
	EXPECT_TRUE(Run("store.purchase(5)").empty());
	lua_State* L = fGame->runtime->L();
	// Unlike a bad argument to purchase, a plain table here raises a Lua error. The message stays
	// on the stack and is popped after the check.
	EXPECT_NE(0, luaL_dostring(L, "store.finishTransaction({})"));
	EXPECT_NE(nullptr, std::strstr(lua_tostring(L, -1), "store.transaction expected"));
	lua_pop(L, 1);
}

TEST_F(LocalStoreGameTest, TransactionsCarrySignedReceiptsAndAreCollected)
{
	Start();
	Run("store.init(onStore)");
	Run("store.purchase('pro')");
	const std::string receipt = Eval("last.receipt");
	EXPECT_TRUE(LocalStoreReceipt::Verify(receipt, "test signing key"));
	EXPECT_EQ(Eval("last.signature").size(), 64u);
	// A date of the form 2026-01-02T03:04:05Z is exactly 20 characters long.
	EXPECT_EQ("true", Eval("#last.identifier > 0 and #last.date == 20"));
	EXPECT_EQ("nil", Eval("last.originalIdentifier"));
	EXPECT_EQ("nil", Eval("last.nothing"));
	EXPECT_EQ("1", Eval("#kept"));
	// "last" is the script's one strong reference to the transaction. If the library or the
	// runtime still held on to it, the weak entry in "kept" would survive the collection and the
	// count below would stay at 1.
	Run("last = nil; collectgarbage(); collectgarbage()");
	EXPECT_EQ("0", Eval("#kept"));
}

TEST_F(LocalStoreGameTest, UnfinishedPurchasesComeBackAndRestoresSurviveARestart)
{
	Start();
	Run("store.init(onStore)");
	Run("store.purchase({ 'pro', 'gems' })");
	Run("first = last");
	const std::string gemsId = Eval("last.identifier");

	// The next run: both purchases were never finished, so both are reported again.
	Start();
	Lines again = Run("store.init(onStore)");
	EXPECT_EQ(again, (Lines{"storeTransaction purchased none pro", "storeTransaction purchased none gems"}));
	// Finishing is what stops a purchase from being reported again: the next run's init is silent.
	Run("for _, t in ipairs(kept) do store.finishTransaction(t) end");

	Start();
	EXPECT_TRUE(Run("store.init(onStore)").empty());
	// The consumable is gone once finished; the other product is restored.
	EXPECT_EQ(Run("store.restore()"), (Lines{"storeTransaction restored none pro"}));
	// A restore is a new transaction with its own identifier. It points back to the purchase
	// through the original identifier and receipt, and that receipt still verifies.
	EXPECT_EQ("true", Eval("last.originalIdentifier ~= last.identifier and last.originalReceipt ~= nil"));
	EXPECT_TRUE(LocalStoreReceipt::Verify(Eval("last.originalReceipt"), "test signing key"));
	Driver().SetOutcome("pro", "restored");
	EXPECT_EQ(Run("store.purchase('pro')"), (Lines{"storeTransaction restored none pro"}));
}

TEST_F(LocalStoreGameTest, AProductOwnedAlreadyIsRecordedAndRestoredOnce)
{
	Start();
	Run("store.init(onStore)");
	EXPECT_EQ(Run("store.purchase('pro')"), (Lines{"storeTransaction purchased none pro"}));
	const std::string first = Eval("last.identifier");
	EXPECT_EQ(Run("store.purchase({ 'pro', 'gems' })"),
		(Lines{"storeTransaction purchased none pro", "storeTransaction purchased none gems"}));
	// The last Run added "pro" and then "gems", so the entry before the last one is the repeated
	// "pro".
	EXPECT_EQ(first, Eval("kept[#kept - 1].identifier")) << "the owned product comes back as its purchase";
	EXPECT_EQ(Run("store.purchase('gems')"), (Lines{"storeTransaction purchased none gems"}));
	// Reads the file through a separate ledger object, so the count shows what was saved rather
	// than what the running store holds. Buying "pro" again added no entry, while each purchase of
	// the consumable "gems" did.
	LocalStoreLedger ledger(LedgerPath());
	std::string reason;
	ASSERT_TRUE(ledger.Load(reason)) << reason;
	EXPECT_EQ(3u, ledger.GetEntries().size()) << "one pro and two gems";
	EXPECT_EQ(Run("store.restore()"), (Lines{"storeTransaction restored none pro"}));

	// A ledger that holds the product twice restores it once too.
	ledger.GetEntries().push_back(ledger.GetEntries().front());
	// The front entry is "pro", bought first. The copy gets another identifier, so the two entries
	// differ as transactions and have just the product in common.
	ledger.GetEntries().back().identifier = "local-copy";
	ASSERT_TRUE(ledger.Save(reason)) << reason;
	EXPECT_EQ(Run("store.restore()"), (Lines{"storeTransaction restored none pro"}));
	EXPECT_FALSE(std::filesystem::exists(fFolder + "/data/" + LocalStoreLedger::kFileName))
		<< "the ledger is the game's, in its application support folder";
}

TEST_F(LocalStoreGameTest, AnInterruptedLedgerWriteLeavesNothingAfterTheNextStart)
{
	Start();
	Run("store.init(onStore)");
	Run("store.purchase('pro')");
	// Stands for a write that stopped halfway: the ledger's name with a suffix, holding JSON that
	// is cut off. Starting the game leaves it alone; init clears it away, and the real ledger
	// beside it still restores "pro".
	const std::string abandoned = LedgerPath() + ".Qw3rTy";
	std::ofstream(abandoned) << "{\"format\": \"orvane-st";
	Start();
	EXPECT_TRUE(std::filesystem::exists(abandoned)) << "kept until the store is used";
	Run("store.init(onStore)");
	EXPECT_FALSE(std::filesystem::exists(abandoned));
	EXPECT_EQ(Run("store.restore()"), (Lines{"storeTransaction restored none pro"}));
}

TEST_F(LocalStoreGameTest, ADamagedLedgerFailsPurchasesAndRestoresAndIsKept)
{
	Start();
	Run("store.init(onStore)");
	Run("store.purchase('pro')");
	// Text after the closing brace makes a valid ledger unreadable. The purchase before it ensures
	// there is a record worth keeping.
	std::ofstream(LedgerPath(), std::ios::app) << "garbage";
	std::stringstream before;
	before << std::ifstream(LedgerPath()).rdbuf();

	EXPECT_EQ(Run("store.purchase('pro')"), (Lines{"storeTransaction failed unknown pro"}));
	EXPECT_EQ(Run("store.restore()"), (Lines{"storeTransaction failed restoreFailed nil"}));
	// "last" is now the failed restore. Finishing it must not write the ledger either, so the
	// whole file is compared with its earlier contents.
	Run("store.finishTransaction(last)");
	std::stringstream after;
	after << std::ifstream(LedgerPath()).rdbuf();
	EXPECT_EQ(before.str(), after.str());
}

TEST_F(LocalStoreGameTest, WithoutAListenerNoEventsArriveAndStopObservingKeepsPurchases)
{
	Start();
	Run("store.init(onStore)");
	// Calling init without a listener ends delivery, not recording. The purchase below is stored
	// unfinished and arrives when a listener is set again.
	Run("store.init()");
	EXPECT_TRUE(Run("store.purchase('pro')").empty());
	EXPECT_EQ(Run("store.init(onStore)"), (Lines{"storeTransaction purchased none pro"}));
}

} // namespace

namespace
{

// This test program links no dependency modules: their preloads say so instead of failing quietly.
TEST(EnginePreloadTest, AModuleTheProgramDoesNotLinkIsAClearError)
{
	VyrTest::LinuxHostGame game;
	game.Start();
	lua_State* L = game.runtime->L();
	// pcall turns the failing require into a false and a message. The other result shows that a
	// preload for "re" is registered as a function even though its module is not linked.
	ASSERT_EQ(0, luaL_dostring(L, "local ok, message = pcall(require, 'sqlite3')\n"
								  "return type(package.preload.re), ok, message"));
	EXPECT_STREQ("function", lua_tostring(L, -3));
	EXPECT_FALSE(lua_toboolean(L, -2));
	EXPECT_NE(nullptr, std::strstr(lua_tostring(L, -1), "module 'sqlite3' is not linked into this program"));
}

} // namespace
