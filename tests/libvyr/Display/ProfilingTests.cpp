// Nested profiles, their entries and the timings table a script reads.

#include "DisplayFixture.h"

#include "Display/Vyr_Profiling.h"

namespace
{

using Vyr::Profiling;
using Vyr::ProfilingEntry;

TEST(Profiling, BeginOfAnOpenProfileChangesNothing)
{
	Profiling profiling(nullptr);
	EXPECT_EQ(nullptr, profiling.Begin(0));
	EXPECT_EQ(nullptr, profiling.Begin(3));
	Profiling::Profile* update = profiling.Begin(1);
	ASSERT_NE(nullptr, update);
	EXPECT_EQ(nullptr, profiling.Begin(1));
	EXPECT_TRUE(profiling.IsActive(update));
	EXPECT_EQ(profiling.GetProfile(1), profiling.FindByName("render"));
	EXPECT_EQ(nullptr, profiling.FindByName(nullptr));
}

TEST(Profiling, ClosingANestedProfileAddsOneUntimedEntryToItsParent)
{
	Profiling profiling(nullptr);
	int mine = profiling.Allocate("mine");
	Profiling::Profile* outer = profiling.Begin(1);
	Profiling::Profile* inner = profiling.Begin(mine + 1);
	profiling.AddEntry(outer, {"ignored: not the top", ProfilingEntry::kName, 0});
	profiling.AddEntry(inner, {"inside", ProfilingEntry::kName, 0});
	profiling.End(outer);
	EXPECT_TRUE(profiling.IsActive(outer)) << "only the top closes";
	profiling.End(inner);
	profiling.End(outer);
	EXPECT_FALSE(profiling.IsActive(outer));
	const auto& entries = outer->GetPreviousEntries();
	ASSERT_EQ(1, entries.Length());
	EXPECT_STREQ("mine", static_cast<const char*>(entries[0].subject));
	EXPECT_EQ(ProfilingEntry::kNoTime, entries[0].time);
	EXPECT_EQ(1, inner->GetPreviousEntries().Length());
}

TEST(Profiling, TimingsOfTheUpdateProfileListItsSevenMarks)
{
	VyrTest::DisplayGame game("");
	lua_State* L = game.L();
	Profiling::Profile& update = *game.display().GetProfiling().GetProfile(Profiling::kUpdateProfile);
	lua_newtable(L);
	lua_insert(L, 1);
	EXPECT_EQ(1, Profiling::PushTimings(update, L));
	EXPECT_EQ(0, lua_tointeger(L, -1)) << "a profile that never closed yields nothing";
	lua_pop(L, 1);

	game.display().Update();
	Profiling::PushTimings(update, L);
	EXPECT_EQ(14, lua_tointeger(L, -1));
	lua_pop(L, 1);
	lua_rawgeti(L, 1, 1);
	EXPECT_STREQ("Display::Update Begin", lua_tostring(L, -1));
	lua_rawgeti(L, 1, 2);
	EXPECT_EQ(0, lua_tointeger(L, -1)) << "times count from the first mark";
	lua_rawgeti(L, 1, 13);
	EXPECT_STREQ("Display::Update End", lua_tostring(L, -1));
	lua_settop(L, 0);
}

TEST(Profiling, ListenerEntriesAreGroupedByKind)
{
	Profiling profiling(nullptr);
	int table = 1;
	int function = 2;
	Profiling::Profile* profile = profiling.Begin(1);
	profiling.AddEntry(profile, {&table, ProfilingEntry::kTableListener, 0});
	profiling.AddEntry(profile, {&table, ProfilingEntry::kTableListener, 0});
	profiling.AddEntry(profile, {&function, ProfilingEntry::kFunctionListener, 0});
	profiling.End(profile);
	lua_State* L = luaL_newstate();
	lua_newtable(L);
	Profiling::PushTimings(*profile, L);
	EXPECT_EQ(10, lua_tointeger(L, -1));
	lua_rawgeti(L, 1, 1);
	EXPECT_STREQ("@tableListeners", lua_tostring(L, -1));
	lua_rawgeti(L, 1, 5);
	EXPECT_EQ(&table, lua_touserdata(L, -1));
	lua_rawgeti(L, 1, 7);
	EXPECT_STREQ("@functionListeners", lua_tostring(L, -1));
	lua_close(L);
}

} // namespace
