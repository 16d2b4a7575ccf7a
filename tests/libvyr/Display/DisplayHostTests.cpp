// The display on a host of the test's own: it links no runtime and asks its host, through
// Vyr::MRuntime, for the clock, the frame, the properties, the guard and event delivery.
// A media session suspends that same host.

#include "TestPlatform.h"

#include "Core/Vyr_Scheduler.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_GLRenderingStream.h"
#include "Display/Scene/Vyr_HitEvent.h"
#include "Events/Vyr_Event.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"
#include "Lua/Vyr_RuntimeInterfaces.h"
#include "Media/Vyr_PlatformMediaProvider.h"
#include "Physics/Vyr_PhysicsWorld.h"

#include "lauxlib.h"
#include "lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Implements the runtime interface with plain settable fields and a log, so that a Display can run
// without the real runtime. Tests set the frame, the clock or the properties, call the display or
// dispatch an event, then compare Lua globals and the order of log entries. The host is also the
// Lua context's host and the display's frame delegate, so all of their callbacks end in the same
// log. DisplayHost builds a new host for each test and empties the log before the body runs.
class HostRuntime final : public Vyr::MRuntime, public Vyr::MFrameDelegate
{
public:
	explicit HostRuntime(VyrTest::TestPlatform& platform) :
		fPlatform(platform),
		fScheduler(platform.GetAllocator()),
		fWorld(platform.GetAllocator()),
		fContext(Vyr::LuaContext::New(platform.GetAllocator(), platform, this, this))
	{
		// The context is made ready before the Display is constructed, so a display that asks its
		// host for L() finds a usable state.
		fContext->Initialize(platform, this);
		fDisplay = std::make_unique<Vyr::Display>(*this);
		fDisplay->SetFrameDelegate(this);
		fDisplay->Initialize(nullptr, 0, 1, nullptr, nullptr);
	}
	~HostRuntime()
	{
		// The order matters: the display is torn down while the Lua state still exists, and the
		// Display object is freed only after the context. GetDisplay() dereferences fDisplay, so
		// whatever asks for the display while the context is being deleted must still find it.
		fDisplay->Teardown();
		Vyr::LuaContext::Delete(fContext);
		fDisplay.reset();
	}

	// A mask of several bits answers true as soon as one of them is set.
	bool IsProperty(uint16_t mask) const override { return (properties & mask) != 0; }
	uint64_t GetElapsedTime() const override { return elapsedTime; }
	double GetElapsedMS() const override { return elapsedMS; }
	uint32_t GetFrame() const override { return frame; }
	uint8_t GetFPS() const override { return 30; }
	Vyr_Allocator* GetAllocator() const override { return fPlatform.GetAllocator(); }
	Vyr::MPlatform& GetPlatform() const override { return fPlatform; }
	Vyr::LuaContext* GetLuaContext() const override { return fContext; }
	lua_State* L() const override { return fContext->L(); }
	// The interface hands out a mutable reference from a const method, so the member's constness
	// is cast away here and in GetPhysicsWorld().
	Vyr::Scheduler& GetScheduler() const override { return const_cast<Vyr::Scheduler&>(fScheduler); }
	void DispatchEvent(const Vyr::MEvent& event) override
	{
		// Logged before dispatch, so an event's name stands ahead of whatever its listeners add to
		// the log.
		log.push_back(event.Name());
		event.Dispatch(L(), *this);
	}
	void Suspend(bool) override { log.push_back("suspend"); }
	void Resume(bool) override { log.push_back("resume"); }
	Vyr::Display& GetDisplay() const override { return *fDisplay; }
	Vyr::PhysicsWorld& GetPhysicsWorld() const override { return const_cast<Vyr::PhysicsWorld&>(fWorld); }
	Vyr::PlatformOpenALPlayer* GetAudioPlayer() const override { return nullptr; }

	// MLuaHost
	void Begin() const override {}
	void End() const override {}
	void OpenLibraries(lua_State*) override {}
	void DidOpenLibraries() override {}
	void DidRunStartupChunk(lua_State*) override {}
	void BeginListenerCall() override { log.push_back("begin"); }
	void EndListenerCall() override { log.push_back("end"); }
	bool IsReportingError() const override { return fReportingError; }
	void SetReportingError(bool reporting) override { fReportingError = reporting; }
	int ShowsRuntimeErrors() const override { return 0; }
	bool ExitsOnError() const override { return false; }

	// MFrameDelegate
	void WillDispatchFrameEvent() override { log.push_back("frameHook"); }

