// The local game service: its completions come on its own thread, it keeps the best score by
// the sort order, it checks turns, and what it keeps survives a reopening, written whole.
#include "GameDriver.h"
#include "GameService.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

namespace {

using namespace Kit::Games;

// Turns a call with a completion into one that blocks and returns the result. The completion has
// to come exactly once: without it get() waits forever, and a second set_value throws. Result is
// written out at each call because it cannot be deduced from a lambda.
template <typename Result>
Result Await(const std::function<void(std::function<void(Result)>)>& start)
{
    std::promise<Result> promise;
    start([&promise](Result result) { promise.set_value(std::move(result)); });
    return promise.get_future().get();
}

class GameServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        // A fatal failure here keeps the test body from running on a service that did not open.
        ASSERT_TRUE(service.open(folder.Path() + "/service", reason)) << reason;
    }

    // Returns nullopt when the player has no score on the board. A failed load looks the same,
    // because the Failure is dropped.
    std::optional<std::int64_t> LocalScore(const std::string& leaderboard)
    {
        return Await<std::optional<std::int64_t>>([&](auto done) {
            ScoreQuery query;
            query.leaderboardID = leaderboard;
            // done is captured by value: the completion runs on another thread, perhaps after the
            // lambda that started the call has returned.
            service.loadScores(query, [done](const std::vector<Score>&, const std::optional<Score>& local, const Failure&) { done(local ? std::optional<std::int64_t>(local->value) : std::nullopt); });
        });
    }

    // A Failure that tests as false means success. Call this only when signed in: a signed-out
    // service keeps the score and does not call the completion, so Await would never return.
    Failure Submit(const std::string& leaderboard, std::int64_t value, SortOrder order)
    {
        return Await<Failure>([&](auto done) { service.submitScore(leaderboard, value, order, [done](const Failure& f) { done(f); }); });
    }

    // Declared before the service and so destroyed after it: the folder outlives the service that
    // keeps its file there.
    TemporaryFolder folder { "vyr-games" };
    Service service;
};

TEST_F(GameServiceTest, CompletesOnItsOwnThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    const std::thread::id worker = Await<std::thread::id>([&](auto done) { service.loadChallenges([done](const std::vector<Challenge>&, const Failure&) { done(std::this_thread::get_id()); }); });
    EXPECT_NE(caller, worker);
}

TEST_F(GameServiceTest, KeepsTheBestScoreByTheSortOrder)
{
    Driver driver(service);
    // Needed before the first Submit, which would otherwise wait for an answer that a signed-out
    // service holds back.
    driver.setSignedIn(true);
    // Each order is tried with the better score first and with it last. For "low", 10 and then 5
    // must keep 5. In "wide", 1 << 40 does not fit in 32 bits: cut to that size it would be 0, and
    // the 1 would be kept instead.
    const struct
    {
        const char* board;
        SortOrder order;
        std::int64_t first, second, kept;
    } kCases[] = {
        { "high", SortOrder::higherIsBetter, 10, 5, 10 },
        { "higher", SortOrder::higherIsBetter, 5, 10, 10 },
        { "low", SortOrder::lowerIsBetter, 10, 5, 5 },
        { "lower", SortOrder::lowerIsBetter, 5, 10, 5 },
        { "wide", SortOrder::higherIsBetter, 1, std::int64_t(1) << 40, std::int64_t(1) << 40 },
    };
    for (const auto& c : kCases) {
        EXPECT_FALSE(Submit(c.board, c.first, c.order));
        // Submitting a worse score is no error. It succeeds and the kept score stays.
        EXPECT_FALSE(Submit(c.board, c.second, c.order));
        EXPECT_EQ(c.kept, LocalScore(c.board)) << c.board;
    }
}

