// The gamecenter plug-in as games use it: each scenario of game/ runs in a runtime against the
// local game service, with the service's driver playing the other players. The test reacts to
// the requests a scenario prints for the other side, between frames.
#include "GameDriver.h"
#include "GameService.h"

#include "linux/Vyr_LinuxPlatform.h"
#include "Runtime/Vyr_Runtime.h"
#include "support/TemporaryFolder.h"

#include "plugins/PluginGameHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace VyrTest
{
namespace
{

using namespace Kit::Games;

// What a scenario's callbacks work with. It refers to locals of RunScenario, so it must not be
// kept beyond the callback that receives it.
struct Play
{
	Service& service;
	Driver& driver;
	// Runs frames until done says so (or a generous limit passes); false then.
	std::function<bool(const std::function<bool()>& done)> runUntil;
};

using Setup = std::function<void(Play&)>;
// Given what a frame logged: a scenario's requests are "> " and their words.
using OnText = std::function<void(const std::string& text, Play&)>;

// Runs one scenario from a fresh data folder to its end and returns the whole log. Setup comes
// before the application is loaded, onText after a frame that logged something. It does not judge
// the outcome: a scenario that hits the time limit also returns its log, and ExpectPassed then
// misses the passing text.
std::string RunScenario(const char* scenario, const Setup& setup, const OnText& onText = nullptr)
{
	TemporaryFolder root("vyr-gamecenter");
	// Set before the platform and the runtime are made. The last argument replaces values left by
	// an earlier scenario.
	setenv("ORVANE_DATA_ROOT", root.Path().c_str(), 1);
	setenv("ORVANE_CACHE_ROOT", (root.Path() + "/cache").c_str(), 1);
	setenv("GAMECENTER_SCENARIO", scenario, 1);
	// All scenarios share one service object, which is opened here on the new folder. It stays
	// usable after the run, so tests can inspect it through a new Driver.
	Service& service = Service::shared();
	std::string reason;
	EXPECT_TRUE(service.open(root.Path() + "/GameService", reason)) << reason;
	// Cleared here and again at the end, so that a manual clock set by one scenario does not hold
	// back time in the next.
	service.setClock(nullptr);
	std::string log;
	Vyr_LogSetSink(CaptureLog, &log);
	{
		// The runtime is declared last and therefore destroyed first, while the platform, delegate
		// and driver it worked with still exist. The log sink stays in place until after this
		// block, so what is logged during teardown is kept too.
		Driver driver(service);
		Vyr::LinuxPlatform platform;
		platform.SetResourceDirectory(VYR_GAMECENTER_GAME);
		PluginHostDelegate delegate;
		Vyr::Runtime runtime(platform);
		runtime.SetDelegate(&delegate);
		runtime.SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
		// Any of three texts ends a run: success, a failed check or a Lua runtime error. Without
		// the last two, a broken scenario would wait out the whole limit.
		const auto finished = [&log]
		{
			return log.find("gamecenter checks passed") != std::string::npos || log.find("check failed") != std::string::npos ||
				log.find("ERROR: Runtime error") != std::string::npos;
		};
		// A generous limit for a loaded machine; the scenarios end by themselves well before.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		const auto frame = [&]
		{
			runtime();
			// A frame's pace, so that the loop leaves the machine to the service's thread.
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		};
		// Lets a reaction wait for an effect by running frames itself. It gives up when the
		// scenario ends or the shared deadline passes, and asks done once more, so an effect
		// reached in the last frame still counts.
		Play play{service, driver, [&](const std::function<bool()>& done)
			{
				while (!done() && !finished() && std::chrono::steady_clock::now() < deadline)
				{
					frame();
				}
				return done();
			}};
		// The players, failures and responders have to be in place before the script's first call
		// to the service.
		setup(play);
		EXPECT_EQ(Vyr::Runtime::kMainQueued, runtime.LoadApplication(Vyr::Runtime::LoadParameters()));
		runtime.BeginRunLoop();
		size_t read = 0;
		while (!finished() && std::chrono::steady_clock::now() < deadline)
		{
			frame();
			// What the frame logged: print's texts come without line ends.
			const std::string text = log.substr(read);
			// Moved on before onText is called, because onText may run frames through runUntil.
			// What those frames log lies beyond this position and is handed over after the next
			// frame of this loop, neither lost nor repeated.
			read = log.size();
			if (onText && !text.empty())
			{
				onText(text, play);
			}
		}
	}
	Vyr_LogSetSink(nullptr, nullptr);
	service.setClock(nullptr);
	return log;
}

void ExpectPassed(const std::string& log)
{
	EXPECT_NE(std::string::npos, log.find("gamecenter checks passed")) << log;
	EXPECT_EQ(std::string::npos, log.find("check failed")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: Runtime error")) << log;
}

// Two lowercase digits a byte, the high half first: the byte 0xAB gives 10 and 11, so "ab". The
// unsigned type keeps bytes from 0x80 up from becoming negative indexes.
std::string Hex(const std::string& bytes)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string text;
	for (unsigned char c : bytes)
	{
		text += kDigits[c >> 4];
		text += kDigits[c & 15];
	}
	return text;
}

TEST(GameCenterGame, LibraryTableAndListeners)
{
	// The setup does nothing but must be a callable, as RunScenario calls it without a check;
	// onText may be left out.
	ExpectPassed(RunScenario("library", [](Play&) {}));
}

TEST(GameCenterGame, SignIn)
{
	ExpectPassed(RunScenario("signin", [](Play& play)
		{
			play.driver.setSignedIn(false);
			play.driver.addPlayer("Ada");
			play.driver.setAnswersViews(true); }));
}

TEST(GameCenterGame, ScoresAchievementsAndThePlayer)
{
	const std::string log = RunScenario("scores", [](Play& play)
		{
			Driver& driver = play.driver;
			driver.setSignedIn(true);
			driver.setRestrictions(false, true);
			// Thirty players score from 100 to 3000 in steps of 100. Ada with 100 and Brook with
			// 200 are the two the local player has met.
			for (int i = 1; i <= 30; ++i)
			{
				const Player player = driver.addPlayer(i == 1 ? "Ada" : i == 2 ? "Brook" : "P" + std::to_string(i));
				driver.submitScore(player, "board", i * 100);
				if (i <= 2)
				{
					driver.meet(player);
				}
			}
			driver.defineAchievement({"first.win", "First win", "You won.", "Win once.", false, true});
			driver.defineAchievement({"explorer", "Explorer", "Seen it all.", "Look around.", true, false});
			driver.failNext("loadAchievementDescriptions", Error{unknownError, "The descriptions could not be loaded."});
			const Player ada{"G:ada", "", "Ada", "Ada"};
			const Player me = play.service.localPlayer();
			// The first challenge fills both optional fields and the other two leave them out, so
			// the script sees both shapes.
			driver.addChallenge({ada, me, 2, 1.0e9, 1.1e9, std::string("beat this")});
			driver.addChallenge({ada, me, 1, 1.0e9, std::nullopt, std::nullopt});
			driver.addChallenge({ada, me, 7, 1.0e9, std::nullopt, std::nullopt}); });
	ExpectPassed(log);
	// The refusal names the script's line of the call.
	EXPECT_NE(std::string::npos, log.find("scores.lua:83:gamecenter: player.photo() cannot write '../photo-outside.png' outside the documents folder")) << log;
	// The identity items reach the script byte for byte, a zero and high bytes among them.
	const std::vector<IdentityItems> items = Driver(Service::shared()).identityItems();
	// An assertion that ends the test here, because the next check reads items[0].
	ASSERT_EQ(1u, items.size());
	EXPECT_NE(std::string::npos, log.find("salt " + Hex(items[0].salt) + " signature " + Hex(items[0].signature))) << log;
}

// The service's folder becomes a file once it is open: nothing can be saved, and every call
// says so in its event.
TEST(GameCenterGame, AnUnwritableDataRootAnswersWithErrors)
{
	const std::string log = RunScenario("unwritable", [](Play& play)
		{
			play.driver.setSignedIn(true);
			play.driver.defineAchievement({"first.win", "First win", "You won.", "Win once.", false, true});
			// The path is copied first, then a plain file takes the folder's place. The service is
			// already open by now, so opening succeeds and the later saves are what fail.
			const std::string folder = play.service.folder();
			std::filesystem::remove_all(folder);
			std::ofstream(folder) << "in the way"; });
	ExpectPassed(log);
	EXPECT_NE(std::string::npos, log.find("The game service could not save its data")) << log;
}

TEST(GameCenterGame, TwoPlayerTurnBasedGameToItsEnd)
{
	const std::string log = RunScenario(
		"turnbased", [](Play& play)
		{
			play.driver.setSignedIn(true);
			play.driver.meet(play.driver.addPlayer("Ada"));
			// Ada adds one to the count and passes the turn back.
			play.driver.setTurnResponder([](const TurnBasedMatch& match)
				{
					// The searched text is nine characters long, so at + 9 is the first digit, and
					// atoi stops after the number: {"count": 4} is answered with {"count": 5}.
					// Data without a count is taken as zero and answered with 1.
					const size_t at = match.data.find("\"count\": ");
					const int count = at == std::string::npos ? 0 : std::atoi(match.data.c_str() + at + 9);
					return TurnMove{TurnMove::endTurn, "{\"count\": " + std::to_string(count + 1) + "}", {}};
				}); },
		[](const std::string& text, Play& play)
		{
			if (text.find("> fail a removal") != std::string::npos)
			{
				play.driver.failNext("removeTurnBasedMatch", Error{unknownError, "The removal failed."});
			}
		});
	ExpectPassed(log);
}

TEST(GameCenterGame, RealtimeMatchWithDataBothWays)
{
	// Declared outside the call because the setup fills it in and the reactions read it later,
	// both by reference.
	Player ada;
	const std::string log = RunScenario(
		"realtime", [&ada](Play& play)
		{
			play.driver.setSignedIn(true);
			ada = play.driver.addPlayer("Ada");
			play.driver.meet(ada);
			play.driver.setAnswersViews(true);
			// Returns the received bytes unchanged, so Ada echoes what she is sent.
			play.driver.setDataResponder([](const std::string& bytes) { return std::optional<std::string>(bytes); }); },
		[&ada](const std::string& text, Play& play)
		{
			const std::vector<RealtimeMatch> matches = play.driver.realtimeMatches();
			// front() below needs a match. A request that arrives before there is one is dropped,
			// as the same text is not handed over again.
			if (matches.empty())
			{
				return;
			}
			if (text.find("> send to me") != std::string::npos)
			{
				play.driver.sendData(matches.front().matchID, ada, "{\"a\": 1}", true);
				// Begins with a control byte and is no JSON, unlike the message before it.
				play.driver.sendData(matches.front().matchID, ada, "\x01 not json", false);
			}
			else if (text.find("> leave") != std::string::npos)
			{
				// The list is a copy taken above, so disconnecting Ada cannot disturb this loop.
				for (const RealtimeMatch& match : matches)
				{
					play.driver.disconnectPlayer(match.matchID, ada);
				}
			}
		});
	ExpectPassed(log);
	// Sent to all, to Ada, and the echoes: nothing went to the player nobody met.
	const std::vector<std::pair<std::string, std::string>> sent = Driver(Service::shared()).sentData();
	EXPECT_EQ(2u, sent.size());
	for (const auto& [match, bytes] : sent)
	{
		EXPECT_EQ(std::string::npos, bytes.find("nobody")) << bytes;
	}
}

TEST(GameCenterGame, MatchmakerTimeOut)
{
	// Service time moves only when the test advances it, so the scenario needs no real waiting.
	// The limit in RunScenario still runs on the real clock.
	auto clock = std::make_shared<Kit::ManualClock>();
	Player ada;
	// Runs frames until the topmost view is a matchmaker; false if the scenario ended or the limit
	// passed first.
	const auto matchmakerShown = [](Play& play)
	{
		return play.runUntil([&play]
			{
				const std::vector<ShownView> views = play.service.shownViews();
				return !views.empty() && views.back().view.kind == ViewKind::matchmaker; });
	};
	const auto nothingShown = [](Play& play)
	{
		return play.runUntil([&play]
			{ return play.service.shownViews().empty(); });
	};
	const std::string log = RunScenario(
		"timeout", [&](Play& play)
		{
			play.service.setClock(clock);
			play.driver.setSignedIn(true);
			ada = play.driver.addPlayer("Ada"); },
		[&](const std::string& text, Play& play)
		{
			if (text.find("> later") != std::string::npos)
			{
				clock->advance(std::chrono::seconds(30));
			}
			if (text.find("> invite: ") == std::string::npos)
			{
				return;
			}
			play.driver.invite(ada);
			// A failed assertion returns from this reaction alone; the scenario goes on until it
			// ends or reaches the limit.
			ASSERT_TRUE(matchmakerShown(play));
			if (text.find("> invite: wait") != std::string::npos)
			{
				// The time-out is due at ten seconds. Five frames run at nine seconds to give an
				// early one the chance to show, then one more second must close the view.
				clock->advance(std::chrono::seconds(9));
				int frames = 0;
				play.runUntil([&frames]
					{ return ++frames > 5; });
				EXPECT_EQ(1u, play.service.shownViews().size()) << "not yet at nine seconds";
				clock->advance(std::chrono::seconds(1));
				EXPECT_TRUE(nothingShown(play)) << "the time-out closes the matchmaker";
			}
			else if (text.find("> invite: match at 3") != std::string::npos)
			{
				// The view is answered at three seconds and the clock goes on to thirteen, past
				// the time-out, so a timer left running after the match would be noticed.
				clock->advance(std::chrono::seconds(3));
				play.driver.answerTopView();
				ASSERT_TRUE(nothingShown(play));
				clock->advance(std::chrono::seconds(10));
			}
			else
			{
				// Cancelled at once, then moved eleven seconds on, again beyond the ten of the
				// time-out.
				play.driver.cancelTopView();
				ASSERT_TRUE(nothingShown(play));
				clock->advance(std::chrono::seconds(11));
			}
		});
	ExpectPassed(log);
}

TEST(GameCenterGame, PackageErrorsReachTheSignInListener)
{
	// Code 7 has no fixed wording in the plug-in, so the error's own message is what reaches the
	// listener.
	ExpectPassed(RunScenario("packageerror", [](Play& play)
		{ play.driver.failNext("authenticate", Error{7, "The moon is down."}); }));
}

} // namespace
} // namespace VyrTest
