// Lua values to native values and back: tables become dictionaries, booleans stay apart from
// numbers, file tables become their file's bytes, and a table that contains itself is refused.
#include "linux/Native/Vyr_LuaNativeValue.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "Lua/Vyr_LuaContext.h"
#include "Runtime/Vyr_LuaLibSystem.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using Vyr::LuaNativeValue;
using Vyr::NativeValue;

// Converts values between a real Lua state and the native value type, in both directions. SetUp
// makes a temporary folder, names it as the resource directory and creates a context with the
// libraries the scripts need. Each test runs a chunk with Evaluate, which leaves its results on
// the Lua stack, then converts them by stack index or pushes native values and lets Lua look at
// them. Several tests also check the stack height, since a conversion must leave it as it was.
class LuaNativeValueTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A writable array, because mkdtemp replaces the X characters in place.
		char pathTemplate[] = "/tmp/vyr-native-test-XXXXXX";
		ASSERT_NE(mkdtemp(pathTemplate), nullptr);
		fRoot = pathTemplate;
		fPlatform.SetResourceDirectory(fRoot.c_str());
		fContext = Vyr::LuaContext::New(fPlatform.GetAllocator(), fPlatform, nullptr, nullptr);
		ASSERT_NE(nullptr, fContext);
		luaL_openlibs(L());
		Vyr::LuaLibSystem::Initialize(L());
	}
	void TearDown() override
	{
		// The context was built with fPlatform, so it goes first; the members are destroyed only
		// after TearDown.
		Vyr::LuaContext::Delete(fContext);
		std::filesystem::remove_all(fRoot);
	}

	lua_State* L() const { return fContext->L(); }
	// A failed ASSERT here leaves only this helper, so the calling test runs on with the error
	// message on the stack.
	void Evaluate(const char* chunk) { ASSERT_EQ(0, luaL_dostring(L(), chunk)) << lua_tostring(L(), -1); }

	std::string fRoot;
	Vyr::LinuxPlatform fPlatform;
	Vyr::LuaContext* fContext = nullptr;
};

TEST_F(LuaNativeValueTest, TablesBecomeDictionariesWithTypedKeysAndValues)
{
	Evaluate("return { a = 1, b = true, c = 'text', d = { 'x', 'y' }, e = print, [true] = 'yes' }");
	const NativeValue dictionary = LuaNativeValue::ToDictionary(L(), lua_gettop(L()));
	ASSERT_EQ(NativeValue::kDictionary, dictionary.GetKind());
	// Six entries are written and five remain. The key true is kept as a key of its own type.
	EXPECT_EQ(5u, dictionary.GetDictionary().size()) << "the function is left out";
	EXPECT_EQ(NativeValue::kNumber, dictionary.Find("a")->GetKind());
	EXPECT_EQ(1.0, dictionary.Find("a")->GetNumber());
	EXPECT_EQ(NativeValue::kBoolean, dictionary.Find("b")->GetKind());
	EXPECT_EQ("text", dictionary.Find("c")->GetText());
	const NativeValue* list = dictionary.Find("d");
	ASSERT_EQ(NativeValue::kDictionary, list->GetKind()) << "tables never become arrays";
	ASSERT_EQ(2u, list->GetDictionary().size());
	// The list's keys are the Lua indices 1 and 2, kept as numbers.
	EXPECT_EQ(NativeValue::kNumber, list->GetDictionary()[0].first.GetKind());
	EXPECT_TRUE(LuaNativeValue::ToDictionary(L(), -1).IsNull()) << "a relative index is refused";
	lua_settop(L(), 0);
}

TEST_F(LuaNativeValueTest, ATableThatContainsItselfIsRefused)
{
	// The loop is closed twice, directly through me and one level down through inner.back. Only
	// those two links are dropped; name and inner survive.
	Evaluate("local t = { name = 'loop', inner = {} }; t.inner.back = t; t.me = t; return t");
	const NativeValue dictionary = LuaNativeValue::ToDictionary(L(), 1);
	ASSERT_EQ(NativeValue::kDictionary, dictionary.GetKind());
	EXPECT_EQ("loop", dictionary.Find("name")->GetText());
	EXPECT_EQ(nullptr, dictionary.Find("me"));
	ASSERT_NE(nullptr, dictionary.Find("inner"));
	EXPECT_EQ(nullptr, dictionary.Find("inner")->Find("back"));
	EXPECT_EQ(1, lua_gettop(L()));

	// Deep but not circular, so it must not be refused. The thousand levels must also fit the
	// stack limits.
	Evaluate("local t = {}; local deep = t; for i = 1, 1000 do deep.next = {}; deep = deep.next end; return t");
	EXPECT_EQ(NativeValue::kDictionary, LuaNativeValue::ToValue(L(), -1).GetKind());
	lua_settop(L(), 0);
}

