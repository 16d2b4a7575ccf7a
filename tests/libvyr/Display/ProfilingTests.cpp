// Nested profiles, their entries and the timings table a script reads.

#include "DisplayFixture.h"

#include "Display/Scene/Vyr_Profiling.h"
#include "Lua/Vyr_RuntimeInterfaces.h"

#include "lualib.h"

#include <string>
#include <vector>

namespace
{

using Vyr::Profiling;
using Vyr::ProfilingEntry;

// Profiles open and close as a stack here: Begin takes a number, entries go to the innermost
// profile, and End closes it into its parent as one untimed entry. PushTimings then writes the
// last closed run into the table at stack index 1 and pushes the count of slots used. A second
// group covers ProfilingSum sections, whose on/off switch is shared by the whole process, so a
// fixture enables it and turns it off again. The hook tests drive the same stack from Lua
// coroutines and protected calls, and the last ones from real frame updates.
TEST(Profiling, BeginOfAnOpenProfileChangesNothing)
{
	Profiling profiling(nullptr);
	EXPECT_EQ(nullptr, profiling.Begin(0));
	// Begin counts profiles from 1 while GetProfile counts from 0; a new Profiling has two, so 3
	// is refused until Allocate adds one.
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
	// Dropped, as is the first End of outer below, because inner is on top of the stack; outer
	// therefore ends with one entry, the one made when inner closes.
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
	// PushTimings fills the table at index 1, so the new table goes below whatever the game left
	// on the stack.
	lua_insert(L, 1);
	EXPECT_EQ(1, Profiling::PushTimings(update, L));
	EXPECT_EQ(0, lua_tointeger(L, -1)) << "a profile that never closed yields nothing";
	lua_pop(L, 1);

	game.display().Update();
	Profiling::PushTimings(update, L);
	// The seven marks, and the profile the dispatcher opens around the engine's own
	// "enterFrame" listeners, closed into the update as one untimed entry.
	EXPECT_EQ(16, lua_tointeger(L, -1));
	lua_pop(L, 1);
	// An entry takes two slots, name then time, so entry n starts at slot 2n - 1: the first at 1,
	// the fifth at 9 and the eighth at 15.
	lua_rawgeti(L, 1, 1);
	EXPECT_STREQ("Display::Update Begin", lua_tostring(L, -1));
	lua_rawgeti(L, 1, 2);
	EXPECT_EQ(0, lua_tointeger(L, -1)) << "times count from the first mark";
	lua_rawgeti(L, 1, 9);
	EXPECT_STREQ("enterFrame (event)", lua_tostring(L, -1));
	lua_rawgeti(L, 1, 15);
	EXPECT_STREQ("Display::Update End", lua_tostring(L, -1));
	lua_settop(L, 0);
}

TEST(Profiling, ListenerEntriesAreGroupedByKind)
{
	Profiling profiling(nullptr);
	// The values don't matter; the addresses identify the listeners and come back from the table
	// as light userdata.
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
	// Three entries and two group markers make five pairs: the table marker at 1, its listeners at
	// 3 and 5, the function marker at 7 and its listener at 9.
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

namespace
{

using Vyr::ProfilingSum;

// The sums are process-wide: each test leaves them disabled as it found them.
class ProfilingSums : public ::testing::Test
{
protected:
	ProfilingSums() { Profiling::SetSumsEnabled(true); }
	~ProfilingSums() override { Profiling::SetSumsEnabled(false); }

	// The values PushSums stores, as Lua would print them; "nil" for a missing name.
	static std::vector<std::string> Sums(lua_State* L)
	{
		// PushSums also writes to the table at index 1, so the stack is emptied first; callers
		// lose what they had on it.
		lua_settop(L, 0);
		lua_newtable(L);
		EXPECT_EQ(1, Profiling::PushSums(L));
		int count = int(lua_tointeger(L, -1));
		std::vector<std::string> values;
		for (int i = 1; i <= count; ++i)
		{
			lua_rawgeti(L, 1, i);
			// A section takes three slots, name, total and count, so slots 2, 5, 8 and so on hold
			// totals. Those vary from run to run, so they're reduced to a word that can be
			// compared.
			bool isTotal = i % 3 == 2;
			if (isTotal)
			{
				values.push_back(lua_isnumber(L, -1) && lua_tonumber(L, -1) >= 0 ? "total" : "bad total");
			}
			else
			{
				values.push_back(lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1));
			}
			lua_pop(L, 1);
		}
		lua_settop(L, 0);
		return values;
	}
};

TEST_F(ProfilingSums, OnlySectionsThatRanAreListedAndResetEmptiesThem)
{
	lua_State* L = luaL_newstate();
	ProfilingSum physics("physics");
	ProfilingSum idle("idle");
	// The flag makes the sum come out without a name, seen as "nil" in the list below.
	ProfilingSum listener("listener", true);
	physics.Enter();
	physics.Enter();
	physics.Leave();
	physics.Leave();
	physics.Enter();
	physics.Leave();
	listener.Enter();
	listener.Leave();
	EXPECT_EQ(2u, physics.GetCount()) << "a nested entry counts once";
	EXPECT_EQ((std::vector<std::string>{"physics", "total", "2", "nil", "total", "1"}), Sums(L));

	// Sums left the stack empty, so the nil lands at index 1, where PushSums looks for its table.
	lua_pushnil(L);
	lua_insert(L, 1);
	Profiling::PushSums(L);
	EXPECT_EQ(0, lua_tointeger(L, -1)) << "no table, nothing stored";

	Profiling::ResetSums();
	EXPECT_TRUE(Sums(L).empty());
	EXPECT_EQ(0u, physics.GetTotal());
	lua_close(L);
}

TEST_F(ProfilingSums, NothingIsTimedWhileDisabledAndSwitchingMidwayLeavesNoSectionStuck)
{
	ProfilingSum section("section");
	Profiling::SetSumsEnabled(false);
	section.Enter();
	section.Leave();
	EXPECT_EQ(0u, section.GetCount());

	section.Enter();
	Profiling::SetSumsEnabled(true);
	section.Leave();
	EXPECT_EQ(0u, section.GetCount()) << "entered while disabled: nothing to close";
	section.Enter();
	section.Leave();
	EXPECT_EQ(1u, section.GetCount());

	// The count goes from 1 to 2 over these two runs: the one cut off by the switch mustn't leave
	// the section looking open, or the next Enter would pass for a nested one and not count.
	section.Enter();
	Profiling::SetSumsEnabled(false);
	section.Leave();
	Profiling::SetSumsEnabled(true);
	section.Enter();
	section.Leave();
	EXPECT_EQ(2u, section.GetCount()) << "left while disabled, the next entry counts again";
}

TEST_F(ProfilingSums, TheFrameUpdateResetsThem)
{
	VyrTest::DisplayGame game("");
	ProfilingSum section("section");
	section.Enter();
	section.Leave();
	ASSERT_EQ(3u, Sums(game.L()).size());
	game.display().Update();
	EXPECT_TRUE(Sums(game.L()).empty());
}

// Gives the three Lua functions below their Profiling; set while a ProfileHookTest exists and null
// otherwise.
Profiling* gProfiling = nullptr;

// Stand-ins of the display library's _beginProfile and _endProfile over profile numbers.
int BeginProfile(lua_State* L)
{
	int number = int(luaL_checkinteger(L, 1));
	lua_pushboolean(L, gProfiling->Begin(number) != nullptr);
	// The marker lets the Lua state tell its hook which profile to close when the call is left by
	// a yield or an error. It adds nothing to the results: the boolean is what the script gets.
	lua_pushprofilemarker(L, number);
	return 1;
}

int EndProfile(lua_State* L)
{
	gProfiling->End(gProfiling->GetProfile(int(luaL_checkinteger(L, 1)) - 1));
	lua_pushprofilemarker(L, 0);
	return 0;
}

int IsActive(lua_State* L)
{
	lua_pushboolean(L, gProfiling->IsActive(gProfiling->GetProfile(int(luaL_checkinteger(L, 1)) - 1)));
	return 1;
}

class ProfileHookTest : public ::testing::Test
{
protected:
	ProfileHookTest() :
		profiling(nullptr),
		L(luaL_newstate())
	{
		gProfiling = &profiling;
		// Allocate gives a zero-based index; after the two built-in profiles this makes 3, the
		// number the scripts write out.
		mine = profiling.Allocate("mine") + 1;
		luaL_openlibs(L);
		lua_register(L, "begin", BeginProfile);
		lua_register(L, "finish", EndProfile);
		lua_register(L, "active", IsActive);
		lua_setprofilemarkerhook(L, Profiling::ProfileHook, &profiling);
	}

	~ProfileHookTest() override
	{
		// Closed while profiling still exists, since the state holds a pointer to it for the hook.
		lua_close(L);
		gProfiling = nullptr;
	}

	void Run(const char* code)
	{
		ASSERT_EQ(0, luaL_dostring(L, code)) << lua_tostring(L, -1);
	}

	Profiling profiling;
	lua_State* L;
	int mine = 0;
};

TEST_F(ProfileHookTest, AYieldClosesTheCoroutinesProfilesAndAResumeReopensThem)
{
	Run(R"(
		co = coroutine.create(function()
			assert(begin(1) and begin(3))
			coroutine.yield()
			assert(active(1) and active(3), "reopened by the resume")
			finish(3)
			assert(active(1) and not active(3))
			finish(1)
		end)
		assert(coroutine.resume(co))
		assert(not active(1) and not active(3), "closed by the yield")
	)");
	const auto& outer = profiling.GetProfile(Profiling::kUpdateProfile)->GetPreviousEntries();
	ASSERT_EQ(1, outer.Length()) << "the inner one closed first, into the outer";
	EXPECT_STREQ("mine", static_cast<const char*>(outer[0].subject));
	Run("assert(coroutine.resume(co)); assert(coroutine.status(co) == 'dead')");
	EXPECT_FALSE(profiling.IsActive(profiling.GetProfile(0)));
}

TEST_F(ProfileHookTest, AnErrorClosesTheProfilesOpenedInsideTheProtectedCall)
{
	// Profile 1 was opened outside the pcall and must survive the error, so that its own finish
	// still has something to close.
	Run(R"(
		assert(begin(1))
		local ok = pcall(function() assert(begin(3)); error("boom") end)
		assert(not ok)
		assert(active(1) and not active(3))
		finish(1)
		assert(not active(1))
	)");
}

TEST_F(ProfileHookTest, LeavingAProfileThatIsNotTheInnermostOrUnknownChangesNothing)
{
	Profiling::Profile* outer = profiling.Begin(1);
	Profiling::Profile* inner = profiling.Begin(mine);
	// The second argument is 0 to leave a profile and 1 to enter it. Profile 1 is open but covered
	// by inner, 0 names none and 99 was never allocated; the last call has no Profiling to work
	// on.
	Profiling::ProfileHook(1, 0, &profiling);
	Profiling::ProfileHook(0, 0, &profiling);
	Profiling::ProfileHook(99, 0, &profiling);
	Profiling::ProfileHook(99, 1, &profiling);
	Profiling::ProfileHook(short(mine), 0, nullptr);
	EXPECT_TRUE(profiling.IsActive(outer));
	EXPECT_TRUE(profiling.IsActive(inner));
	Profiling::ProfileHook(short(mine), 0, &profiling);
	Profiling::ProfileHook(1, 0, &profiling);
	EXPECT_FALSE(profiling.IsActive(outer));
}

} // namespace

namespace
{

TEST(Profiling, ListenerMarkersRepeatOnlyWhenTheListenerKindChanges)
{
	Profiling profiling(nullptr);
	int table = 1;
	int function = 2;
	Profiling::Profile* profile = profiling.Begin(1);
	// The kind is compared with the last listener's, not the last entry's, so markers come before
	// entries 1, 2 and 5: five entries and three markers make 8 pairs, 16 slots.
	for (const ProfilingEntry& entry : {ProfilingEntry{&table, ProfilingEntry::kTableListener, 0},
			 ProfilingEntry{&function, ProfilingEntry::kFunctionListener, 0},
			 ProfilingEntry{"mark", ProfilingEntry::kName, 0},
			 ProfilingEntry{&function, ProfilingEntry::kFunctionListener, 0},
			 ProfilingEntry{&table, ProfilingEntry::kTableListener, 0}})
	{
		profiling.AddEntry(profile, entry);
	}
	profiling.End(profile);
	lua_State* L = luaL_newstate();
	lua_newtable(L);
	Profiling::PushTimings(*profile, L);
	ASSERT_EQ(16, lua_tointeger(L, -1));
	std::string layout;
	for (int i = 1; i <= 16; i += 2)
	{
		lua_rawgeti(L, 1, i);
		layout += lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1)
			: lua_touserdata(L, -1) == &table    ? "table"
			: lua_touserdata(L, -1) == &function ? "function"
												 : "?";
		layout += ",";
		lua_pop(L, 1);
	}
	EXPECT_EQ("@tableListeners,table,@functionListeners,function,mark,function,@tableListeners,table,", layout)
		<< "a name between two function listeners starts no new group";
	lua_close(L);
}

int BeginScriptProfile(lua_State* L)
{
	Profiling* profiling = static_cast<Profiling*>(lua_touserdata(L, lua_upvalueindex(1)));
	profiling->End(profiling->Begin(int(luaL_checkinteger(L, 1))));
	return 0;
}

TEST(Profiling, AScriptProfileClosedDuringTheUpdateIsOneUntimedEntryOfIt)
{
	VyrTest::DisplayGame game("");
	lua_State* L = game.L();
	Profiling& profiling = game.display().GetProfiling();
	int number = profiling.Allocate("script") + 1;
	lua_pushlightuserdata(L, &profiling);
	lua_pushcclosure(L, BeginScriptProfile, 1);
	lua_setglobal(L, "runProfile");
	std::string code = "Runtime:addEventListener('enterFrame', function() runProfile(" + std::to_string(number) + ") end)";
	ASSERT_EQ(0, luaL_dostring(L, code.c_str())) << lua_tostring(L, -1);

	game.display().Update();
	lua_settop(L, 0);
	lua_newtable(L);
	Profiling::PushTimings(*profiling.GetProfile(Profiling::kUpdateProfile), L);
	// The same count as without a script listener, since its entry goes into the dispatcher's
	// profile rather than the update's.
	EXPECT_EQ(16, lua_tointeger(L, -1));
	lua_rawgeti(L, 1, 9);
	EXPECT_STREQ("enterFrame (event)", lua_tostring(L, -1)) << "after the frame event's preparation";
	lua_rawgeti(L, 1, 10);
	EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
	lua_rawgeti(L, 1, 11);
	EXPECT_STREQ("FrameEvent", lua_tostring(L, -1));

	// The listener ran inside the dispatcher's profile: the script's closed into that one.
	lua_settop(L, 0);
	lua_newtable(L);
	const Profiling::Profile* event = profiling.FindByName("enterFrame (event)");
	ASSERT_NE(nullptr, event);
	// The comma makes PushTimings push the count before lua_tointeger reads it.
	const int count = int((Profiling::PushTimings(*event, L), lua_tointeger(L, -1)));
	bool found = false;
	for (int i = 1; i <= count; i += 2)
	{
		lua_rawgeti(L, 1, i);
		found = found || (lua_type(L, -1) == LUA_TSTRING && std::string("script") == lua_tostring(L, -1));
		lua_pop(L, 1);
	}
	EXPECT_TRUE(found);
	lua_settop(L, 0);
}

// A script profile still open when the update ends goes with it: the next frame's update
// records its marks again.
TEST(Profiling, AScriptProfileLeftOpenDoesNotSilenceTheNextUpdate)
{
	VyrTest::DisplayGame game("");
	lua_State* L = game.L();
	Profiling& profiling = game.display().GetProfiling();
	int number = profiling.Allocate("left open") + 1;
	std::string code = "Runtime:addEventListener('enterFrame', function() end)";
	ASSERT_EQ(0, luaL_dostring(L, code.c_str()));
	// Opens the script's profile inside the update, before the frame event, and leaves it open;
	// once keeps the second update free of it.
	struct Opener : Vyr::MFrameDelegate
	{
		Profiling* profiling;
		int number;
		bool once = true;
		void WillDispatchFrameEvent() override
		{
			if (once)
			{
				profiling->Begin(number);
				once = false;
			}
		}
	} opener;
	opener.profiling = &profiling;
	opener.number = number;
	game.display().SetFrameDelegate(&opener);
	game.display().Update();
	// opener is destroyed before game, so the display mustn't be left pointing at it.
	game.display().SetFrameDelegate(nullptr);
	EXPECT_FALSE(profiling.IsActive(profiling.GetProfile(Profiling::kUpdateProfile)));

	game.display().Update();
	lua_settop(L, 0);
	lua_newtable(L);
	Profiling::PushTimings(*profiling.GetProfile(Profiling::kUpdateProfile), L);
	EXPECT_EQ(16, lua_tointeger(L, -1)) << "the seven marks of the update and the dispatcher's entry";
	lua_settop(L, 0);
	EXPECT_NE(nullptr, profiling.Begin(number)) << "the script can open its profile again";
}

} // namespace
