// Where a display object's proxy was made and where a script last changed it.

#include "DisplayFixture.h"

#include "ShapeFixture.h"

namespace
{

using Vyr::DisplayObject;
using Vyr::ShapeObject;

DisplayObject* gObject = nullptr;

int Make(lua_State* L)
{
	gObject->InitProxy(L);
	return 0;
}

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
		rect.ReleaseProxy();
		gObject = nullptr;
	}

	void RunScene(const char* code)
	{
		ASSERT_EQ(0, luaL_loadbuffer(game.L(), code, std::strlen(code), "@scene.lua"));
		ASSERT_EQ(0, lua_pcall(game.L(), 0, 0, 0)) << lua_tostring(game.L(), -1);
	}

	VyrTest::DisplayGame game;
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

TEST_F(SourcePositionTest, LongPathsAreKeptWhole)
{
	std::string name = "scenes/" + std::string(80, 'a') + "/level.lua";
	std::string chunk = "@" + name;
	const char* code = "\nmake()\n";
	ASSERT_EQ(0, luaL_loadbuffer(game.L(), code, std::strlen(code), chunk.c_str()));
	ASSERT_EQ(0, lua_pcall(game.L(), 0, 0, 0));
	EXPECT_EQ(name + ":2: ", rect.GetDefinedAt()) << "the position is not shortened";
}

} // namespace
