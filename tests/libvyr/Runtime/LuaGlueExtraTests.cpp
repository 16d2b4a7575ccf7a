// File arguments, userdata wrappers and the stage's table in the Runtime table.

#include "GameFixture.h"

#include "Display/Scene/Vyr_Display.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Runtime/Vyr_LuaLibSystem.h"
#include "Core/Vyr_String.h"

#include <string>

using VyrTest::Game;
using VyrTest::TestPlatform;

namespace
{

// Answers "<kind>:<name>" and records the flags it was asked with.
class RecordingPlatform : public TestPlatform
{
public:
	RecordingPlatform() :
		TestPlatform("/nowhere")
	{
	}
	// The base class answer is replaced so that a test can read the kind and the name back from
	// one string, without touching a file system.
	void PathForFile(const char* fileName, int kind, unsigned flags, Vyr::String& result) override
	{
		lastFlags = flags;
		// A null name is spelled out as "(none)", because appending a null char pointer to a
		// std::string is undefined.
		result.Set((std::to_string(kind) + ":" + (fileName ? fileName : "(none)")).c_str());
	}
	// Starts at a value other than the 0 that the tests expect, so that the first check fails if
	// PathForFile was not reached.
	unsigned lastFlags = 99;
};

// Makes the light userdata that stands for a directory on the Lua stack, so that a case can pick
// the directory by number: Directory(1) next to "b" comes back from RecordingPlatform as "1:b".
void* Directory(int kind)
{
	return Vyr::UserdataForEnum(Vyr::Lua::DirectoryConstantsBase(), kind);
}

// Gives a test its own context and Lua state without a whole Game. A test may delete the context
// itself, but must then set the pointer to null, because TearDown deletes whatever it still holds.
class WrapperTest : public testing::Test
{
protected:
	void SetUp() override
	{
		context = Vyr::LuaContext::New(platform.GetAllocator(), platform, nullptr, nullptr);
		ASSERT_NE(nullptr, context);
		L = context->L();
		// The metatable must be registered under this name before a wrapper names it; the pop
		// leaves the stack empty for the tests, which count its values.
		luaL_newmetatable(L, "Wrapped");
		lua_pop(L, 1);
	}
	void TearDown() override { Vyr::LuaContext::Delete(context); }

	// The entry of wrapper in the registry's wrapper table, as its Lua type.
	int EntryType(const Vyr::LuaUserdataWrapper& wrapper)
	{
		Vyr::Lua::PushUserdataWrapperTable(L);
		// The table is keyed by the wrapper's address. The const is cast away just to form that
		// key; nothing is written through it.
		lua_pushlightuserdata(L, const_cast<Vyr::LuaUserdataWrapper*>(&wrapper));
		lua_rawget(L, -2);
		int type = lua_type(L, -1);
		// Takes off the looked-up value and the table, so the stack is as high as before the call.
		lua_pop(L, 2);
		return type;
	}

	// The context uses this platform and its allocator. TearDown deletes the context before the
	// fixture's members are destroyed, so the platform outlives it.
	RecordingPlatform platform;
	Vyr::LuaContext* context = nullptr;
	lua_State* L = nullptr;
};

} // namespace

TEST(PathForFileArgs, ReadsNameAndOptionalDirectory)
{
	RecordingPlatform platform;
	// Its address serves as a light userdata that is no directory constant.
	int notAConstant = 0;
	// One argument list: push places it from index 1 on, and next is the expected return value,
	// the index of the first argument that was not consumed.
	struct Case
	{
		const char* label;
		void (*push)(lua_State*, int*);
		const char* path;
		int next;
	};
	// A number in second place is not taken as a directory, so next stays 2. A light userdata is
	// consumed whatever it holds, so next is 3, but one outside the known kinds falls back to kind
	// 0: Directory(11) gives "11:b", Directory(12) gives "0:b".
	const Case cases[] = {
		{"name only", [](lua_State* L, int*)
			{ lua_pushstring(L, "a.png"); },
			"0:a.png", 2},
		{"name then a number", [](lua_State* L, int*)
			{ lua_pushstring(L, "a.png"); lua_pushinteger(L, 1); },
			"0:a.png", 2},
		{"number as name", [](lua_State* L, int*)
			{ lua_pushinteger(L, 7); },
			"0:7", 2},
		{"documents", [](lua_State* L, int*)
			{ lua_pushstring(L, "b"); lua_pushlightuserdata(L, Directory(1)); },
			"1:b", 3},
		{"last kind", [](lua_State* L, int*)
			{ lua_pushstring(L, "b"); lua_pushlightuserdata(L, Directory(11)); },
			"11:b", 3},
		{"kind 12", [](lua_State* L, int*)
			{ lua_pushstring(L, "b"); lua_pushlightuserdata(L, Directory(12)); },
			"0:b", 3},
		{"other light userdata", [](lua_State* L, int* p)
			{ lua_pushstring(L, "b"); lua_pushlightuserdata(L, p); },
			"0:b", 3},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.label);
		lua_State* L = Vyr::Lua::New(false);
		c.push(L, &notAConstant);
		// The old text would show up in the comparison if the call left the result untouched.
		Vyr::String result(platform.GetAllocator(), "stale");
		EXPECT_EQ(c.next, Vyr::Lua::PathForFileArgs(L, platform, 1, result));
		EXPECT_STREQ(c.path, result.GetString());
		EXPECT_EQ(0u, platform.lastFlags);
		Vyr::Lua::Delete(L);
	}

	// No name: nothing is consumed and the result is empty; a negative index counts from the top.
	lua_State* L = Vyr::Lua::New(false);
	lua_pushnil(L);
	lua_pushstring(L, "c");
	lua_pushlightuserdata(L, Directory(2));
	Vyr::String result(platform.GetAllocator(), "stale");
	// The arguments are nil, "c" and Directory(2). Index 1 holds nil, so the same index comes back
	// and the stale text is cleared to a null string.
	EXPECT_EQ(1, Vyr::Lua::PathForFileArgs(L, platform, 1, result));
	EXPECT_EQ(nullptr, result.GetString());
	// With three values on the stack, -2 is index 2. The name and the directory are both consumed,
	// so the answer is the absolute index 4, one past the top.
	EXPECT_EQ(4, Vyr::Lua::PathForFileArgs(L, platform, -2, result));
	EXPECT_STREQ("2:c", result.GetString());
	// The arguments are read in place: neither call pushed or popped a value.
	EXPECT_EQ(3, lua_gettop(L));
	Vyr::Lua::Delete(L);
}