	void Run(const char* script)
	{
		// A fatal assertion leaves only this function; the calling test goes on and fails at its
		// own checks.
		ASSERT_EQ(0, luaL_dostring(L(), script)) << lua_tostring(L(), -1);
	}
	std::string Global(const char* name)
	{
		lua_getglobal(L(), name);
		const char* text = lua_tostring(L(), -1);
		// Numbers come back as text, so 7 compares as "7". Values Lua cannot turn into a string,
		// such as nil or a boolean, read as "nil". The copy is made before the pop, since the
		// pointer is only good while the value is on the stack.
		std::string value = text ? text : "nil";
		lua_pop(L(), 1);
		return value;
	}

	uint16_t properties = 0;
	uint64_t elapsedTime = 0;
	double elapsedMS = 0;
	uint32_t frame = 0;
	std::vector<std::string> log;

private:
	VyrTest::TestPlatform& fPlatform;
	Vyr::Scheduler fScheduler;
	Vyr::PhysicsWorld fWorld;
	Vyr::LuaContext* fContext;
	std::unique_ptr<Vyr::Display> fDisplay;
	bool fReportingError = false;
};

class DisplayHost : public ::testing::Test
{
protected:
	// Drops whatever building the host has logged, so each test can compare the complete log.
	void SetUp() override { host.log.clear(); }

	// Declared before the host, which keeps a reference to it and uses its allocator, and
	// therefore destroyed after it.
	VyrTest::TestPlatform platform{"."};
	HostRuntime host{platform};
};

TEST_F(DisplayHost, UpdateRunsTheFrameHookThenSendsBothFrameEventsThroughTheHost)
{
	host.Run(R"(
		Runtime:addEventListener("enterFrame", function(e) frame, time = e.frame, e.time end)
		Runtime:addEventListener("lateUpdate", function(e) late = e.frame end)
	)");
	host.frame = 7;
	host.elapsedMS = 250;
	host.GetDisplay().Update();
	// The whole log is compared, so the hook must run once and before both events, and nothing
	// else may be logged in between.
	EXPECT_EQ((std::vector<std::string>{"frameHook", "enterFrame", "lateUpdate"}), host.log);
	EXPECT_EQ("7", host.Global("frame"));
	EXPECT_EQ("250", host.Global("time"));
	EXPECT_EQ("7", host.Global("late"));
}

TEST_F(DisplayHost, ATouchOverNothingReachesTheHostsRuntimeListenersAtTheHostsTime)
{
	host.Run(R"(Runtime:addEventListener("touch", function(e) phase, time = e.phase, e.time end))");
	host.elapsedMS = 40;
	// The number 40 is not passed to the event; the listener's time has to come from the host's
	// GetElapsedMS().
	host.DispatchEvent(Vyr::TouchEvent(Vyr::TouchEvent::kBegan, 3, 4, 3, 4, 0));
	EXPECT_EQ("began", host.Global("phase"));
	EXPECT_EQ("40", host.Global("time"));
}

TEST_F(DisplayHost, TheHostsFixedOrientationKeepsTheContentOrientation)
{
	Vyr::Display& display = host.GetDisplay();
	const int start = display.GetStream().GetOrientation();
	// Picks a code that differs from the current one, whatever the display starts with, because
	// turning to the same orientation would prove nothing.
	const int turned = start == 2 ? 3 : 2;
	host.properties = Vyr::MRuntime::kFixedOrientationProperty;
	display.OnOrientationChanged(turned);
	EXPECT_EQ(start, display.GetStream().GetOrientation());
	// The same call with the property cleared now takes effect, which shows that the property was
	// what held the first one back.
	host.properties = 0;
	display.OnOrientationChanged(turned);
	EXPECT_EQ(turned, display.GetStream().GetOrientation());
}

TEST_F(DisplayHost, RefreshingTheStreamIsBracketedByTheHostsGuard)
{
	host.GetDisplay().RefreshStream();
	EXPECT_EQ((std::vector<std::string>{"begin", "end"}), host.log);
}

// Adds nothing but the inherited constructors, so the test drives the base class's own session
// code.
class Picker : public Vyr::PlatformMediaProvider
{
public:
	using PlatformMediaProvider::PlatformMediaProvider;
};

TEST_F(DisplayHost, AMediaSessionSuspendsTheHostUnlessAskedNotTo)
{
	for (bool doNotSuspend : {false, true})
	{
		host.log.clear();
		Picker picker(host.GetLuaContext()->GetWeakStateHandle());
		picker.SetFlag(Vyr::PlatformMediaProvider::kDoNotSuspend, doNotSuspend);
		picker.BeginSession(host);
		// EndSession() is given no host, so the resume must reach the one passed to
		// BeginSession().
		picker.EndSession();
		const std::vector<std::string> expected =
			doNotSuspend ? std::vector<std::string>{} : std::vector<std::string>{"suspend", "resume"};
		EXPECT_EQ(expected, host.log) << doNotSuspend;
	}
}

} // namespace
