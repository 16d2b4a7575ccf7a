// The app's menu road headless, on the real menu screens: the game opens the menu through the
// bridge, a tap on a card sends the pattern back, the game asks for its levels file, a loadLevel
// shows the download screen, and Home closes the menu; each message the game hears is checked.
#include "GalleryScreenFixture.h"
#include "PluginHost.h"
#include "Vyr_CommunicationDelegate.h"
#include "Vyr_ControllerGate.h"
#include "Vyr_PatternsMenu.h"

#include "BridgeMessage.h"
#include "MenuPresenter.h"
#include "MenuServices.h"
#include "PatternMessage.h"

// Declared by hand with C linkage so that the fixture can refer to the plugin's opener by its
// symbol.
extern "C" int luaopen_plugin_nativeGameCommunication(lua_State* L);

namespace
{

using Lines = std::vector<std::string>;

// Joins a Lua game, the bridge, the presenter and the gallery screens through the shared delegate.
// A test calls send() to speak as the game, or taps a screen and calls frames(), and then compares
// heard() with the expected lines. Since heard() empties the list, each comparison covers only
// what came after the previous one.
class PatternsMenuRoad : public ::testing::Test, protected ScreenTest::GalleryScreenFixture
{
protected:
	PatternsMenuRoad()
	{
		// Taking the address makes the linker bring the opener in, although nothing here calls it;
		// volatile keeps the compiler from dropping a variable that is otherwise unused.
		static volatile auto sOpener = &luaopen_plugin_nativeGameCommunication;
		(void)sOpener;
		PluginGameCommunication::Environment selection;
		selection.requestCurrentLevels = [] {};
		selection.patternURL = [this](const std::string& id)
		{ return assets->patternURL(id); };
		// The post callback below uses the same default centre. With another centre here, the
		// bridge would not hear what the screens post.
		selection.center = &Kit::NotificationCenter::defaultCenter();
		selection.pool = Kit::TaskPool::makeInline();
		bridge = std::make_shared<PluginGameCommunication>(selection);

		GalleryPages pages;
		pages.makeViewModel = [this]
		{ return makeModel(); };
		pages.makeThumbnails = [](const GalleryViewModel&)
		{ return std::make_shared<GalleryThumbnailProvider>(nullptr, bundle()); };
		pages.post = [](const std::string& type, const std::string& message)
		{
			Kit::NotificationCenter::defaultCenter().post(BridgeMessage::notificationName,
				{{BridgeMessage::messageKey, message}, {BridgeMessage::typeKey, type},
					{BridgeMessage::fromKey, BridgeMessage::fromMenu}});
		};
		pages.documents = documents;
		// Called for a fresh set of services: the catalogue, assets, network and bridge are shared
		// with the fixture, while the thumbnail provider is new on each call.
		pages.services = [this]
		{
			MenuServices services;
			services.catalogue = provider;
			services.assets = assets;
			services.thumbnails = std::make_shared<GalleryThumbnailProvider>(nullptr, bundle());
			services.network = network;
			services.bridge = bridge;
			services.post = &MenuServices::postToGame;
			services.mainQueue = &mainQueue;
			services.clock = clock;
			services.pool = Kit::TaskPool::makeInline();
			return services;
		};
		menu = std::make_shared<Vyr::PatternsMenu>(pages);
		// Starting from false means that a true seen after showMenu was set by the opening of the
		// menu.
		menu->SetControllerFlag(false);
		Vyr::CommunicationDelegate::Shared().SetMenuHost(menu);
		// The screen goes up before the two handlers below, which work on its host.
		show([this]
			{ return menu->Body(); });
		host->host().setDismissHandler([this]
			{ menu->Dismissed(); });
		menu->SetChangeHandler([this]
			{ host->host().markDirty(); });

		// A constructor cannot use the ASSERT macros, because they return from the function on
		// failure, so this is an EXPECT.
		EXPECT_EQ(game.Run("local bridge = require 'plugin.nativeGameCommunication'\n"
						   "received = {}\n"
						   "bridge.listen(function(e) received[#received + 1] = e.type .. '=' .. e.message end)"),
			"");
		MenuPresenter::Environment environment;
		// Resetting the check date and finding the levels file both go to the fixture's catalogue
		// provider, so getLevelsFile is answered from the same data that the screens show.
		environment.levels = {[this]
			{ provider->clearMostRecentCheckedLevelsDate(); },
			[this]
			{ return provider->currentLevelsFilePath(); },
			nullptr};
		environment.pool = Kit::TaskPool::makeInline();
		presenter = MenuPresenter::make(environment);
		presenter->setViewController(menu);
		Vyr::CommunicationDelegate::Shared().SetMenuPresenter(presenter);
	}
	// The menu's callbacks capture this fixture, and the delegate outlives it, so the delegate
	// must let go of the menu before the members are destroyed.
	~PatternsMenuRoad() override { Vyr::CommunicationDelegate::Shared().SetMenuHost(nullptr); }