TEST_F(WrapperTest, PushesItsUserdataWhileLuaHoldsIt)
{
	int object = 0;
	Vyr::LuaUserdataWrapper wrapper(context->GetWeakStateHandle(), &object, "Wrapped");
	EXPECT_EQ(&object, wrapper.GetObject());
	ASSERT_TRUE(wrapper.Push());
	// What the userdata leads to is the wrapper, not the wrapped object; the object is reached
	// through GetObject.
	EXPECT_EQ(&wrapper, Vyr::Lua::CheckUserdata(L, -1, "Wrapped"));
	// As long as the userdata lives, a second Push hands out the same one, so Lua code can compare
	// it by identity.
	ASSERT_TRUE(wrapper.Push());
	EXPECT_TRUE(lua_rawequal(L, -1, -2));
	lua_settop(L, 0);

	// Held by nothing but the weak table, the userdata goes with the next collection.
	context->Collect();
	EXPECT_FALSE(wrapper.Push());
	EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(WrapperTest, DestructorRemovesTheEntryAndEmptiesTheUserdata)
{
	int object = 0;
	// Created on the heap so that the test decides when the destructor runs. Push works without a
	// metatable name too.
	auto* wrapper = new Vyr::LuaUserdataWrapper(context->GetWeakStateHandle(), &object, nullptr);
	ASSERT_TRUE(wrapper->Push());
	// The global is a strong reference, so the userdata outlives its wrapper and can be examined
	// after the delete.
	lua_setglobal(L, "held");
	EXPECT_EQ(LUA_TUSERDATA, EntryType(*wrapper));
	delete wrapper;

	Vyr::Lua::PushUserdataWrapperTable(L);
	lua_pushnil(L);
	// Starting from a nil key, lua_next returns 0 only for a table without entries. It pops the
	// key, which leaves just the table on the stack.
	EXPECT_EQ(0, lua_next(L, -2));
	lua_getglobal(L, "held");
	// Lua still holds the userdata, but its pointer was cleared, so a late use from a script finds
	// null and not the deleted wrapper.
	EXPECT_EQ(nullptr, Vyr::Lua::ToUserdata(L, -1));
	lua_settop(L, 0);
}

TEST_F(WrapperTest, InertOnceTheStateIsGone)
{
	int object = 0;
	Vyr::LuaUserdataWrapper wrapper(context->GetWeakStateHandle(), &object, "Wrapped");
	lua_State* before = wrapper.GetState();
	EXPECT_EQ(L, before);
	Vyr::LuaContext::Delete(context);
	// Keeps TearDown from deleting the same context a second time.
	context = nullptr;
	// The wrapper asks its weak handle for the state at each call, so it notices that the state is
	// gone and Push can decline.
	EXPECT_EQ(nullptr, wrapper.GetState());
	EXPECT_FALSE(wrapper.Push());
	// The destructor at the end of the scope must leave the closed state alone (sanitizers watch).
}

TEST(NullWrapper, HasNoStateAndNoObject)
{
	Vyr::LuaUserdataWrapper& wrapper = Vyr::LuaUserdataWrapper::GetNullWrapper();
	// Both calls return the same shared object, so callers can recognise it by its address.
	EXPECT_EQ(&wrapper, &Vyr::LuaUserdataWrapper::GetNullWrapper());
	EXPECT_EQ(nullptr, wrapper.GetObject());
	EXPECT_EQ(nullptr, wrapper.GetState());
	EXPECT_FALSE(wrapper.Push());
}

TEST(RuntimeStage, IsTheStageTableAfterLoad)
{
	Game game{{}};
	ASSERT_EQ(0, game.Load());
	lua_State* L = game.L();
	int top = lua_gettop(L);
	Vyr::LuaProxy* proxy = game.runtime->GetDisplay().GetStage().GetProxy();
	ASSERT_NE(nullptr, proxy);
	lua_getglobal(L, "Runtime");
	lua_getfield(L, -1, "_stage");
	ASSERT_TRUE(lua_istable(L, -1));
	// The proxy's own table is pushed on top of Runtime._stage; the raw comparison then shows that
	// they are one table, with no metamethod involved.
	proxy->PushTable(L);
	EXPECT_TRUE(lua_rawequal(L, -1, -2));
	// No value is a proxy of a native-object kind yet.
	EXPECT_EQ(nullptr, Vyr::Lua::GetDisplayObjectWithVTable(L, -1, nullptr));
	lua_settop(L, top);
}