TEST_F(GameServiceTest, KeepsScoresUntilSignedInAndEverythingAcrossReopening)
{
    bool told = false;
    service.submitScore("later", 7, SortOrder::higherIsBetter, [&told](const Failure&) { told = true; });
    // Lets the service finish its queued work, so that told being false means the answer was held
    // back and not merely late.
    service.wait();
    EXPECT_FALSE(told) << "a score kept for later tells nobody";
    EXPECT_FALSE(LocalScore("later"));
    // Only a call that brings a view completes the wait. The handler may be called again without
    // one, when the promise inside Await is already gone, and must not touch it then.
    const View signIn = Await<View>([&](auto done) { service.authenticate([done](const std::optional<View>& view) { if (view) done(*view); }, [](const Error&) {}); });
    ASSERT_EQ(ViewKind::signIn, signIn.kind);
    const ViewID shown = service.present(signIn, {});
    // Finishing the sign-in view is what signs the player in. The score kept above is then
    // submitted, which the 7 below shows.
    service.finishView(shown);
    service.wait();
    EXPECT_TRUE(service.isAuthenticated());
    EXPECT_EQ(7, LocalScore("later"));

    const std::string id = service.localPlayer().gamePlayerID;
    const std::string path = folder.Path() + "/service/service.json";
    // Opened while the first service is still alive, so all that it reads must already have been
    // written to the folder, not left for the first one's destructor.
    Service reopened;
    std::string reason;
    ASSERT_TRUE(reopened.open(folder.Path() + "/service", reason)) << reason;
    EXPECT_EQ(id, reopened.localPlayer().gamePlayerID);
    EXPECT_TRUE(reopened.isAuthenticated());
    // Only the file itself is left: written beside and moved into place.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() + "/service")) {
        ++files;
        EXPECT_EQ(path, entry.path().string());
    }
    EXPECT_EQ(1u, files);
}

TEST_F(GameServiceTest, TurnsOnlyOnTheTurnAndTheDriverPlaysTheOtherSide)
{
    Driver driver(service);
    driver.setSignedIn(true);
    const Player ada = driver.addPlayer("Ada");
    // Ada's side of the match: she adds "+" to the data she receives and passes the turn on.
    driver.setTurnResponder([](const TurnBasedMatch& match) { return TurnMove { TurnMove::endTurn, match.data + "+", {} }; });
    MatchRequest request;
    request.recipients = { ada };
    const auto found = Await<std::optional<TurnBasedMatch>>([&](auto done) { service.findTurnBasedMatch(request, [done](const std::optional<TurnBasedMatch>& m, const Failure&) { done(m); }); });
    ASSERT_TRUE(found);
    EXPECT_EQ(0, found->currentIndex);
    const auto turned = Await<std::optional<TurnBasedMatch>>([&](auto done) { service.endTurn(found->matchID, 1, 0, "x", [done](const std::optional<TurnBasedMatch>& m, const Failure&) { done(m); }); });
    ASSERT_TRUE(turned);
    // The completion shows the match as the local player left it, with participant 1 to move,
    // before Ada's answer is applied.
    EXPECT_EQ(1, turned->currentIndex);
    // Ada's move is made by the service after the completion above, so the match is read again
    // only when the queue is empty.
    service.wait();
    const std::optional<TurnBasedMatch> after = driver.match(found->matchID);
    ASSERT_TRUE(after);
    // The "x" sent with endTurn plus the "+" of the responder, so exactly one answer was played.
    EXPECT_EQ("x+", after->data);
    EXPECT_EQ(0, after->currentIndex) << "Ada passed the turn back";

    // With no responder the next turn stays with Ada, which makes the local player's save an
    // out-of-turn one.
    driver.setTurnResponder(nullptr);
    // The result is not awaited: the test relies on the service taking this call before the save
    // that follows.
    service.endTurn(found->matchID, 1, 0, "y", [](const std::optional<TurnBasedMatch>&, const Failure&) {});
    const Failure outOfTurn = Await<Failure>([&](auto done) { service.saveCurrentTurn(found->matchID, "z", [done](const std::optional<TurnBasedMatch>&, const Failure& f) { done(f); }); });
    ASSERT_TRUE(outOfTurn);
    EXPECT_EQ(invalidTurn, outOfTurn->code);
}

} // namespace

