/*
 * Tests the messages between a game's Lua code, the communication delegate and the menus. Both
 * directions share one notification name, and the "from" field tells Lua's own messages from the
 * rest. Posts are delivered through the main queue, so the tests drain it before they check what
 * arrived; the fixture records the notifications, the menu host and the Lua events. The delegate
 * is a shared object, so its state must be given up when a Lua state closes.
 */
#include "BridgeFixture.h"

#include "MenuPresenter.h"
#include "PatternMessage.h"

namespace VyrTest
{
namespace
{

using BridgeMessaging = BridgeFixture;

TEST_F(BridgeMessaging, NothingIsObservedBeforeTheFirstListen)
{
	ASSERT_EQ(host.Run("bridge.sendMessage('showMenu', '{}')"), "");
	Drain();
	EXPECT_TRUE(menuHost->presented.empty());
	EXPECT_FALSE(Vyr::CommunicationDelegate::Shared().IsObserving());
	ASSERT_EQ(posted.size(), 1u) << "the message was posted, but nobody listened";
	PostFromMenu("gameLevelsPath", "/levels.json");
	Drain();
	EXPECT_EQ(Events(), "");
}

TEST_F(BridgeMessaging, MessagesAreTextAndPostedOnlyAfterTheCallReturns)
{
	ASSERT_EQ(host.Run("bridge.sendMessage(1, 2.5) bridge.sendMessage('a', 1000000) bridge.sendMessage('b', nil)"
					   " bridge.sendMessage('c', '3.50') bridge.sendMessage({}, true)"),
		"");
	EXPECT_TRUE(posted.empty());
	Drain();
	std::vector<std::string> seen;
	for (const auto& note : posted)
	{
		seen.push_back(*note.value("type") + "=" + *note.value("message") + "@" + *note.value("from"));
	}
	// Numbers are written with six significant digits, so 1000000 becomes 1e+06, while the string
	// '3.50' keeps its text. The nil, the table and the boolean become empty texts, not missing
	// fields.
	EXPECT_EQ(seen, (std::vector<std::string>{"1=2.5@luaCode", "a=1e+06@luaCode", "b=@luaCode", "c=3.50@luaCode", "=@luaCode"}));
}

TEST_F(BridgeMessaging, LuaRequestsGoToThePresenterAndNeverBackToLua)
{
	ASSERT_EQ(host.Run("bridge.listen(record)"
					   " bridge.sendMessage('showMenu', '{\"language\":\"de\"}')"
					   " bridge.sendMessage('menu', 'home') bridge.sendMessage('swiftMenuSelection', '{}')"
					   " bridge.sendMessage('unknown', 'x')"),
		"");
	Drain();
	ASSERT_EQ(menuHost->presented.size(), 1u);
	EXPECT_EQ(menuHost->presented[0]->settings.language, "de");
	// The listener is registered, so an empty list shows that Lua's own messages are not echoed to
	// it, even those with types and texts the menus use.
	EXPECT_EQ(Events(), "");
	ASSERT_EQ(host.Run("bridge.sendMessage('forceClose', 'anything')"), "");
	Drain();
	EXPECT_EQ(menuHost->shown, nullptr);
}

TEST_F(BridgeMessaging, TheNewestListenerAloneGetsTheMenusMessages)
{
	// The second listener is a table: its method is named after the event and takes the table
	// itself as the first argument.
	ASSERT_EQ(host.Run("f = {} g = {}"
					   " bridge.listen(function(e) f[#f + 1] = e.message end)"
					   " bridge.stopListening()"
					   " bridge.listen({PluginGameCommunicationEvent = function(self, e) g[#g + 1] = e.message end})"),
		"");
	PostFromMenu("", "home");
	Drain();
	ASSERT_EQ(host.Run("assert(#f == 0 and #g == 1 and g[1] == 'home', #f .. ' ' .. #g)"), "");
}

TEST_F(BridgeMessaging, ARepeatedListenObservesOnceAndReplacesTheListener)
{
	ASSERT_EQ(host.Run("count = 0 bridge.listen(record) bridge.listen(record)"
					   " bridge.listen(function(e) count = count + 1 end)"),
		"");
	EXPECT_EQ(Kit::NotificationCenter::defaultCenter().observerCount("PluginGameCommunication"), 2u)
		<< "the fixture's observer and the delegate's one";
	PostFromMenu("gameLevelsPath", "/a.json");
	Drain();
	// One post gives one call, so the repeated listens did not add observers, and the empty events
	// below show that the replaced listener stays silent.
	ASSERT_EQ(host.Run("assert(count == 1, count)"), "");
	EXPECT_EQ(Events(), "");
}

TEST_F(BridgeMessaging, ANonListenerIsLoggedAndReceivesNothing)
{
	ASSERT_EQ(host.Run("bridge.listen(42)"), "");
	EXPECT_NE(host.log.find("Error: You need to set a listener in listener method"), std::string::npos);
	// Observation starts even though the listener was rejected.
	EXPECT_TRUE(Vyr::CommunicationDelegate::Shared().IsObserving());
	PostFromMenu("", "menu");
	Drain();
	EXPECT_EQ(Events(), "");
}

TEST_F(BridgeMessaging, MenuMessagesRestoreTheControllerFlagAsTheyShould)
{
	struct Case
	{
		const char* type;
		const char* message;
		bool restores;
	};
	ASSERT_EQ(host.Run("bridge.listen(record)"), "");
	for (const Case& c : {Case{"", "home", true}, Case{"", "menu", true}, Case{"swiftMenuSelection", "{}", true},
			 Case{"gameLevelsPath", "/levels.json", false}, Case{"other", "x", false}})
	{
		// Starts from false so that the effect shows: showMenu sets the flag to true, and a
		// restoring message puts back the false from before the menu. A message that does not
		// restore leaves it true.
		menuHost->controllerFlag = false;
		ASSERT_EQ(host.Run("bridge.sendMessage('showMenu', '{}')"), "");
		Drain();
		ASSERT_EQ(menuHost->controllerFlag, true) << "a menu takes the controller";
		PostFromMenu(c.type, c.message);
		Drain();
		EXPECT_EQ(menuHost->controllerFlag, !c.restores) << c.type << " " << c.message;
		// Closes the menu so that the next case opens a new one.
		ASSERT_EQ(host.Run("bridge.sendMessage('forceClose', '')"), "");
		Drain();
	}
	// All five messages reach Lua in order, whether they restore the flag or not. An empty type
	// leaves nothing before the bar.
	EXPECT_EQ(Events(), "|home,|menu,swiftMenuSelection|{},gameLevelsPath|/levels.json,other|x");
}

TEST_F(BridgeMessaging, WithoutAControllerContainerMessagesStillReachLua)
{
	ASSERT_EQ(host.Run("bridge.listen(record) bridge.sendMessage('showMenu', '{}')"), "");
	Drain();
	PostFromMenu("", "home");
	Drain();
	// With no flag to take or restore, none is created.
	EXPECT_EQ(menuHost->controllerFlag, std::nullopt);
	EXPECT_EQ(Events(), "|home");
}

// Absent fields must arrive as nil, not as empty texts. The first message has no "from" and the
// second an unfamiliar one, and both are still delivered.
TEST_F(BridgeMessaging, AMenuMessageWithoutFieldsReachesLuaWithoutThem)
{
	ASSERT_EQ(host.Run("seen = {} bridge.listen(function(e) seen[#seen + 1] = tostring(e.type) .. tostring(e.message) end)"), "");
	Kit::NotificationCenter::defaultCenter().post("PluginGameCommunication", {{"type", "t"}});
	Kit::NotificationCenter::defaultCenter().post("PluginGameCommunication", {{"message", "m"}, {"from", "elsewhere"}});
	Drain();
	ASSERT_EQ(host.Run("assert(seen[1] == 'tnil' and seen[2] == 'nilm', table.concat(seen, ','))"), "");
}

TEST_F(BridgeMessaging, AMessageFromABackgroundThreadIsDeliveredOnTheMainQueue)
{
	ASSERT_EQ(host.Run("bridge.listen(record)"), "");
	std::thread menu([]
		{ PostFromMenu("swiftMenuSelection", PatternMessage{"a--b", "/p/a.png"}.encoded()); });
	// After the join the post has certainly been made, so the empty list that follows shows
	// delivery waiting for the drain, not a slow thread.
	menu.join();
	EXPECT_EQ(Events(), "");
	Drain();
	// The encoded JSON writes each slash as \/, and Lua receives that text unchanged.
	EXPECT_EQ(Events(), "swiftMenuSelection|{\"id\":\"a--b\",\"image\":\"\\/p\\/a.png\"}");
}

TEST_F(BridgeMessaging, LockOrientationPostsTheTextAsTheSenderObject)
{
	ASSERT_EQ(host.Run("bridge.lockOrientation('landscape') bridge.lockOrientation(1)"), "");
	EXPECT_TRUE(posted.empty());
	Drain();
	ASSERT_EQ(posted.size(), 2u);
	EXPECT_EQ(posted[0].name, "ChangeOrientation");
	// The text travels as the notification's object and the user info stays empty. The number 1
	// becomes the text "1".
	EXPECT_EQ(posted[0].object, "landscape");
	EXPECT_TRUE(posted[0].userInfo.empty());
	EXPECT_EQ(posted[1].object, "1");
}

// Uses its own host in an inner block, since the fixture's would stay open until the test ended.
TEST(BridgeLifetime, AMessageAfterTheStateClosedIsDropped)
{
	auto menuHost = std::make_shared<RecordingMenuHost>();
	Vyr::CommunicationDelegate::Shared().SetMenuHost(menuHost);
	{
		PluginHost host;
		ASSERT_EQ(host.Run("local bridge = require 'plugin.nativeGameCommunication'"
						   " bridge.listen(function(e) error('must not run') end)"),
			"");
		// Left in the queue on purpose: it is drained only after the state has closed, so delivery
		// must notice that the listener is gone.
		BridgeFixture::PostFromMenu("", "home");
	}
	EXPECT_EQ(Vyr::CommunicationDelegate::Shared().GetLuaState(), nullptr);
	EXPECT_EQ(Vyr::CommunicationDelegate::Shared().GetListener(), nullptr);
	EXPECT_FALSE(Vyr::CommunicationDelegate::Shared().IsObserving());
	BridgeFixture::PostFromMenu("", "menu");
	BridgeFixture::Drain();
	// The shared delegate outlives this test, so the recording host is taken out again.
	Vyr::CommunicationDelegate::Shared().SetMenuHost(nullptr);
}

} // namespace
} // namespace VyrTest