TEST_F(LuaNativeValueTest, PushingKeepsBooleansApartAndSkipsWhatCannotBePushed)
{
	const NativeValue dictionary = NativeValue::MakeDictionary({
		{NativeValue::String("n"), NativeValue::Number(1)},
		{NativeValue::String("t"), NativeValue::Boolean(true)},
		{NativeValue::Number(3), NativeValue::String("numbered keys have no field name")},
		{NativeValue::String("data"), NativeValue::Bytes("bytes", false)},
	});
	// The result is 1 even though entries were skipped. The key 3 and the bytes both read back as
	// nil below.
	ASSERT_EQ(1, LuaNativeValue::PushTable(L(), dictionary));
	lua_setglobal(L(), "pushed");
	Evaluate("return type(pushed.n) .. ' ' .. pushed.n .. ' ' .. type(pushed.t) .. ' ' .. tostring(pushed[3]) .. ' '"
			 " .. tostring(pushed.data)");
	EXPECT_STREQ("number 1 boolean nil nil", lua_tostring(L(), -1));

	const NativeValue array = NativeValue::MakeArray(
		{NativeValue::String("a"), NativeValue::Bytes("image", true), NativeValue::String("c")});
	// False tells that an item could not be pushed, yet the table is still left on the stack for
	// lua_setglobal. The item leaves a hole, so "c" stays at index 3 and the text reads "a",
	// "nil", "c".
	EXPECT_FALSE(LuaNativeValue::PushArray(L(), array));
	lua_setglobal(L(), "list");
	Evaluate("return tostring(list[1]) .. tostring(list[2]) .. tostring(list[3])");
	EXPECT_STREQ("anilc", lua_tostring(L(), -1));
	// Nothing was skipped in an empty array, so it counts as a success.
	EXPECT_TRUE(LuaNativeValue::PushArray(L(), NativeValue::MakeArray({})));
	lua_settop(L(), 0);
}

TEST_F(LuaNativeValueTest, FileTablesBecomeTheirFilesAndStringsAreDecoded)
{
	// The length 5 is given because the last byte is zero, which would otherwise end the string
	// early.
	std::ofstream(fRoot + "/picture.png", std::ios::binary) << std::string("\x89PNG\0", 5);
	Evaluate("return { filename = 'picture.png', baseDir = system.ResourceDirectory, type = 'Image' },"
			 " { filename = 'picture.png', baseDir = system.ResourceDirectory },"
			 " { filename = 'missing.png', baseDir = system.ResourceDirectory }, 'caf\\142', 'caf\\195\\169'");
	const NativeValue image = LuaNativeValue::ToValue(L(), 1);
	// The type 'Image' alone makes the difference: the same file without it becomes plain data.
	EXPECT_EQ(NativeValue::kImage, image.GetKind());
	EXPECT_EQ(std::string("\x89PNG\0", 5), image.GetText());
	EXPECT_EQ(NativeValue::kData, LuaNativeValue::ToValue(L(), 2).GetKind());
	EXPECT_TRUE(LuaNativeValue::ToValue(L(), 3).IsNull());
	// Lua's \142 is decimal for 0x8e, which is not valid UTF-8 here, so the text is read as Mac OS
	// Roman. The next string is valid UTF-8 and passes unchanged.
	EXPECT_EQ("caf\xc3\xa9", LuaNativeValue::ToValue(L(), 4).GetText()) << "Mac OS Roman 0x8e is e-acute";
	EXPECT_EQ("caf\xc3\xa9", LuaNativeValue::ToValue(L(), 5).GetText());
	EXPECT_EQ(5, lua_gettop(L()));
	lua_settop(L(), 0);
}

TEST_F(LuaNativeValueTest, StringListsForRecipients)
{
	Evaluate("return 'one', { 'a', 2, 'b' }, {}, 7");
	EXPECT_EQ((std::vector<std::string>{"one"}), LuaNativeValue::ToStringList(L(), 1).value());
	EXPECT_EQ((std::vector<std::string>{"a", "b"}), LuaNativeValue::ToStringList(L(), 2).value());
	// An empty table gives no value at all, not an empty list, and so does a number, although a
	// number inside a list is merely skipped.
	EXPECT_FALSE(LuaNativeValue::ToStringList(L(), 3).has_value());
	EXPECT_FALSE(LuaNativeValue::ToStringList(L(), 4).has_value());
	lua_settop(L(), 0);
}

} // namespace
