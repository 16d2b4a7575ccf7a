// Profiling markers: the per-thread marker stack and the hook
// calls on resume, yield and failed protected calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "LuaTestState.h"
#include "lauxlib.h"
#include "lua.h"

namespace
{

using VyrTest::LuaTestState;
using VyrTest::RunLua;
using HookCalls = std::vector<std::pair<int, int>>; // (marker id, enter)

// ud is the vector registered together with the hook, so the calls are kept in the order they
// arrive.
void RecordHook(short id, int enter, void* ud)
{
	static_cast<HookCalls*>(ud)->emplace_back(id, enter);
}

// The id is passed on as an int, not narrowed to short, so that the range check of
// lua_pushprofilemarker sees the value the script gave.
int Mark(lua_State* L)
{
	lua_pushprofilemarker(L, static_cast<int>(luaL_checkinteger(L, 1)));
	return 0;
}

// If stack index 1 of L holds a thread, the count is that thread's and not L's own, so what a test
// has left on the stack matters here.
int MarkerCount(lua_State* L)
{
	int level = -1;
	int count = -1;
	lua_getprofilemarkercount(L, &level, &count);
	return count;
}

class ProfileMarkerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		lua_setprofilemarkerhook(L, RecordHook, &calls);
		lua_register(L, "mark", Mark);
	}
	LuaTestState L;
	HookCalls calls;
};

// A global, because PushNineAndFail is called through pcall and its results are lost when it
// fails.
int levelOfNine = -1;

int PushNineAndFail(lua_State* L)
{
	lua_pushprofilemarker(L, 9);
	// Marker 7 of the caller sits at index 0, so the one just pushed is at index 1.
	lua_getprofilemarker(L, 1, &levelOfNine);
	return luaL_error(L, "fail at level 3");
}

// Runs at call level 1: pushes marker 7, then calls pcall (level 2) on a
// function (level 3) that pushes marker 9 and fails.
int PushSevenThenFailInsidePcall(lua_State* L)
{
	lua_pushprofilemarker(L, 7);
	lua_getglobal(L, "pcall");
	lua_pushcfunction(L, PushNineAndFail);
	lua_call(L, 1, 2);
	return 2;
}

// The pcall runs at level 2. Marker 9, recorded at level 3, is popped and reported to the hook as
// left; marker 7, recorded at level 1, stays. Back outside all calls the current level is 0.
TEST_F(ProfileMarkerTest, FailedPcallLeavesOnlyTheMarkersAboveItsLevel)
{
	lua_pushcfunction(L, PushSevenThenFailInsidePcall);
	ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
	EXPECT_FALSE(lua_toboolean(L, -2));
	EXPECT_EQ(levelOfNine, 3);
	EXPECT_EQ(calls, (HookCalls{{9, 0}}));

	int level = -1;
	int count = -1;
	lua_getprofilemarkercount(L, &level, &count);
	EXPECT_EQ(level, 0);
	EXPECT_EQ(count, 1);
	int markerLevel = -1;
	EXPECT_EQ(lua_getprofilemarker(L, 0, &markerLevel), 7);
	EXPECT_EQ(markerLevel, 1);
}

TEST_F(ProfileMarkerTest, MarkersPushedFromLuaRecordTheCallLevel)
{
	// The chunk runs at level 1, so mark() runs at level 2.
	ASSERT_EQ(RunLua(L, "mark(5)").status, 0);
	int markerLevel = -1;
	EXPECT_EQ(lua_getprofilemarker(L, 0, &markerLevel), 5);
	EXPECT_EQ(markerLevel, 2);
}

// Marker 1 is recorded at level 2, the level of mark() itself, and pcall then runs at level 2 too,
// so an equal level survives. Markers 2 and 3 come from mark() at level 4 and are popped, the
// newest first.
TEST_F(ProfileMarkerTest, AnErrorCaughtByLuaPcallPopsTheInnerMarkersOnly)
{
	auto result = RunLua(L, "mark(1) local ok = pcall(function() mark(2) mark(3) error('x') end) return ok");
	ASSERT_EQ(result.status, 0);
	EXPECT_EQ(calls, (HookCalls{{3, 0}, {2, 0}}));
	EXPECT_EQ(MarkerCount(L), 1);
	EXPECT_EQ(lua_getprofilemarker(L, 0, nullptr), 1);
}

