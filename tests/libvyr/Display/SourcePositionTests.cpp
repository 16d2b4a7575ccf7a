// Where a display object's proxy was made and where a script last changed it.

#include "DisplayFixture.h"

#include "ShapeFixture.h"

#include "Lua/Vyr_LuaProxy.h"

namespace
{

using Vyr::DisplayObject;
using Vyr::ShapeObject;

// The functions registered with Lua are plain C functions without an object of their own, so the
// fixture names the object for them here.
DisplayObject* gObject = nullptr;

int Make(lua_State* L)
{
	gObject->InitProxy(L);
	return 0;
}

// The position is that of the Lua code calling this function. The temporary string ends with the
// statement, so the object has to keep its own copy.
int Change(lua_State* L)
{
	gObject->SetLastChangeAt(DisplayObject::CallerPosition(L).c_str());
	return 0;
}

class SourcePositionTest : public ::testing::Test
{
protected:
	SourcePositionTest() :
		game("application = { content = { width = 320, height = 480 } }")
	{
		gObject = &rect;
		lua_register(game.L(), "make", Make);
		lua_register(game.L(), "change", Change);
	}

	~SourcePositionTest() override
	{
		// Done while the game and its Lua state are still alive.
		rect.ReleaseProxy();
		gObject = nullptr;
	}

	// A failed ASSERT returns from this helper but does not stop the test that called it. The "@"
	// marks the chunk name as a file name and does not appear in positions.
	void RunScene(const char* code)
	{
		ASSERT_EQ(0, luaL_loadbuffer(game.L(), code, std::strlen(code), "@scene.lua"));
		ASSERT_EQ(0, lua_pcall(game.L(), 0, 0, 0)) << lua_tostring(game.L(), -1);
	}

	VyrTest::DisplayGame game;
	// Declared after the game, whose allocator it uses, and so destroyed before it.
	VyrTest::FilledRect rect{game.allocator(), 10.0f, 10.0f};
};

TEST_F(SourcePositionTest, TheCallingLinesPositionIsRecorded)
{
	EXPECT_EQ(nullptr, rect.GetDefinedAt());
	EXPECT_EQ(nullptr, rect.GetLastChangeAt());
	RunScene("local x = 1\nmake()\nchange()\n");
	EXPECT_STREQ("scene.lua:2: ", rect.GetDefinedAt());
	EXPECT_STREQ("scene.lua:3: ", rect.GetLastChangeAt());

	RunScene("\n\n\n\nchange()\n");
	EXPECT_STREQ("scene.lua:5: ", rect.GetLastChangeAt()) << "each change replaces the last";
}

TEST_F(SourcePositionTest, AnEmptyPositionKeepsTheStoredOne)
{
	RunScene("make()\nchange()\n");
	// Called from C, or through a C function such as pcall: there is no Lua line to name.
	lua_pushcfunction(game.L(), Make);
	ASSERT_EQ(0, lua_pcall(game.L(), 0, 0, 0));
	RunScene("\n\npcall(change)\n");
	EXPECT_STREQ("scene.lua:1: ", rect.GetDefinedAt());
	EXPECT_STREQ("scene.lua:2: ", rect.GetLastChangeAt());

	rect.SetLastChangeAt("");
	rect.SetLastChangeAt(nullptr);
	EXPECT_STREQ("scene.lua:2: ", rect.GetLastChangeAt());
	EXPECT_EQ("", DisplayObject::CallerPosition(nullptr));
}

// Writes x through lua_setfield, which honours metamethods, so the write reaches the object with a
// C function as the direct caller.
int SetXFromC(lua_State* L)
{
	lua_pushnumber(L, 9);
	lua_setfield(L, 1, "x");
	return 0;
}

TEST_F(SourcePositionTest, APropertyWriteNamesTheWritingChunkAndLine)
{
	RunScene("make()\n");
	lua_State* L = game.L();
	rect.GetProxy()->PushTable(L);
	lua_setglobal(L, "obj");
	lua_register(L, "setXFromC", SetXFromC);
	struct Case
	{
		const char* chunk;
		const char* code;
		const char* lastChange;
	};
	// In turn from different chunks and functions, from C (no line: the last one stays) and
	// from a coroutine.
	const Case kCases[] = {
		{"@scene.lua", "obj.x = 1", "scene.lua:1: "},
		{"@other.lua", "\nobj.y = 2", "other.lua:2: "},
		{"@scene.lua", "\n\nobj.x = 3", "scene.lua:3: "},
		{"@scene.lua", "local function f() obj.x = 4 end\nf()\n\nf()", "scene.lua:1: "},
		{"@other.lua", "setXFromC(obj)", "scene.lua:1: "},
		{"@co.lua", "\ncoroutine.wrap(function() obj.y = 5 end)()", "co.lua:2: "},
		{"=(text)", "obj.rotation = 6", "=(text):1: "},
	};
	for (const Case& c : kCases)
	{
		ASSERT_EQ(0, luaL_loadbuffer(L, c.code, std::strlen(c.code), c.chunk));
		ASSERT_EQ(0, lua_pcall(L, 0, 0, 0)) << lua_tostring(L, -1);
		EXPECT_STREQ(c.lastChange, rect.GetLastChangeAt()) << c.code;
	}
	// The 9 shows that the write from C did take effect although it left the position alone; the
	// later cases do not touch x.
	EXPECT_EQ(9.0f, rect.GetGeometricProperty(DisplayObject::kOriginX));
}

TEST_F(SourcePositionTest, LongPathsAreKeptWhole)
{
	// At 97 characters the path is longer than the 60-byte short source name of a standard Lua
	// build, which would cut it.
	std::string name = "scenes/" + std::string(80, 'a') + "/level.lua";
	std::string chunk = "@" + name;
	const char* code = "\nmake()\n";
	ASSERT_EQ(0, luaL_loadbuffer(game.L(), code, std::strlen(code), chunk.c_str()));
	ASSERT_EQ(0, lua_pcall(game.L(), 0, 0, 0));
	EXPECT_EQ(name + ":2: ", rect.GetDefinedAt()) << "the position is not shortened";
}

} // namespace
