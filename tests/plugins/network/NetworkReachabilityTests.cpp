// A watched host's "networkStatus" event from the flags the platform reports, and when it
// comes: five seconds after watching begins, or at the first change.

#include "Vyr_NetworkReachability.h"

#include "orvane/OrvaneLua.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

struct LuaState
{
	LuaState() :
		L(OrvaneLuaNew(0))
	{
	}
	~LuaState() { OrvaneLuaDelete(L); }
	lua_State* L;
};

// A listener that keeps the events in the global "events".
OrvaneLuaRef NewRecorder(lua_State* L)
{
	luaL_dostring(L, "events = {} return function(event) events[#events + 1] = event end");
	OrvaneLuaRef listener = OrvaneLuaNewRef(L, -1);
	lua_pop(L, 1);
	return listener;
}

int EventCount(lua_State* L)
{
	luaL_dostring(L, "return #events");
	const int count = int(lua_tointeger(L, -1));
	lua_pop(L, 1);
	return count;
}

bool LastField(lua_State* L, const char* field)
{
	lua_getglobal(L, "events");
	lua_rawgeti(L, -1, int(lua_objlen(L, -1)));
	lua_getfield(L, -1, field);
	const bool value = lua_toboolean(L, -1) != 0;
	lua_pop(L, 3);
	return value;
}

TEST(NetworkReachability, FlagsBecomeTheEventsFields)
{
	const struct
	{
		uint32_t flags;
		bool reachable, connectionRequired, cellular, wifi;
	} kCases[] = {
		{0x2, true, false, false, true},
		{0x40002, true, false, true, false},
		{0x7, false, true, false, false},
		{0x6, true, true, false, true},
		{0x0, false, false, false, false},
	};
	for (const auto& testCase : kCases)
	{
		LuaState state;
		const uint32_t flags = testCase.flags;
		auto reachability = std::make_unique<Vyr::Reachability>("example.org", [flags]
			{ return std::optional<uint32_t>(flags); });
		Orvane::LinuxReachability watched(state.L, "example.org", std::move(reachability), 0.0);
		watched.SetListener(state.L, NewRecorder(state.L));
		watched.InvokeChangeCallback();
		ASSERT_EQ(1, EventCount(state.L)) << std::hex << flags;
		EXPECT_EQ(testCase.reachable, LastField(state.L, "isReachable")) << std::hex << flags;
		EXPECT_EQ(testCase.connectionRequired, LastField(state.L, "isConnectionRequired")) << std::hex << flags;
		EXPECT_EQ(testCase.cellular, LastField(state.L, "isReachableViaCellular")) << std::hex << flags;
		EXPECT_EQ(testCase.wifi, LastField(state.L, "isReachableViaWiFi")) << std::hex << flags;
		watched.SetListener(state.L, nullptr);
	}
}

TEST(NetworkReachability, TheFirstEventComesAfterFiveSecondsOrAtAChange)
{
	LuaState state;
	auto reachability = std::make_unique<Vyr::Reachability>("h", []
		{ return std::optional<uint32_t>(0x2); });
	Orvane::LinuxReachability watched(state.L, "h", std::move(reachability), 100.0);
	watched.SetListener(state.L, NewRecorder(state.L));
	watched.InvokeFirstTimeChangeCallbackIfNecessary(104.9);
	EXPECT_EQ(0, EventCount(state.L));
	watched.InvokeFirstTimeChangeCallbackIfNecessary(105.0);
	EXPECT_EQ(1, EventCount(state.L));
	watched.InvokeFirstTimeChangeCallbackIfNecessary(200.0);
	EXPECT_EQ(1, EventCount(state.L)) << "only once";
	watched.InvokeChangeCallback();
	EXPECT_EQ(2, EventCount(state.L)) << "every change";

	Orvane::LinuxReachability changedFirst(state.L, "h", std::make_unique<Vyr::Reachability>("h", nullptr), 100.0);
	changedFirst.SetListener(state.L, NewRecorder(state.L));
	changedFirst.InvokeChangeCallback();
	changedFirst.InvokeFirstTimeChangeCallbackIfNecessary(106.0);
	EXPECT_EQ(1, EventCount(state.L)) << "a change is the first event";
	changedFirst.SetListener(state.L, nullptr);

	Orvane::LinuxReachability empty(state.L, "", 100.0);
	empty.SetListener(state.L, NewRecorder(state.L));
	EXPECT_FALSE(empty.IsValid());
	empty.InvokeChangeCallback();
	empty.InvokeFirstTimeChangeCallbackIfNecessary(106.0);
	EXPECT_EQ(0, EventCount(state.L)) << "an empty address never reports";
	empty.SetListener(state.L, nullptr);
	watched.SetListener(state.L, nullptr);
}

} // namespace