// A yield reports the markers as left but keeps them on the coroutine's stack, which lets the next
// resume report them as entered again, outermost first.
TEST_F(ProfileMarkerTest, YieldLeavesTopDownAndResumeReentersBottomUp)
{
	lua_State* co = lua_newthread(L);
	ASSERT_EQ(luaL_loadstring(co, "mark(1) mark(2) coroutine.yield() return 'done'"), 0);
	ASSERT_EQ(lua_resume(co, 0), LUA_YIELD);
	EXPECT_EQ(calls, (HookCalls{{2, 0}, {1, 0}}));
	EXPECT_EQ(MarkerCount(co), 2);

	calls.clear();
	ASSERT_EQ(lua_resume(co, 0), 0);
	// The coroutine finishes in this resume, yet a normal end reports no leaving and the markers
	// stay counted.
	EXPECT_EQ(calls, (HookCalls{{1, 1}, {2, 1}}));
	EXPECT_EQ(MarkerCount(co), 2);
}

// Innermost first, as a yield does: a hook that closes only its innermost open profile
// would otherwise leave the outer one open for good.
TEST_F(ProfileMarkerTest, ResumeEndingInErrorLeavesTopDownAndKeepsTheMarkers)
{
	lua_State* co = lua_newthread(L); // at stack index 1
	ASSERT_EQ(luaL_loadstring(co, "mark(3) mark(4) error('broken')"), 0);
	ASSERT_EQ(lua_resume(co, 0), LUA_ERRRUN);
	EXPECT_EQ(calls, (HookCalls{{4, 0}, {3, 0}}));

	// The counts are of the thread at stack index 1.
	int level = -1;
	int count = -1;
	lua_getprofilemarkercount(L, &level, &count);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(lua_getprofilemarker(L, 1, nullptr), 4);
	// Asked through co itself, the count is the same as through L.
	EXPECT_EQ(MarkerCount(co), 2);
}

// Marker 3 is still on the dead thread's stack, so the resume has to be refused before the markers
// are entered again. Both failures return LUA_ERRRUN; only the message tells them apart.
TEST_F(ProfileMarkerTest, ResumingADeadCoroutineCallsNoHook)
{
	lua_State* co = lua_newthread(L);
	ASSERT_EQ(luaL_loadstring(co, "mark(3) error('broken')"), 0);
	ASSERT_EQ(lua_resume(co, 0), LUA_ERRRUN);
	calls.clear();
	ASSERT_EQ(lua_resume(co, 0), LUA_ERRRUN);
	EXPECT_EQ(VyrTest::StringAt(co, -1), "cannot resume non-suspended coroutine");
	EXPECT_TRUE(calls.empty());
}

TEST_F(ProfileMarkerTest, CoroutinesDrivenFromLuaNotifyTheSharedHook)
{
	auto result = RunLua(L,
		"local co = coroutine.create(function() mark(8) coroutine.yield() end)\n"
		"coroutine.resume(co) coroutine.resume(co)");
	ASSERT_EQ(result.status, 0);
	// The second resume enters marker 8 again and then runs to the end, which adds no leave call.
	EXPECT_EQ(calls, (HookCalls{{8, 0}, {8, 1}}));
}

TEST_F(ProfileMarkerTest, GetProfileMarkerOutsideTheStackIsMinusOne)
{
	lua_pushprofilemarker(L, 3);
	// 77 is a value no call here would store, so finding it unchanged shows that a failed lookup
	// leaves the level alone.
	int markerLevel = 77;
	EXPECT_EQ(lua_getprofilemarker(L, 1, &markerLevel), -1); // index == count
	EXPECT_EQ(lua_getprofilemarker(L, -1, &markerLevel), -1);
	EXPECT_EQ(markerLevel, 77);
	EXPECT_EQ(lua_getprofilemarker(L, 0, &markerLevel), 3);
	// The marker was pushed straight from the test, outside any call, so its level is 0.
	EXPECT_EQ(markerLevel, 0);
}

