// A watched host's "networkStatus" event from the flags the platform reports, and which
// hosts the notifier makes report.

#include "Vyr_NetworkReachability.h"

#include "orvane/OrvaneLua.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

// Owns one Lua state for a test. It is declared before the objects that use the state, so that it
// is closed after they are destroyed.
struct LuaState
{
	LuaState() :
		L(OrvaneLuaNew(0))
	{
	}
	~LuaState() { OrvaneLuaDelete(L); }
	lua_State* L;
};

// A listener that keeps the events in the global table of that name.
OrvaneLuaRef NewRecorder(lua_State* L, const char* name = "events")
{
	lua_newtable(L);
	lua_setglobal(L, name);
	// For "events" the chunk reads: return function(event) events[#events + 1] = event end.
	// Running it leaves the function on top of the stack, where the reference is taken; the pop
	// then leaves the stack as it was. Since the table was created anew above, counting starts at
	// zero.
	const std::string code = std::string("return function(event) ") + name + "[#" + name + " + 1] = event end";
	luaL_dostring(L, code.c_str());
	OrvaneLuaRef listener = OrvaneLuaNewRef(L, -1);
	lua_pop(L, 1);
	return listener;
}

int EventCount(lua_State* L, const char* name = "events")
{
	const std::string code = std::string("return #") + name;
	luaL_dostring(L, code.c_str());
	const int count = int(lua_tointeger(L, -1));
	lua_pop(L, 1);
	return count;
}

// Needs at least one recorded event, which is why callers assert the count first: with an empty
// table the field would be read from nil, a Lua error. A field the event lacks reads as false. The
// three values popped are the table, the event and the field.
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
	// The rows differ by single bits. Adding 0x40000 to 0x2 turns Wi-Fi into cellular, 0x4 adds
	// the required connection, and adding 0x1 to 0x6 makes the host unreachable, Wi-Fi included.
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
		Vyr::ReachabilityNotifier notifier;
		Orvane::LinuxReachability watched(state.L, "example.org", std::move(reachability), notifier, 0.0);
		watched.SetListener(state.L, NewRecorder(state.L));
		notifier.NotifyChange();
		// The count is read straight after the call, so the event has to be delivered within
		// NotifyChange() itself.
		ASSERT_EQ(1, EventCount(state.L)) << std::hex << flags;
		EXPECT_EQ(testCase.reachable, LastField(state.L, "isReachable")) << std::hex << flags;
		EXPECT_EQ(testCase.connectionRequired, LastField(state.L, "isConnectionRequired")) << std::hex << flags;
		EXPECT_EQ(testCase.cellular, LastField(state.L, "isReachableViaCellular")) << std::hex << flags;
		EXPECT_EQ(testCase.wifi, LastField(state.L, "isReachableViaWiFi")) << std::hex << flags;
		watched.SetListener(state.L, nullptr);
	}
}

TEST(NetworkReachability, OnlyHostsWithAnAddressReport)
{
	LuaState state;
	Vyr::ReachabilityNotifier notifier;
	Orvane::LinuxReachability loopback(state.L, "127.0.0.1", notifier, 100.0);
	Orvane::LinuxReachability empty(state.L, "", notifier, 100.0);
	EXPECT_TRUE(loopback.IsValid());
	EXPECT_FALSE(empty.IsValid());
	loopback.SetListener(state.L, NewRecorder(state.L, "loopback"));
	empty.SetListener(state.L, NewRecorder(state.L, "empty"));
	// Both hosts were watched from time 100.0. At 104.9 nothing may be sent yet and at 105.0 the
	// first report is due, so the delay is five seconds. The change that follows brings the second
	// event.
	notifier.NotifyFirstTimeIfDue(104.9);
	EXPECT_EQ(0, EventCount(state.L, "loopback"));
	notifier.NotifyFirstTimeIfDue(105.0);
	notifier.NotifyChange();
	EXPECT_EQ(2, EventCount(state.L, "loopback"));
	EXPECT_EQ(0, EventCount(state.L, "empty")) << "an empty address never reports";
	{
		// The block destroys this host before the next change. The notifier must then skip it and
		// still reach the loopback host, whose count goes from 2 to 3.
		Orvane::LinuxReachability gone(state.L, "localhost", notifier, 100.0);
		gone.SetListener(state.L, NewRecorder(state.L, "gone"));
		gone.SetListener(state.L, nullptr);
	}
	notifier.NotifyChange();
	EXPECT_EQ(3, EventCount(state.L, "loopback")) << "a deleted host leaves the notifier";
	loopback.SetListener(state.L, nullptr);
	empty.SetListener(state.L, nullptr);
}

} // namespace
