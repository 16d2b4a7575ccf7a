// require finds plug-ins linked into the executable and plug-in libraries in the bundle's
// plug-ins folder; both make references, dispatch events to Lua listeners and log.

#include "ClassPlugin.h"
#include "PluginHost.h"

#include <filesystem>
#include <fstream>

namespace VyrTest
{
namespace
{

// Checks both ways a plug-in is found by running Lua chunks in a PluginHost and comparing the
// returned error text and the captured log. SetUp gives the host a real library, so tests can load
// it, copy it under other names or put unreadable files next to it. Tests written with TEST_F
// share the fixture but have no parameter, so they must not call GetParam. The ClassLibrary tests
// make their own host, because some must outlive it to count the remaining plug-in objects.
class PluginLoading : public ::testing::TestWithParam<const char*>
{
protected:
	void SetUp() override
	{
		// The host's constructor has already created this folder. The file name is the module name
		// with its dot as an underscore: testplugin.shared is sought as
		// Orvane_testplugin_shared.so.
		std::filesystem::copy_file(VYR_TEST_SHARED_PLUGIN, host.PluginsFolder() + "/Orvane_testplugin_shared.so");
	}
	PluginHost host;
};

TEST_P(PluginLoading, RequireMakesReferencesDispatchesAndLogs)
{
	std::string name = GetParam();
	// Run answers the empty text on success, so a failed Lua assert shows its message in this
	// comparison. The chunk covers a function listener, a table listener that reads its own field
	// through self, and a Runtime listener that turns 21 into 42.
	EXPECT_EQ("", host.Run("local plugin = require('" + name + "')\n"
															   "assert(plugin.name == '" +
					  name + "', tostring(plugin.name))\n"
							 "assert(plugin.publisherId == 'com.orvane.tests' and plugin.version == 1 and plugin.revision == 2)\n"
							 "local seen\n"
							 "local token = plugin.listen(function(event) seen = event.value; return event.name end)\n"
							 "assert(plugin.fire(token, 7) == 'pluginEvent' and seen == 7)\n"
							 "local listener = { pluginEvent = function(self, event) return self.tag .. event.value end, tag = 'table:' }\n"
							 "assert(plugin.fire(plugin.listen(listener), 'x') == 'table:x')\n"
							 "Runtime:addEventListener('pluginEvent', function(event) return event.value * 2 end)\n"
							 "assert(plugin.fireRuntime(21) == 42)\n"
							 "plugin.warn('100% sure')\n"
							 "assert(package.loaded['" +
					  name + "'] == plugin)\n"));
	// The prefix is the chunk name Run gives, followed by the place of the warn call within the
	// chunk, so adding a statement above that call changes this text. The percent sign survives
	// because the plug-in passes its text as an argument of a "%s" format.
	EXPECT_NE(std::string::npos, host.log.find("WARNING: test:11:100% sure")) << host.log;
}

INSTANTIATE_TEST_SUITE_P(LinkedAndShared, PluginLoading, ::testing::Values("testplugin.linked", "testplugin.shared"));

TEST_F(PluginLoading, SharedPluginStaysUsableAfterItsStateCloses)
{
	// The token's finalizer is the plug-in's code and runs when the state closes.
	EXPECT_EQ("", host.Run("local p = require('testplugin.shared'); keep = p.listen(print)"));
	// Reopening within the same process proves that the library's code can still be used by a
	// second state after the first one has run its finalizers.
	host.Close();
	host.Open();
	EXPECT_EQ("", host.Run("local p = require('testplugin.shared'); local seen\n"
						   "assert(p.fire(p.listen(function(e) seen = e.value end), 3) == nil and seen == 3)"));
}

TEST_F(PluginLoading, MissingModuleNamesBothSearchers)
{
	std::string error = host.Run("require('testplugin.missing')");
	// One line a searcher, as Lua's own searchers write theirs.
	EXPECT_NE(std::string::npos, error.find("module 'testplugin.missing' not found")) << error;
	EXPECT_NE(std::string::npos, error.find("\n\tno module 'testplugin.missing' in the player\n\tno file '"))
		<< error;
	EXPECT_NE(std::string::npos, error.find("Orvane_testplugin_missing.so' (a plug-in with luaopen_testplugin_missing)"))
		<< error;
}

TEST_F(PluginLoading, UnloadableLibraryWarnsAndTheSearchGoesOn)
{
	std::ofstream(host.PluginsFolder() + "/Orvane_testplugin_broken.so") << "not a library";
	std::string error = host.Run("require('testplugin.broken')");
	// The warning goes to the log, while the searcher still answers with its usual text, so
	// require ends in an ordinary not-found error.
	EXPECT_NE(std::string::npos, error.find("luaopen_testplugin_broken")) << error;
	EXPECT_NE(std::string::npos, host.log.find("WARNING: Could not load code in framework (" + host.PluginsFolder() + "/Orvane_testplugin_broken.so)"))
		<< host.log;
}

TEST_F(PluginLoading, LibraryWithoutTheOpenerIsNoModule)
{
	// The copy is a loadable library that exports the opener for testplugin.shared, so the file is
	// found and the symbol is not.
	std::filesystem::copy_file(VYR_TEST_SHARED_PLUGIN, host.PluginsFolder() + "/Orvane_testplugin_other.so");
	std::string error = host.Run("require('testplugin.other')");
	EXPECT_NE(std::string::npos, error.find("\n\tno luaopen_testplugin_other in file '")) << error;
}

TEST_F(PluginLoading, NamesWithSlashesAreNotLookedUpAsFiles)
{
	// Called directly, as the guarded require refuses such names itself.
	std::filesystem::create_directories(host.PluginsFolder() + "/Orvane_sub");
	std::ofstream(host.PluginsFolder() + "/Orvane_sub/x.so") << "not a library";
	// The framework searcher is the last one in package.loaders. Its answers here name no file,
	// although one matching sub/x lies in the folder.
	EXPECT_EQ("", host.Run("local framework = package.loaders[#package.loaders]\n"
						   "assert(framework('sub/x') == '\\n\\tno plug-in with luaopen_sub/x')\n"
						   "assert(framework('') == '\\n\\tno plug-in with luaopen_')"));
	EXPECT_EQ(std::string::npos, host.log.find("Could not load code")) << host.log;
}

TEST_F(PluginLoading, ContextIsTheHostsPointer)
{
	// PluginHost::Open registers the loader with its own address, and plug-ins get that same
	// pointer back.
	EXPECT_EQ(static_cast<void*>(&host), OrvaneLuaGetContext(host.L));
}

TEST(ClassLibrary, AnswersMissingKeysAndLivesUntilTheStateCloses)
{
	{
		PluginHost host;
		EXPECT_EQ("", host.Run("local lib = require('testplugin.class')\n"
							   "assert(lib.name == 'testplugin.class' and lib.version == 3 and lib.publisherId == 'com.orvane')\n"
							   "assert(lib.answer == 42 and lib.question == nil)\n"));
		// Counted while the host is still open; leaving the block closes the state, which must
		// bring the count to zero.
		EXPECT_EQ(1, ClassPlugin::sLiving);
	}
	EXPECT_EQ(0, ClassPlugin::sLiving);
}

TEST(ClassLibrary, RefusedInitializeOpensNothing)
{
	PluginHost host;
	// In Lua, require gives true when a module's loader returns nothing.
	EXPECT_EQ("", host.Run("assert(require('testplugin.refusing') == true)"));
	EXPECT_EQ(0, RefusingPlugin::sLiving);
}

TEST(ClassLibrary, FactoryGivesTheMetadata)
{
	PluginHost host;
	EXPECT_EQ("", host.Run("local lib = require('testplugin.factory')\n"
						   "assert(lib.publisherId == 'com.orvane.factory' and lib.revision == 5)\n"
						   "local n, name, version = lib.count()\n"
						   "assert(n == 1 and name == 'testplugin.factory' and version == 4)\n"
						   "assert(lib.count() == 2)"));
	// The plug-in's userdata is kept in the registry under the module's name.
	lua_getfield(host.L, LUA_REGISTRYINDEX, "testplugin.factory");
	EXPECT_EQ(LUA_TUSERDATA, lua_type(host.L, -1));
	lua_pop(host.L, 1);
}

} // namespace
} // namespace VyrTest