TEST_F(ProfileMarkerTest, IdsBelowOnePopTheTopMarker)
{
	lua_pushprofilemarker(L, 0); // empty: nothing happens
	EXPECT_EQ(MarkerCount(L), 0);
	lua_pushprofilemarker(L, 1);
	lua_pushprofilemarker(L, 2);
	lua_pushprofilemarker(L, -4);
	EXPECT_EQ(MarkerCount(L), 1);
	EXPECT_EQ(lua_getprofilemarker(L, 0, nullptr), 1);
	lua_pushprofilemarker(L, 0);
	EXPECT_EQ(MarkerCount(L), 0);
	// Popping by id does not go through the hook, unlike the pops of a failed pcall.
	EXPECT_TRUE(calls.empty());
}

// Cut to 16 bits, 65536 would become 0 and pop marker 4, and 65537 would become marker 1, so the
// ids must be refused before they are narrowed.
TEST_F(ProfileMarkerTest, IdsBeyondSixteenBitsAreRefused)
{
	lua_pushprofilemarker(L, 4);
	for (const char* code : {"mark(32768)", "mark(65536)", "mark(65537)"})
	{
		auto result = RunLua(L, code);
		EXPECT_EQ(result.status, LUA_ERRRUN) << code;
		EXPECT_NE(result.text.find("profiling marker id"), std::string::npos) << result.text;
	}
	// 32767 is the largest id accepted; mark(0) pops it again and leaves marker 4 on top.
	EXPECT_EQ(RunLua(L, "mark(32767) mark(0)").status, 0);
	EXPECT_EQ(MarkerCount(L), 1);
	EXPECT_EQ(lua_getprofilemarker(L, 0, nullptr), 4);
}

TEST_F(ProfileMarkerTest, NewThreadsStartWithAnEmptyStack)
{
	lua_pushprofilemarker(L, 1);
	lua_State* co = lua_newthread(L);
	EXPECT_EQ(MarkerCount(co), 0);
	lua_pushprofilemarker(co, 2);
	lua_pushprofilemarker(co, 3);
	EXPECT_EQ(MarkerCount(co), 2);
	EXPECT_EQ(MarkerCount(L), 2); // the thread at stack index 1 is counted
	// With the thread gone from index 1, the same call counts L's own single marker.
	lua_pop(L, 1);
	EXPECT_EQ(MarkerCount(L), 1);
	lua_gc(L, LUA_GCCOLLECT, 0); // frees the thread and its markers
}

// No hook is set here, so the failed pcall, the yield and the second resume must all work without
// one.
TEST(ProfileMarkerWithoutHook, AFailedPcallStillPopsTheInnerMarkers)
{
	LuaTestState L;
	lua_register(L, "mark", Mark);
	ASSERT_EQ(RunLua(L, "mark(1) pcall(function() mark(2) error('x') end)").status, 0);
	EXPECT_EQ(MarkerCount(L), 1);
	EXPECT_EQ(lua_getprofilemarker(L, 0, nullptr), 1);
	ASSERT_EQ(RunLua(L, "local co = coroutine.wrap(function() mark(3) coroutine.yield() end) co() co()").status, 0);
}

// The switch is read at each allocation, so a test can run out of memory at a chosen moment.
struct FailingAllocator
{
	bool fail = false;
};

void* Allocate(void* ud, void* ptr, size_t, size_t nsize)
{
	// Freeing works even while the switch is on; only requests for memory are turned down.
	if (nsize == 0)
	{
		std::free(ptr);
		return nullptr;
	}
	if (static_cast<FailingAllocator*>(ud)->fail)
		return nullptr;
	return std::realloc(ptr, nsize);
}

int PushUnderFailingAllocator(lua_State* L)
{
	auto* allocator = static_cast<FailingAllocator*>(lua_touserdata(L, 1));
	// Switched on only here, inside the protected call, so that creating the state still gets its
	// memory. The thread has no markers yet, and the first push has to allocate.
	allocator->fail = true;
	lua_pushprofilemarker(L, 5);
	return 0;
}

TEST(ProfileMarkerMemory, GrowingWithoutMemoryRaisesTheMemoryError)
{
	FailingAllocator allocator;
	lua_State* L = lua_newstate(Allocate, &allocator);
	ASSERT_NE(L, nullptr);
	EXPECT_EQ(lua_cpcall(L, PushUnderFailingAllocator, &allocator), LUA_ERRMEM);
	allocator.fail = false;
	EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
	// The failed push must leave no half-added marker behind.
	EXPECT_EQ(MarkerCount(L), 0);
	lua_close(L);
}

} // namespace