	// The app's frames: the shared main queue (the bridge and the presenter), then the screens.
	void frames()
	{
		// A bridge message can change a screen and a screen can post a message, so the two are run
		// in turn several times. The queue goes first so that the screens settle on what this
		// round delivered.
		for (int i = 0; i < 6; ++i)
		{
			Kit::MainQueue::shared().drain();
			settle();
		}
	}

	// Both texts are pasted into single-quoted Lua strings, so they must hold no single quote,
	// backslash or line break; the double quotes of JSON are fine. A failed assertion leaves only
	// this helper, and the calling test goes on.
	void send(const std::string& type, const std::string& message)
	{
		ASSERT_EQ(game.Run("require('plugin.nativeGameCommunication').sendMessage('" + type + "', '" + message + "')"),
			"");
		frames();
	}

	// What the game heard since the last call.
	Lines heard()
	{
		Lines lines;
		lua_getglobal(game.L, "received");
		// Lua arrays start at 1. Each element is popped again before the next round, so index -1
		// is the table whenever the length is read.
		for (int i = 1; i <= int(lua_objlen(game.L, -1)); ++i)
		{
			lua_rawgeti(game.L, -1, i);
			lines.push_back(lua_tostring(game.L, -1));
			lua_pop(game.L, 1);
		}
		lua_pop(game.L, 1);
		// The listener looks up the global received on each call, so it carries on with the new
		// empty table.
		game.Run("received = {}");
		return lines;
	}

