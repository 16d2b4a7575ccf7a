// The whole road headless: the game opens the menu, a tap on a level in the stand-in menu posts
// the selection back, the game receives its pattern, asks for its levels file, and goes home.
#include "PluginHost.h"
#include "Vyr_CommunicationDelegate.h"

#include "MenuPresenter.h"
#include "PatternMessage.h"
#include "StandInMenu.h"
#include "Testing.h"

#include <future>

namespace VyrTest
{
namespace
{

// One round is not enough when work run by a drain queues more work, such as a tap whose selection
// goes back to the game. Five rounds let such chains end before the test looks at the result.
void DrainAll(UI::Testing::TestHost& ui)
{
	for (int i = 0; i < 5; ++i)
	{
		ui.drain();
	}
}

TEST(MenuRoad, TheGameOpensTheMenuAndReceivesTheChosenPattern)
{
	PluginGameCommunication::Environment selection;
	selection.requestCurrentLevels = [] {};
	// The path is only put together and the disk is not asked: ana/Ana--Cafe gives
	// /levels/ana/Ana--Cafe/tile-assets/pattern.png, the text expected at the end.
	selection.patternURL = [](const std::string& id) -> std::optional<std::filesystem::path>
	{ return std::filesystem::path("/levels") / id / "tile-assets/pattern.png"; };
	selection.center = &Kit::NotificationCenter::defaultCenter();
	selection.pool = Kit::TaskPool::makeInline();
	auto menu = std::make_shared<StandInMenu>(std::vector<std::string>{"painter-jo/Jo--Harbour", "ana/Ana--Cafe"},
		std::make_shared<PluginGameCommunication>(selection));
	menu->setControllerFlag(false);
	UI::Testing::TestHost ui([menu]
		{ return menu->body(); });
	// Set only now because the handler holds the test host by reference; the host in turn shares
	// ownership of the menu.
	menu->setChangeHandler([&ui]
		{ ui.host().markDirty(); });
	Vyr::CommunicationDelegate::Shared().SetMenuHost(menu);

	PluginHost game;
	// received is a global so that later Run calls can read it; bridge is local to this chunk, so
	// each later chunk requires it again.
	ASSERT_EQ(game.Run("local bridge = require 'plugin.nativeGameCommunication'\n"
					   "received = {}\n"
					   "bridge.listen(function(e) received[#received + 1] = e.type .. '=' .. e.message end)\n"
					   "bridge.sendMessage('showMenu', '{\"language\":\"en\",\"localizations\":{}}')"),
		"");
	MenuPresenter::Environment levels;
	// The promise is fulfilled before the task is returned, so the levels path is ready as soon as
	// it is asked for.
	levels.levels = {[] {}, []
		{
			std::promise<std::string> path;
			path.set_value("/levels/levels_bundled.json");
			return Kit::Task<std::string>(path.get_future().share()); },
		nullptr};
	levels.pool = Kit::TaskPool::makeInline();
	// The presenter is already there before any drain, while the menu itself is checked only after
	// the drains.
	auto presenter = Vyr::CommunicationDelegate::Shared().GetMenuPresenter();
	ASSERT_NE(presenter, nullptr);
	ASSERT_EQ(presenter->myCon(), menu);
	DrainAll(ui);
	ASSERT_NE(menu->shown(), nullptr);
	EXPECT_EQ(menu->controllerUserInteractionEnabled(), true);
	ui.tapText("ana/Ana--Cafe");
	DrainAll(ui);
	EXPECT_EQ(menu->shown(), nullptr);
	EXPECT_EQ(menu->controllerUserInteractionEnabled(), false) << "the game has its controllers back";

	// A second presenter with a fixed levels path takes over on the same menu, so the answer to
	// getLevelsFile is known text.
	auto answered = MenuPresenter::make(levels);
	answered->setViewController(menu);
	Vyr::CommunicationDelegate::Shared().SetMenuPresenter(answered);
	// The file is asked for before the menu opens again, which puts the path ahead of home in the
	// expected lines.
	ASSERT_EQ(game.Run("local bridge = require 'plugin.nativeGameCommunication'\n"
					   "bridge.sendMessage('getLevelsFile', '')\n"
					   "bridge.sendMessage('showMenu', '{}')"),
		"");
	DrainAll(ui);
	ui.tapText("Home");
	DrainAll(ui);
	// Joining the lines into one string checks their number, order and text in a single
	// comparison.
	ASSERT_EQ(game.Run("result = table.concat(received, '\\n')"), "");
	lua_getglobal(game.L, "result");
	// The text is copied before the pop, since Lua's pointer is only good while the value is held.
	std::string received = lua_tostring(game.L, -1);
	lua_pop(game.L, 1);
	const std::string selectionText = PatternMessage{"Ana--Cafe", "/levels/ana/Ana--Cafe/tile-assets/pattern.png"}.encoded();
	// The last line starts with the equals sign because the home message has an empty type.
	EXPECT_EQ(received,
		"swiftMenuSelection=" + selectionText + "\ngameLevelsPath=/levels/levels_bundled.json\n=home");
	EXPECT_NE(selectionText.find("\\/levels\\/ana"), std::string::npos);
	// The delegate is shared by the whole process, so the menu is taken out before the next test.
	Vyr::CommunicationDelegate::Shared().SetMenuHost(nullptr);
}

} // namespace
} // namespace VyrTest
