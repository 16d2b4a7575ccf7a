// The Linux host's alerts: one open at a time, answered by the headless driver's user (the
// test), with the listener's "completion" event carrying the 1-based index and the action.
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaReference.h"
#include "linux/Vyr_LinuxPlatform.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Gives each test its own platform and Lua state. The Lua listener adds one line per event to the
// answers table, which Answers joins with commas, so both the order and the number of events can
// be checked. The context is deleted in TearDown, while the platform it was made with still
// exists.
class LinuxAlertsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fContext = Vyr::LuaContext::New(fPlatform.GetAllocator(), fPlatform, nullptr, nullptr);
		ASSERT_NE(nullptr, fContext);
		luaL_openlibs(L());
		ASSERT_EQ(0, luaL_dostring(L(), "answers = {}\n"
										"function listener(event)\n"
										"  answers[#answers + 1] = event.name .. ' ' .. event.index .. ' ' .. event.action\n"
										"end"));
	}
	void TearDown() override { Vyr::LuaContext::Delete(fContext); }

	lua_State* L() const { return fContext->L(); }

	Vyr::LuaResource* Listener()
	{
		lua_getglobal(L(), "listener");
		// Refers to the function at the top of the stack, so the pop has to wait until the
		// resource is built.
		auto* resource = new Vyr::LuaResource(fContext->GetWeakStateHandle(), -1);
		lua_pop(L(), 1);
		return resource;
	}

	void* Show(const char* title, std::initializer_list<const char*> labels)
	{
		std::vector<const char*> buttons(labels);
		return fPlatform.ShowNativeAlert(title, "message", buttons.data(), int(buttons.size()), Listener());
	}

	std::string Answers()
	{
		EXPECT_EQ(0, luaL_dostring(L(), "return table.concat(answers, ', ')"));
		// Copies the text before the pop, after which Lua may collect the string.
		std::string text = lua_tostring(L(), -1);
		lua_pop(L(), 1);
		return text;
	}

	// The cast is valid only while a HeadlessAlertDriver is installed.
	const Vyr::HeadlessAlertDriver& Driver()
	{
		return static_cast<const Vyr::HeadlessAlertDriver&>(fPlatform.GetAlerts().GetDriver());
	}

	Vyr::LinuxPlatform fPlatform;
	Vyr::LuaContext* fContext = nullptr;
};

TEST_F(LinuxAlertsTest, OneAlertAtATimeWithClickedAndCancelledAnswers)
{
	void* first = Show("Save?", {"Yes", "No", "Later"});
	ASSERT_NE(nullptr, first);
	// Refused while the first is open, and never presented: the driver's list stays at one entry.
	EXPECT_EQ(nullptr, Show("Second", {"OK"}));
	ASSERT_EQ(1u, Driver().presented.size());
	EXPECT_EQ("Save?", Driver().presented[0].title);
	EXPECT_EQ((std::vector<std::string>{"Yes", "No", "Later"}), Driver().presented[0].buttonLabels);

	// The driver counts buttons from 0 and Lua from 1, so button 1, "No", arrives as index 2.
	fPlatform.GetAlerts().Complete(1, false);
	EXPECT_EQ("completion 2 clicked", Answers());
	EXPECT_FALSE(fPlatform.GetAlerts().HasOpenAlert());

	void* second = Show("Again", {"OK", "Cancel"});
	ASSERT_NE(nullptr, second);
	fPlatform.CancelNativeAlert(first, 0);
	EXPECT_TRUE(fPlatform.GetAlerts().HasOpenAlert()) << "a closed alert's handle cancels nothing";
	fPlatform.CancelNativeAlert(second, 0);
	EXPECT_EQ("completion 2 clicked, completion 1 cancelled", Answers());
	// Cancelling twice must not send a second event, so the answers stay the same.
	fPlatform.CancelNativeAlert(second, 0);
	EXPECT_EQ("completion 2 clicked, completion 1 cancelled", Answers());
}

TEST_F(LinuxAlertsTest, TheRuntimeErrorAlertShowsReadableTextAndMayQuit)
{
	int quits = 0;
	fPlatform.SetQuitHandler([&quits]
		{ ++quits; });
	// The leading "?:0: " carries no position and is removed, while the real position in the
	// second line stays.
	fPlatform.RuntimeErrorNotification("Runtime error", "?:0: attempt to call a nil value\nmain.lua:3: here");
	ASSERT_EQ(1u, Driver().runtimeErrors.size());
	EXPECT_EQ("Runtime error", Driver().runtimeErrors[0].title);
	EXPECT_EQ("attempt to call a nil value\nmain.lua:3: here", Driver().runtimeErrors[0].message);
	EXPECT_EQ((std::vector<std::string>{"OK"}), Driver().runtimeErrors[0].buttonLabels);
	EXPECT_EQ(0, quits) << "a headless run goes on";

	Vyr::HeadlessAlertDriver quitting;
	quitting.quitOnRuntimeError = true;
	fPlatform.GetAlerts().SetDriver(&quitting);
	fPlatform.RuntimeErrorNotification("Runtime error", "boom");
	EXPECT_EQ(1, quits);
	// The driver is a local that dies before the platform, so it must be taken out first.
	fPlatform.GetAlerts().SetDriver(nullptr);
}

} // namespace