	VyrTest::PluginHost game;
	std::shared_ptr<Vyr::PatternsMenu> menu;
	std::shared_ptr<MenuPresenter> presenter;
};

TEST_F(PatternsMenuRoad, APatternChosenInTheGalleryReachesTheGameWithItsLevelsFile)
{
	send("showMenu", R"({"language":"en","tab":"allPatterns","localizations":{}})");
	ASSERT_TRUE(menu->IsShown());
	EXPECT_EQ(menu->controllerUserInteractionEnabled(), true) << "the menu has the controllers";
	EXPECT_NO_THROW(host->findText("All Patterns"));
	// Opening the menu sends nothing to the game by itself.
	EXPECT_TRUE(heard().empty());

	// Harbour ships with the app: a tap plays it at once.
	host->tap(host->findId("PainterJo--Harbour"));
	frames();
	EXPECT_FALSE(menu->IsShown()) << host->host().root();
	EXPECT_EQ(menu->controllerUserInteractionEnabled(), false) << "the game has its controllers back";
	const auto image = assets->patternURL("painter-jo/PainterJo--Harbour");
	ASSERT_TRUE(image);
	// The message carries the id without its folder: painter-jo/PainterJo--Harbour is sent as
	// PainterJo--Harbour, with the image path beside it.
	const std::string selection = PatternMessage{"PainterJo--Harbour", image->string()}.encoded();
	// Comparing the whole list also shows that the tap sent one message and no home after it.
	EXPECT_EQ(heard(), Lines{"swiftMenuSelection=" + selection});
	EXPECT_NE(selection.find("\\/tile-assets\\/pattern.png"), std::string::npos);

	send("getLevelsFile", "");
	const Lines answer = heard();
	ASSERT_EQ(answer.size(), 1u);
	// With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
	EXPECT_EQ(answer[0].rfind("gameLevelsPath=", 0), 0u);
	EXPECT_NE(answer[0].find("levels_"), std::string::npos) << answer[0];
}

TEST_F(PatternsMenuRoad, HomeClosesTheMenuOnceAndTheDownloadScreenPlaysALevelThatIsHere)
{
	send("showMenu", R"({"tab":"allPatterns"})");
	ASSERT_TRUE(menu->IsShown());
	host->selectTab("Home");
	frames();
	EXPECT_FALSE(menu->IsShown());
	EXPECT_EQ(heard(), Lines{"=home"});
	EXPECT_EQ(menu->controllerUserInteractionEnabled(), false);

	// The download screen of a level that ships with the app plays it at once and closes.
	send("loadLevel", R"({"id":"painter-jo/PainterJo--Harbour"})");
	EXPECT_FALSE(menu->IsShown()) << host->host().root();
	const Lines played = heard();
	ASSERT_EQ(played.size(), 1u);
	// Only the beginning is compared, since the rest holds an image path that depends on where the
	// assets lie.
	EXPECT_EQ(played[0].rfind("swiftMenuSelection={\"id\":\"PainterJo--Harbour\"", 0), 0u) << played[0];

	// A close from the game that comes before the queued menu goes up finds nothing to close: the
	// menu is shown afterwards all the same.
	ASSERT_EQ(game.Run("local bridge = require('plugin.nativeGameCommunication')\n"
					   "bridge.sendMessage('showMenu', '{}')\n"
					   "bridge.sendMessage('forceClose', '')"),
		"");
	// Both messages went out in one Run call with no frame between them. Two calls of send() would
	// have let the menu open before the close arrived.
	frames();
	EXPECT_TRUE(menu->IsShown());
}

TEST_F(PatternsMenuRoad, WhileTheMenuHasTheControllersTheGameHearsNoPressesButAllReleases)
{
	// The gate asks the menu again for events as they come, so it follows each opening and
	// closing. When the menu has no value yet, false leaves the controllers with the game.
	Vyr::ControllerGate gate([this]
		{ return menu->controllerUserInteractionEnabled().value_or(false); });
	const auto event = [](Uint32 type)
	{
		// The event is zeroed and only its type is filled in, which is all these checks vary.
		SDL_Event e{};
		e.type = type;
		return e;
	};
	EXPECT_FALSE(gate.HandleEvent(event(SDL_CONTROLLERBUTTONDOWN))) << "the game has them before any menu";
	send("showMenu", R"({"tab":"allPatterns"})");
	ASSERT_EQ(menu->controllerUserInteractionEnabled(), true);
	// A true result means the event is held back from the game; stick and hat movement count along
	// with presses.
	for (const Uint32 kept : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERAXISMOTION, SDL_JOYBUTTONDOWN, SDL_JOYHATMOTION})
	{
		EXPECT_TRUE(gate.HandleEvent(event(kept))) << kept;
	}
	// Releases must pass, or a button held down while the menu opens would stay pressed for the
	// game. Device and mouse events are not held back either.
	for (const Uint32 passed : {SDL_CONTROLLERBUTTONUP, SDL_JOYBUTTONUP, SDL_CONTROLLERDEVICEADDED, SDL_MOUSEBUTTONDOWN})
	{
		EXPECT_FALSE(gate.HandleEvent(event(passed))) << passed;
	}
	host->selectTab("Home");
	frames();
	EXPECT_FALSE(gate.HandleEvent(event(SDL_CONTROLLERBUTTONDOWN))) << "Home gives the game its controllers back";
}

} // namespace
