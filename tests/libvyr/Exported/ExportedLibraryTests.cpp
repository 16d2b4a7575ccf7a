// OrvaneLibrary*: libraries and providers from the embedded classes, calls by signature,
// the event keys and the build string.

#include "ExportedFixture.h"

#include <cstring>

namespace VyrTest
{
namespace
{

using ExportedLibrary = ExportedTest;

// A registered function whose result shows that the call really reached C: 4 gives 8.
int Twice(lua_State* L)
{
	lua_pushinteger(L, 2 * luaL_checkinteger(L, 1));
	return 1;
}

// Returns its first upvalue, which is where a library function finds the context pointer given to
// OrvaneLibraryNew.
int Context(lua_State* L)
{
	lua_pushvalue(L, lua_upvalueindex(1));
	return 1;
}

TEST_F(ExportedLibrary, ConstantTexts)
{
	const std::pair<const char* (*)(), const char*> cases[] = {
		{OrvaneEventNameKey, "name"},
		{OrvaneEventProviderKey, "provider"},
		{OrvaneEventPhaseKey, "phase"},
		{OrvaneEventTypeKey, "type"},
		{OrvaneEventResponseKey, "response"},
		{OrvaneEventIsErrorKey, "isError"},
		{OrvaneEventErrorCodeKey, "errorCode"},
		{OrvaneEventDataKey, "data"},
		{OrvaneEventAdsRequestName, "adsRequest"},
		{OrvaneEventGameNetworkName, "gameNetwork"},
		{OrvaneEventPopupName, "popup"},
		{OrvaneLibraryClassName, "OrvaneLibrary"},
		{OrvaneVersionBuildString, "2025.3718"},
	};
	// Each function is called through its pointer and compared by content, so the address of the
	// returned text does not matter.
	for (const auto& [function, text] : cases)
	{
		EXPECT_STREQ(text, function());
	}
}

TEST_F(ExportedLibrary, NewMakesALibraryInstance)
{
	// Only the address of this variable matters; its value is never read.
	int context = 0;
	const luaL_Reg functions[] = {{"twice", Twice}, {"context", Context}, {nullptr, nullptr}};
	ASSERT_EQ(1, OrvaneLibraryNew(L, "mine", "com.example", 2, 5, functions, &context));
	lua_setglobal(L, "mine");
	EXPECT_EQ(0, lua_gettop(L));
	EXPECT_EQ("", Run("assert(mine.name == 'mine' and mine.publisherId == 'com.example')\n"
					  "assert(mine.version == 2 and mine.revision == 5 and mine.twice(4) == 8)\n"
					  "assert(mine:instanceOf(require('OrvaneLibrary')))"));
	// The context is fetched through the C API, not in the chunk above, because the pointer has to
	// be compared with &context.
	lua_getglobal(L, "mine");
	lua_getfield(L, -1, "context");
	ASSERT_EQ(0, lua_pcall(L, 0, 1, 0));
	EXPECT_EQ(&context, lua_touserdata(L, -1));
	lua_settop(L, 0);
}

// A missing name is logged as an error but still leaves one table and answers 1, so a caller that
// returns the count stays balanced. Only a null state answers 0.
TEST_F(ExportedLibrary, NewWithoutANameStillAnswersTheTable)
{
	EXPECT_EQ(1, OrvaneLibraryNew(L, nullptr, "p", 1, 1, nullptr, nullptr));
	EXPECT_EQ(1, lua_gettop(L));
	EXPECT_TRUE(lua_istable(L, -1));
	EXPECT_TRUE(Logged("ERROR: OrvaneLibraryNew must have a 'name' parameter.")) << log;
	EXPECT_EQ(0, OrvaneLibraryNew(nullptr, "n", "p", 1, 1, nullptr, nullptr));
}

// A factory that keeps to the stack protocol but whose table is not a library instance, so it must
// be refused.
int PushPlainTable(lua_State* L)
{
	lua_newtable(L);
	return 1;
}

// The factory that is accepted. It passes no functions, so twice can only come from the list given
// to OrvaneLibraryNewWithFactory.
int PushLibrary(lua_State* L)
{
	return OrvaneLibraryNew(L, "made", "p", 1, 1, nullptr, nullptr);
}

int PushNothing(lua_State*)
{
	return 0;
}

TEST_F(ExportedLibrary, NewWithFactoryAcceptsOnlyLibraries)
{
	// The 9 marks the caller's part of the stack. Three refused factories must leave the height at
	// 1, and the accepted one raises it to 2.
	lua_pushinteger(L, 9);
	EXPECT_EQ(0, OrvaneLibraryNewWithFactory(L, PushPlainTable, nullptr, nullptr));
	EXPECT_EQ(0, OrvaneLibraryNewWithFactory(L, PushNothing, nullptr, nullptr));
	EXPECT_EQ(0, OrvaneLibraryNewWithFactory(L, nullptr, nullptr, nullptr));
	EXPECT_EQ(1, lua_gettop(L));
	const luaL_Reg functions[] = {{"twice", Twice}, {nullptr, nullptr}};
	ASSERT_EQ(1, OrvaneLibraryNewWithFactory(L, PushLibrary, functions, nullptr));
	EXPECT_EQ(2, lua_gettop(L));
	lua_setglobal(L, "made");
	EXPECT_EQ("", Run("assert(made.name == 'made' and made.twice(2) == 4)"));
}

// Called like an __index function, with the table at index 1 and the missing key at index 2.
int MissingKey(lua_State* L)
{
	lua_pushfstring(L, "extended %s", lua_tostring(L, 2));
	return 1;
}

// OrvaneLibrarySetExtension pops the value on top whether or not it can use it. An integer is
// discarded, a function answers keys the library lacks while name keeps its own value, and a plain
// table that is not a library gets no extension.
TEST_F(ExportedLibrary, SetExtensionAnswersMissingKeys)
{
	OrvaneLibraryNew(L, "ext", "p", 1, 1, nullptr, nullptr);
	lua_pushinteger(L, 1);
	OrvaneLibrarySetExtension(L, -2);
	EXPECT_EQ(1, lua_gettop(L));
	lua_pushcfunction(L, MissingKey);
	OrvaneLibrarySetExtension(L, -2);
	EXPECT_EQ(1, lua_gettop(L));
	lua_setglobal(L, "ext");
	EXPECT_EQ("", Run("assert(ext.anything == 'extended anything' and ext.name == 'ext')"));
	lua_newtable(L);
	lua_pushcfunction(L, MissingKey);
	OrvaneLibrarySetExtension(L, -2);
	EXPECT_EQ(1, lua_gettop(L));
	lua_getfield(L, -1, "anything");
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_settop(L, 0);
}

TEST_F(ExportedLibrary, Providers)
{
	// The definition has to come first: it makes the module OrvaneProvider.lib, which
	// OrvaneLibraryProviderNew builds on. The library "none" has no such module, so its provider
	// fails with a logged error and the stack stays at height 1.
	OrvaneLibraryProviderDefine(L, "lib");
	ASSERT_EQ(1, OrvaneLibraryProviderNew(L, "lib", "fast", "com.example"));
	lua_setglobal(L, "provider");
	EXPECT_EQ("", Run("assert(provider.name == 'fast' and provider.publisherId == 'com.example')\n"
					  "assert(provider:instanceOf(require('OrvaneProvider.lib')))\n"
					  "assert(require('OrvaneProvider.lib').name == 'OrvaneProvider.lib')"));
	lua_pushinteger(L, 3);
	EXPECT_EQ(0, OrvaneLibraryProviderNew(L, "none", "fast", "com.example"));
	EXPECT_EQ(1, lua_gettop(L));
	EXPECT_TRUE(Logged("ERROR: Could not create a new provider {name=fast, publisherId=com.example} for library (none). "
					   "The base provider module does not exist."))
		<< log;
	EXPECT_EQ(0, OrvaneLibraryProviderNew(L, "lib", nullptr, "com.example"));
}

// With usesProviders set, a key missing from the library is looked up in the module
// OrvaneProvider.withprovider, even while no current provider is set. Creation raises an error if
// that module cannot be loaded or the name is not a string. The plain flag in find keeps the
// parentheses of the message from being read as a pattern.
TEST_F(ExportedLibrary, LibraryUsingProvidersResolvesMissingKeysOnIt)
{
	EXPECT_EQ("", Run("package.preload['OrvaneProvider.withprovider'] = function() return { answer = 42 } end\n"
					  "local Library = require('OrvaneLibrary')\n"
					  "local lib = Library:new({ name = 'withprovider', publisherId = 'p', usesProviders = true })\n"
					  "assert(lib.answer == 42 and lib:getCurrentProvider() == nil)\n"
					  "local ok, message = pcall(Library.new, Library, { name = 'noprovider', publisherId = 'p', usesProviders = true })\n"
					  "assert(not ok and message:find('Could not load provider (nil)', 1, true), message)\n"
					  "assert(not pcall(Library.new, Library, { name = 3 }))"));
}

// A failed lookup pushes nil, so a caller can pop one value without checking. Four calls give
// height 4, with the 3 at the bottom and three nils above it.
TEST_F(ExportedLibrary, PushPropertyPushesExactlyOneValue)
{
	ASSERT_EQ("", Run("package.preload.things = function() return { size = 3 } end"));
	OrvaneLibraryPushProperty(L, "things", "size");
	EXPECT_EQ(3, lua_tointeger(L, -1));
	OrvaneLibraryPushProperty(L, "nothing", "size");
	OrvaneLibraryPushProperty(L, nullptr, "size");
	OrvaneLibraryPushProperty(L, "things", nullptr);
	EXPECT_EQ(4, lua_gettop(L));
	for (int i = 2; i <= 4; ++i)
	{
		EXPECT_TRUE(lua_isnil(L, i));
	}
	lua_settop(L, 0);
}

// Letters before the > describe the arguments and those after it the results. The answer is the
// number of results asked for: join returns two values, but "sd>b" keeps one.
TEST_F(ExportedLibrary, CallFunctionAndMethodBySignature)
{
	ASSERT_EQ("", Run("package.preload.calls = function() return {\n"
					  "  join = function(s, d) return s .. ':' .. d, math.type == nil end,\n"
					  "  args = function(...) return select('#', ...), ... end,\n"
					  "  method = function(self, x) return self.tag .. x end, tag = 'T' } end"));
	ASSERT_EQ(1, OrvaneLibraryCallFunction(L, "calls", "join", "sd>b", "x", 3));
	EXPECT_STREQ("x:3", lua_tostring(L, -1));
	lua_settop(L, 0);

	lua_pushstring(L, "copied");
	// The function returns four values, the count 3 and its three arguments, and Lua fills the
	// remaining two of the six with nil. Index 2 is the first result because "copied" stays below.
	ASSERT_EQ(6, OrvaneLibraryCallFunction(L, "calls", "args", "bfl>nnnnnn", 1, 2.5, nullptr));
	EXPECT_EQ(3, lua_tointeger(L, 2));
	lua_settop(L, 1);
	// The p argument is a stack index whose value is copied into the call; -1 means the top as it
	// was before the call, which is "copied".
	ASSERT_EQ(2, OrvaneLibraryCallFunction(L, "calls", "args", "p>nn", -1));
	EXPECT_STREQ("copied", lua_tostring(L, -1));
	lua_settop(L, 0);

	// The method receives its table as self ahead of the listed arguments, so tag T and "!" join
	// to "T!".
	ASSERT_EQ(1, OrvaneLibraryCallMethod(L, "calls", "method", "s>s", "!"));
	EXPECT_STREQ("T!", lua_tostring(L, -1));
	lua_settop(L, 0);
}

TEST_F(ExportedLibrary, CallFailuresAnswerZeroAndLeaveTheStack)
{
	ASSERT_EQ("", Run("package.preload.calls = function() return { fails = function() error('no') end, n = 1 } end"));
	// This value must be the only one left after each failing row. The 99 passed below is an index
	// far outside the stack, which is why "p" is reported as an invalid signature.
	lua_pushinteger(L, 1);
	const struct
	{
		const char* library;
		const char* name;
		const char* signature;
		bool method;
		const char* logged;
	} cases[] = {
		{"calls", "missing", "", true, "No method with that name exists in table at top of stack."},
		{"calls", "n", ">b", false, "Function expected at top of stack."},
		{"calls", "fails", ">b", false, "no"},
		{"calls", "fails", "x", false, "invalid call signature 'x'"},
		{"calls", "fails", "p", false, "invalid call signature 'p'"},
		{"absent", "f", "", false, "module 'absent' not found"},
	};
	for (const auto& c : cases)
	{
		// Cleared for each row, so that a message from an earlier failure cannot satisfy the
		// check.
		log.clear();
		int n = c.method ? OrvaneLibraryCallMethod(L, c.library, c.name, c.signature, 99)
						 : OrvaneLibraryCallFunction(L, c.library, c.name, c.signature, 99);
		EXPECT_EQ(0, n) << c.name;
		EXPECT_EQ(1, lua_gettop(L)) << c.name;
		EXPECT_TRUE(Logged(c.logged)) << c.name << ": " << log;
	}
	EXPECT_EQ(0, OrvaneLibraryCallFunction(L, nullptr, "f", ""));
	EXPECT_EQ(0, OrvaneLibraryCallMethod(L, "calls", nullptr, ""));
}

// The fixture has already initialised this state, so this is a second call on it. The log is not
// cleared in between, so the check for "Unbalanced" covers both calls.
TEST_F(ExportedLibrary, InitializeKeepsTheStackBalanced)
{
	lua_pushinteger(L, 1);
	EXPECT_EQ(0, OrvaneLibraryInitialize(L));
	EXPECT_EQ(1, lua_gettop(L));
	EXPECT_FALSE(Logged("Unbalanced")) << log;
	EXPECT_EQ(0, OrvaneLibraryInitialize(nullptr));
}

TEST_F(ExportedLibrary, LogWritesOneLine)
{
	OrvaneLog("%s=%d", "x", 1);
	EXPECT_TRUE(Logged("x=1")) << log;
	// A null format is answered with 0 instead of being formatted.
	EXPECT_EQ(0, OrvaneLog(nullptr));
}

} // namespace
} // namespace VyrTest
