// A Lua state with the bridge library required as a game requires it, a recording menu host
// behind the bridge delegate, and the messages posted on the default notification centre.
#pragma once

#include "PluginHost.h"
#include "RecordingMenuHost.h"
#include "Vyr_CommunicationDelegate.h"

#include "MainQueue.h"
#include "NotificationCenter.h"

#include <vector>

extern "C" int luaopen_plugin_nativeGameCommunication(lua_State* L);

namespace VyrTest
{

class BridgeFixture : public ::testing::Test
{
public:
	BridgeFixture()
	{
		// Keeps the opener linked in; require finds it among the exported symbols.
		static volatile auto sOpener = &luaopen_plugin_nativeGameCommunication;
		(void)sOpener;
		Vyr::CommunicationDelegate::Shared().SetMenuHost(menuHost);
		fToken = Kit::NotificationCenter::defaultCenter().addObserver("PluginGameCommunication", nullptr,
			[this](const Kit::Notification& note)
			{ posted.push_back(note); });
		fOrientationToken = Kit::NotificationCenter::defaultCenter().addObserver("ChangeOrientation", nullptr,
			[this](const Kit::Notification& note)
			{ posted.push_back(note); });
		EXPECT_EQ(host.Run("bridge = require 'plugin.nativeGameCommunication'\n"
						   "events = {}\n"
						   "function record(event) events[#events + 1] = event.type .. '|' .. event.message end"),
			"");
	}
	~BridgeFixture() override
	{
		Drain();
		Kit::NotificationCenter::defaultCenter().removeObserver(fToken);
		Kit::NotificationCenter::defaultCenter().removeObserver(fOrientationToken);
		Vyr::CommunicationDelegate::Shared().SetMenuHost(nullptr);
	}

	static void Drain()
	{
		while (Kit::MainQueue::shared().drain() > 0)
		{
		}
	}

	// Posts a message as the menus post it.
	static void PostFromMenu(const std::string& type, const std::string& message)
	{
		Kit::NotificationCenter::defaultCenter().post(
			"PluginGameCommunication", {{"type", type}, {"message", message}, {"from", "swift"}});
	}

	std::string Events()
	{
		host.Run("result = table.concat(events, ',')");
		lua_getglobal(host.L, "result");
		std::string text = lua_tostring(host.L, -1) ? lua_tostring(host.L, -1) : "";
		lua_pop(host.L, 1);
		return text;
	}

	std::shared_ptr<RecordingMenuHost> menuHost = std::make_shared<RecordingMenuHost>();
	std::vector<Kit::Notification> posted;
	PluginHost host;

private:
	Kit::NotificationCenter::Token fToken = 0;
	Kit::NotificationCenter::Token fOrientationToken = 0;
};

} // namespace VyrTest