// A damaged file's numbers past every integer (±1e300) read as their defaults, and what a kill left
// of a save (service.json.XXXXXX) is swept at the next opening; other names stay. Fields of
// another kind read as their defaults too.
TEST(GameServiceFile, DamagedNumbersReadAsDefaultsAndAbandonedSavesAreSwept)
{
    TemporaryFolder folder { "vyr-games" };
    const std::string service = folder.Path() + "/service";
    // The files have to be in place before open, so the test makes the folder itself.
    std::filesystem::create_directories(service);
    // 1e300 is valid JSON but outside std::int64_t, and converting such a double to an integer is
    // undefined in C++. "kept" holds ordinary numbers beside the damaged ones and must come
    // through unharmed.
    TemporaryFolder::Write(service + "/service.json", R"({
        "local": {"id": "G:me", "team": "T:me", "alias": "Me", "name": "Me"}, "authenticated": true,
        "leaderboards": {"huge": {"order": 1e300, "entries": {"G:me": {"value": 1e300, "date": 1}}},
                         "tiny": {"order": -1e300, "entries": {"G:me": {"value": -1e300, "date": 1}}},
                         "kept": {"order": 1, "entries": {"G:me": {"value": -12, "date": 1}}}},
        "pending": [{"leaderboard": "huge", "value": -1e300, "order": 1e300}],
        "challenges": [{"state": 1e300, "issued": 1}],
        "matches": [{"id": "m", "status": -1e300, "current": 1e300, "participants": [{"outcome": 1e300}]}]})");
    // Has the six-character ending of an unfinished save and breaks off in the middle of a string.
    TemporaryFolder::Write(service + "/service.json.Ab12Cd", "{\"local\": {\"id\": \"G:h");
    // Shares the beginning of the name but not the six-character ending, so the sweep must pass it
    // by.
    TemporaryFolder::Write(service + "/service.json.old", "kept");

    Service reopened;
    std::string reason;
    ASSERT_TRUE(reopened.open(service, reason)) << reason;
    EXPECT_EQ("G:me", reopened.localPlayer().gamePlayerID);
    const auto score = [&](const std::string& board) {
        return Await<std::optional<std::int64_t>>([&](auto done) {
            ScoreQuery query;
            query.leaderboardID = board;
            reopened.loadScores(query, [done](const std::vector<Score>&, const std::optional<Score>& local, const Failure&) { done(local ? std::optional<std::int64_t>(local->value) : std::nullopt); });
        });
    };
    // 0 and not nullopt: the entry itself survives, and only its unreadable value falls back to
    // the default.
    EXPECT_EQ(0, score("huge"));
    EXPECT_EQ(0, score("tiny"));
    EXPECT_EQ(-12, score("kept"));
    EXPECT_FALSE(std::filesystem::exists(service + "/service.json.Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(service + "/service.json.old"));
}

TEST(GameServiceFile, FieldsOfAnotherKindReadAsTheirDefaults)
{
    // Each text is well-formed JSON, so the parser accepts it and the reading of fields has to
    // cope: numbers where objects belong, strings for numbers, and at the end an array in place of
    // the whole object.
    const char* const files[] = {
        R"({"local": 5, "players": {"a": 1}, "recent": [1, "G:2"], "leaderboards": {"b": 3}})",
        R"({"local": {"id": 7}, "leaderboards": {"b": {"order": "1", "entries": {"G:me": [1]}}}})",
        R"({"matches": [3, {"id": 4, "participants": [1, {"player": "x"}], "exchanges": [{"sender": 2}]}]})",
        R"({"challenges": [{"issuing": [], "completed": "soon", "message": 9}], "achievements": {"a": "half"}})",
        R"({"descriptions": [{"id": "a", "hidden": 1}], "pending": [{"leaderboard": 5}], "authenticated": "yes"})",
        R"([1, 2, 3])",
    };
    for (const char* text : files) {
        // Adds the text to any failure message below, which would otherwise not tell which file
        // caused it.
        SCOPED_TRACE(text);
        // A new folder for each text, so that nothing saved by one service is read by the next.
        TemporaryFolder folder { "vyr-games" };
        const std::string service = folder.Path() + "/service";
        std::filesystem::create_directories(service);
        TemporaryFolder::Write(service + "/service.json", text);
        Service reopened;
        std::string reason;
        ASSERT_TRUE(reopened.open(service, reason)) << reason;
        EXPECT_FALSE(reopened.localPlayer().gamePlayerID.empty()) << "a local player all the same";
    }
}
