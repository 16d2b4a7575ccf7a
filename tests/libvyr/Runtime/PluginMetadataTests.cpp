// The plug-in metadata that the host reads from build.settings into the runtime's state.

#include "GameFixture.h"

#include <optional>
#include <set>

using VyrTest::Game;

namespace
{

// One metadata entry in text form. An absent field is stored as the text "nil", so that it differs
// from an empty string.
struct Entry
{
	std::string pluginName;
	std::string publisherId;
	std::string json;
};

// Reads a field of the table on top of the stack and leaves the stack as it was. The type is
// compared exactly, as lua_isstring would also accept numbers: a number gives "?", so an expected
// "42" proves that the runtime stored a string.
std::string StringField(lua_State* L, const char* name)
{
	lua_getfield(L, -1, name);
	std::string text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : lua_isnil(L, -1) ? "nil"
																							   : "?";
	lua_pop(L, 1);
	return text;
}

// The pushed array's elements, or nothing when nil was pushed.
std::optional<std::vector<Entry>> Metadata(Game& game)
{
	lua_State* L = game.L();
	// Pushes one value, either the array or nil, and both ways out of this function pop it again.
	game.runtime->PushPluginMetadata(L);
	if (lua_isnil(L, -1))
	{
		lua_pop(L, 1);
		return std::nullopt;
	}
	std::vector<Entry> entries;
	for (int i = 1; i <= int(lua_objlen(L, -1)); ++i)
	{
		lua_rawgeti(L, -1, i);
		// Checked for every entry: a plug-in that this platform does not support is left out of
		// the array, not listed with false.
		lua_getfield(L, -1, "isSupportedOnThisPlatform");
		EXPECT_EQ(LUA_TBOOLEAN, lua_type(L, -1));
		EXPECT_TRUE(lua_toboolean(L, -1));
		lua_pop(L, 1);
		// StringField expects the entry on top of the stack and puts the stack back, so the three
		// calls can follow one another.
		entries.push_back({StringField(L, "pluginName"), StringField(L, "publisherId"), StringField(L, "json")});
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return entries;
}

} // namespace

TEST(PluginMetadata, EntriesOfBuildSettingsBecomeTheMetadataArray)
{
	// A null logged text means that no line with "ERROR" may appear. The publisher id 42 becomes
	// the string "42" in the entry but stays a number in the JSON, and an empty table is written
	// as "[]". supportedPlatforms filters only when it is a table: { ['not-used'] = true } keeps
	// the entry, while the value 'yes' or a table with just iphone drops it without a message.
	const struct
	{
		const char* settings;
		std::vector<Entry> entries;
		const char* logged;
	} cases[] = {
		{"settings = { plugins = { ['plugin.one'] = { publisherId = 'com.example' } } }",
			{{"plugin.one", "com.example", R"({"publisherId":"com.example"})"}}, nullptr},
		{"settings = { plugins = { ['plugin.number'] = { publisherId = 42 } } }",
			{{"plugin.number", "42", R"({"publisherId":42})"}}, nullptr},
		{"settings = { plugins = { ['plugin.bare'] = {} } }", {{"plugin.bare", "nil", "[]"}}, nullptr},
		{"settings = { plugins = { { publisherId = 'x' }, ['plugin.two'] = { publisherId = 'y' } } }",
			{{"plugin.two", "y", R"({"publisherId":"y"})"}}, "ERROR: Skipping invalid plugin entry in build.settings file"},
		{"settings = { plugins = { ['plugin.bad'] = 'com.example' } }", {},
			"ERROR: Plugin entry 'plugin.bad' must be a table in build.settings file"},
		{"settings = { plugins = { ['plugin.ios'] = { supportedPlatforms = { iphone = true } } } }", {}, nullptr},
		{"settings = { plugins = { ['plugin.off'] = { supportedPlatforms = { ['not-used'] = 'yes' } } } }", {},
			nullptr},
		{"settings = { plugins = { ['plugin.here'] = { supportedPlatforms = { ['not-used'] = true } } } }",
			{{"plugin.here", "nil", R"({"supportedPlatforms":{"not-used":true}})"}}, nullptr},
		{"settings = { plugins = { ['plugin.text'] = { supportedPlatforms = 'iphone' } } }",
			{{"plugin.text", "nil", R"({"supportedPlatforms":"iphone"})"}}, nullptr},
		// What JSON cannot hold is written as the json library's error text, not raised.
		{"local loop = {}; loop.self = loop; settings = { plugins = { ['plugin.loop'] = loop } }",
			{{"plugin.loop", "nil", R"({"self":"<reference cycle>"})"}}, nullptr},
		// The file runs in the state that encodes its entries and can take the encoder away.
		{"jsonEncode = nil; settings = { plugins = { ['plugin.one'] = {} } }", {},
			"ERROR: Plugin entry 'plugin.one' could not be encoded as JSON in build.settings file"},
	};
	for (const auto& c : cases)
	{
		Game game({{"build.settings", c.settings}});
		// The metadata is read without Load, so it does not depend on the application having been
		// loaded.
		game.runtime->InitializePluginMetadata("build.settings");
		std::optional<std::vector<Entry>> entries = Metadata(game);
		// If all entries were rejected there is still an array, an empty one; nil is kept for a
		// file that gave no plug-in table.
		ASSERT_TRUE(entries.has_value()) << c.settings;
		ASSERT_EQ(c.entries.size(), entries->size()) << c.settings;
		for (size_t i = 0; i < c.entries.size(); ++i)
		{
			EXPECT_EQ(c.entries[i].pluginName, (*entries)[i].pluginName) << c.settings;
			EXPECT_EQ(c.entries[i].publisherId, (*entries)[i].publisherId) << c.settings;
			EXPECT_EQ(c.entries[i].json, (*entries)[i].json) << c.settings;
		}
		EXPECT_EQ(!c.entries.empty(), game.runtime->HasPlugins()) << c.settings;
		// A bool picks the expected count: one line with the given text, or none with "ERROR" in
		// it.
		EXPECT_EQ(c.logged ? 1 : 0, game.CountLogLines(c.logged ? c.logged : "ERROR")) << c.settings;
		EXPECT_STREQ("build.settings", game.runtime->GetPluginSource());
	}
}

// A file that never ends stops with an error, and a table held many times over (64^8
// paths) is not written out once per path: start-up goes on without that entry.
TEST(PluginMetadata, ALoopingFileOrAnEntryOfSharedTablesEndsWithinItsBudget)
{
	{
		Game game({{"build.settings", "while true do end"}});
		game.runtime->InitializePluginMetadata("build.settings");
		// The file is cut off before it sets anything, so the runtime reports the error and has no
		// plug-ins.
		EXPECT_EQ(1, game.CountLogLines("ERROR: build.settings ran too long"));
		EXPECT_FALSE(game.runtime->HasPlugins());
	}
	// Each of the 8 rounds wraps the last table in a new one that holds it 64 times. That needs
	// little memory, but a full JSON text would grow by a factor of 64 per round.
	Game game({{"build.settings",
		"local a = {} for i = 1, 64 do a[i] = {} end for d = 1, 8 do local b = {} for i = 1, 64 do b[i] = a end a = b end"
		" settings = { plugins = { ['plugin.wide'] = { publisherId = 'p', data = a }, ['plugin.one'] = { publisherId = 'q' } } }"}});
	game.runtime->InitializePluginMetadata("build.settings");
	EXPECT_EQ(1, game.CountLogLines("its JSON encoding ran too long"));
	std::optional<std::vector<Entry>> entries = Metadata(game);
	ASSERT_TRUE(entries.has_value());
	// Only the oversized entry is lost. Lua may visit the two keys in either order, so this also
	// holds when the wide one comes first.
	ASSERT_EQ(1u, entries->size());
	EXPECT_EQ("plugin.one", (*entries)[0].pluginName);
}

TEST(PluginMetadata, EveryTakenEntryIsCounted)
{
	// Of the four entries a and b are taken, c is no table, and d names just another platform. The
	// array must close up to 2 entries without gaps.
	Game game({{"build.settings",
		"settings = { plugins = { a = { publisherId = 'p' }, b = { publisherId = 'q' }, c = 'bad',"
		" d = { supportedPlatforms = { android = true } } } }"}});
	game.runtime->InitializePluginMetadata("build.settings");
	std::optional<std::vector<Entry>> entries = Metadata(game);
	ASSERT_TRUE(entries.has_value());
	ASSERT_EQ(2u, entries->size());
	// Compared as a set, because Lua does not define the order in which it visits the string keys.
	std::set<std::string> names{(*entries)[0].pluginName, (*entries)[1].pluginName};
	EXPECT_EQ((std::set<std::string>{"a", "b"}), names);
	EXPECT_TRUE(game.runtime->HasPlugins());
}

TEST(PluginMetadata, AFileThatDoesNotLoadOrHoldsNoPluginTableLeavesNoMetadata)
{
	// In turn: a syntax error, an error while running, settings that are no table, settings
	// without plugins, plugins that are no table, and a table whose __index raises. Each must give
	// nil, not an empty array.
	const char* const cases[] = {
		"settings = { plugins = {",
		"error('build.settings fails on purpose')",
		"settings = 'plugins'",
		"settings = { orientation = { default = 'portrait' } }",
		"settings = { plugins = 'plugin.one' }",
		// A settings table whose lookups raise: it is read raw, so nothing is raised.
		"settings = setmetatable({}, { __index = function() error('no lookups') end })",
	};
	for (const char* settings : cases)
	{
		Game game({{"build.settings", settings}});
		game.runtime->InitializePluginMetadata("build.settings");
		EXPECT_FALSE(Metadata(game).has_value()) << settings;
		EXPECT_FALSE(game.runtime->HasPlugins()) << settings;
	}
	// A missing file is treated like one without plug-ins.
	Game noFile({});
	noFile.runtime->InitializePluginMetadata("build.settings");
	EXPECT_FALSE(Metadata(noFile).has_value());
}

TEST(PluginMetadata, LoadingDoesNotReadBuildSettings)
{
	Game game({{"build.settings", "settings = { plugins = { ['plugin.one'] = { publisherId = 'com.example' } } }"},
		{"main.lua", ""}});
	// Loading alone leaves the metadata unset even though the file exists; the host has to ask for
	// it, and may do so after loading as well.
	ASSERT_EQ(0, game.Load());
	EXPECT_FALSE(Metadata(game).has_value());
	EXPECT_FALSE(game.runtime->HasPlugins());
	game.runtime->InitializePluginMetadata("build.settings");
	std::optional<std::vector<Entry>> entries = Metadata(game);
	ASSERT_TRUE(entries.has_value());
	ASSERT_EQ(1u, entries->size());
	EXPECT_EQ("plugin.one", (*entries)[0].pluginName);
}
