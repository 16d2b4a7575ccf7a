// The built-in libraries "ads", "analytics" and "gameNetwork": their default providers
// only warn; init selects a provider and refuses a second init for the same one.

#include "PluginHost.h"

namespace VyrTest
{
namespace
{

struct StubCase
{
	const char* library;
	const char* call;
};

// GoogleTest builds a new fixture for every case, so each one has a host of its own and its log
// cannot hold a warning from another call.
class ProviderStubs : public ::testing::TestWithParam<StubCase>
{
protected:
	PluginHost host;
};

TEST_P(ProviderStubs, EveryProviderFunctionWarns)
{
	const StubCase& c = GetParam();
	std::string library = c.library;
	// The script must finish with an empty answer from Run, so a failing Lua assert fails the
	// test. select('#', ...) counts the results, which tells a function that returns nothing from
	// one that returns nil.
	EXPECT_EQ("", host.Run("local lib = require('" + library + "')\n"
															   "assert(lib.name == '" +
					  library + "' and lib:instanceOf(require('OrvaneLibrary')))\n"
								"assert(select('#', lib." +
					  c.call + "()) == 0)"));
	EXPECT_NE(std::string::npos, host.log.find("WARNING: The '" + library + "' library is not available on this platform."))
		<< host.log;
}

// Each pair becomes a test of its own, so one function that fails does not hide the others.
INSTANTIATE_TEST_SUITE_P(Calls, ProviderStubs,
	::testing::Values(StubCase{"ads", "show"}, StubCase{"ads", "hide"}, StubCase{"ads", "height"},
		StubCase{"ads", "load"}, StubCase{"ads", "isLoaded"}, StubCase{"analytics", "logEvent"},
		StubCase{"gameNetwork", "request"}, StubCase{"gameNetwork", "show"}));

TEST(BuiltinLibraries, StubProviderFields)
{
	PluginHost host;
	// gameNetwork has no isStub field even though its functions warn like the others, so a script
	// cannot use that field to recognise its default provider.
	EXPECT_EQ("", host.Run("local ads = require('ads')\n"
						   "assert(ads.isStub == true and ads.testAppId == 'No_TestAppId_Exists')\n"
						   "assert(require('analytics').isStub == true)\n"
						   "assert(require('gameNetwork').isStub == nil)"));
}

TEST(BuiltinLibraries, InitWithAProviderThatCannotLoadAnswersFalse)
{
	PluginHost host;
	// The alert raises an error, so this also proves the order in init: the provider is loaded
	// first, and when that fails nothing is said about the missing app id.
	EXPECT_EQ("", host.Run("native = { showAlert = function() error('no alert expected') end }\n"
						   "assert(require('ads').init('x') == false)\n"
						   "assert(require('analytics').init('key') == false)\n"
						   "assert(require('gameNetwork').init() == false)"));
	EXPECT_NE(std::string::npos, host.log.find("ERROR: Could not find provider (OrvaneProvider.ads.x) for library (ads)."))
		<< host.log;
	// init('key') does not take its single argument as the provider's name, and gameNetwork.init()
	// has none at all; both fall back to a default provider, whose module name the log shows.
	EXPECT_NE(std::string::npos, host.log.find("(OrvaneProvider.analytics.flurry)")) << host.log;
	EXPECT_NE(std::string::npos, host.log.find("(OrvaneProvider.gameNetwork.orvane)")) << host.log;
}

TEST(BuiltinLibraries, InitTwiceWithALoadableProviderWarns)
{
	PluginHost host;
	// package.preload lets require find the provider without a file. Without an id, init passes on
	// the provider's testAppId, so the call is recorded as 'test=T', and the alert names the same
	// id. Afterwards ads.show is the provider's own function. A second init for 'test' answers
	// false even with a new id, and the provider is not called again, so #calls stays 1.
	EXPECT_EQ("", host.Run("local calls = {}\n"
						   "package.preload['OrvaneProvider.ads.test'] = function()\n"
						   "  return { testAppId = 'T', init = function(name, id) calls[#calls + 1] = name .. '=' .. id; return true end,\n"
						   "           show = function() return 'shown' end }\n"
						   "end\n"
						   "local alerts = {}\n"
						   "native = { showAlert = function(title, text, buttons) alerts[#alerts + 1] = title .. '|' .. text .. '|' .. buttons[1] end }\n"
						   "local ads = require('ads')\n"
						   "assert(ads.init('test') == true)\n"
						   "assert(calls[1] == 'test=T', calls[1])\n"
						   "assert(alerts[1] == \"Warning|No app id was supplied to ads.init(). Using test app id (T) instead for ad network 'test'|OK\", alerts[1])\n"
						   "assert(ads.show() == 'shown' and ads:getCurrentProvider() == 'test')\n"
						   "assert(ads.init('test', 'id') == false and #calls == 1)"));
	EXPECT_NE(std::string::npos, host.log.find("WARNING: ads.init() was already called for test.")) << host.log;
}

TEST(BuiltinLibraries, TheTestAppIdWarningUsesTheNativeAlertOnlyOnceItExists)
{
	for (const char* library : {"ads", "analytics"})
	{
		SCOPED_TRACE(library);
		// Every round needs a new host, because the script sets the global native, which has to be
		// missing when the next library starts.
		PluginHost host;
		const std::string name = library;
		// The first init runs while native is nil and must still succeed. The second uses 'q',
		// which shares the loader of 'p' but counts as another provider, so it is not refused as a
		// repeat. Finding exactly one alert shows that the first warning was not kept back and
		// shown later. In the Lua pattern %(%) stands for plain brackets.
		EXPECT_EQ("", host.Run("package.preload['OrvaneProvider." + name + ".p'] = function()\n"
																		   "  return { testAppId = 'T', init = function() return true end }\n"
																		   "end\n"
																		   "local lib = require('" +
						  name + "')\n"
								 "assert(native == nil)\n"
								 "assert(lib.init('p', nil) == true)\n"
								 "local alerts = {}\n"
								 "native = { showAlert = function(title, text) alerts[#alerts + 1] = title .. '|' .. text end }\n"
								 "package.preload['OrvaneProvider." +
						  name + ".q'] = package.preload['OrvaneProvider." + name + ".p']\n"
																					"assert(lib.init('q', nil) == true)\n"
																					"assert(#alerts == 1 and alerts[1]:find('^Warning|No app id was supplied to " +
						  name + ".init%(%)'), alerts[1])"));
		EXPECT_NE(std::string::npos, host.log.find("WARNING: No app id was supplied to " + name + ".init(). Using test app id (T)"))
			<< host.log;
	}
}

// ads hands its own listener argument to the provider; analytics the global "listener".
TEST(BuiltinLibraries, InitHandsTheListenerToTheProviderAndRefusesASecondInitOfEachLibrary)
{
	PluginHost host;
	// init passes the provider's own result on, hence 'ok' and not true. The global listener is
	// set before both calls, so 'own' in got.ads shows that the argument wins for ads, while
	// analytics, called without one, hands over 'global'. The last line repeats both calls and
	// gets false from each.
	EXPECT_EQ("", host.Run("local got = {}\n"
						   "for _, name in ipairs({ 'ads', 'analytics' }) do\n"
						   "  package.preload['OrvaneProvider.' .. name .. '.p'] = function()\n"
						   "    return { init = function(provider, id, listener) got[name] = provider .. '|' .. id .. '|' .. tostring(listener); return 'ok' end }\n"
						   "  end\n"
						   "end\n"
						   "listener = 'global'\n"
						   "assert(require('ads').init('p', 'A', 'own') == 'ok')\n"
						   "assert(require('analytics').init('p', 'B') == 'ok')\n"
						   "assert(got.ads == 'p|A|own', got.ads)\n"
						   "assert(got.analytics == 'p|B|global', got.analytics)\n"
						   "assert(require('ads').init('p', 'A') == false and require('analytics').init('p', 'B') == false)"));
	EXPECT_NE(std::string::npos, host.log.find("WARNING: ads.init() was already called for p.")) << host.log;
	EXPECT_NE(std::string::npos, host.log.find("WARNING: analytics.init() was already called for p.")) << host.log;
}

TEST(BuiltinLibraries, InitWithAnEmptyAppIdRefuses)
{
	PluginHost host;
	// The provider raises an error if it is reached, so the empty id has to be refused before its
	// init is called. An empty id is not treated like a missing one, which is replaced by the
	// provider's testAppId where it has one.
	EXPECT_EQ("", host.Run("package.preload['OrvaneProvider.analytics.svc'] = function()\n"
						   "  return { init = function() error('not to be called') end }\n"
						   "end\n"
						   "assert(require('analytics').init('svc', '') == false)"));
	EXPECT_NE(std::string::npos, host.log.find("WARNING: An invalid app ID was given to the analytics.init() function."))
		<< host.log;
}

} // namespace
} // namespace VyrTest
