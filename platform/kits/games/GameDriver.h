// Kit::Games::Driver: the other side of the local game service, for tests and for a developer
// trying a game: it makes the other players and plays them (joins matches, sends data, takes
// turns, quits, disconnects), answers the service's views in runs without a window, and reads
// back what the local player sent. Its moves run on the service's thread like the rest.
#pragma once

#include "GameService.h"

namespace Kit::Games {

// What an other player does when the turn comes to them.
struct TurnMove {
    enum Kind { endTurn,
        endMatch,
        quit } kind
        = endTurn;
    std::string data;
    // endMatch: one per participant, in order.
    std::vector<int> outcomes;
};

class Driver {
public:
    explicit Driver(Service& service);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // The driver of a developer's run, from the variable ORVANE_GAME_SERVICE_DRIVER: with
    // "autoplay" it answers the views, and two players pass turns back and echo data. Null otherwise.
    static std::unique_ptr<Driver> FromEnvironment(Service& service);

    Player addPlayer(const std::string& alias);
    // The local player has met player: it is among the friends.
    void meet(const Player& player);
    void setSignedIn(bool signedIn);
    void setRestrictions(bool underage, bool multiplayerRestricted);
    void defineAchievement(const AchievementDescription& description);
    void addChallenge(const Challenge& challenge);
    void submitScore(const Player& player, const std::string& leaderboardID, std::int64_t value);
    // The next call of operation (a Service member's name) fails with error.
    void failNext(const std::string& operation, const Error& error);

    // When set, each view shown is answered: sign-in signs in, pages close, matchmakers find a match.
    void setAnswersViews(bool answers);
    // Answers the view on top as above; false when none is shown.
    bool answerTopView();
    bool cancelTopView();

    // Called when the turn of a match comes to an other player; without one the turn waits
    // for takeTurn.
    void setTurnResponder(std::function<TurnMove(const TurnBasedMatch&)> responder);
    // The other player whose turn it is moves.
    void takeTurn(const std::string& matchID, const TurnMove& move);
    void sendExchange(const std::string& matchID, const Player& from, const std::string& message, const std::string& data);
    void cancelExchange(const std::string& matchID);
    void replyExchange(const std::string& matchID);
    void localPlayerWantsToQuit(const std::string& matchID);
    void requestMatchWith(const std::vector<Player>& players);
    std::optional<TurnBasedMatch> match(const std::string& matchID) const;

    // Real-time: replies to each message the local player sends (nothing when it gives none).
    void setDataResponder(std::function<std::optional<std::string>(const std::string& bytes)> responder);
    void invite(const Player& from);
    void sendData(const std::string& matchID, const Player& from, const std::string& bytes, bool toLocalPlayerAlone);
    void disconnectPlayer(const std::string& matchID, const Player& player);
    void failMatch(const std::string& matchID, const Error& error);
    std::vector<RealtimeMatch> realtimeMatches() const;
    // What the local player sent so far: match, bytes and recipients.
    std::vector<std::pair<std::string, std::string>> sentData() const;
    std::vector<IdentityItems> identityItems() const;
    std::vector<std::string> reminderKeys() const;

private:
    void othersTurn(const TurnBasedMatch& match);
    void play(const std::string& matchID, const TurnMove& move);
    void viewShown(const ShownView& view);
    void answer(const ShownView& view);

    Service& service_;
    mutable std::mutex mutex_;
    bool answersViews_ = false;
    std::function<TurnMove(const TurnBasedMatch&)> turnResponder_;
    std::function<std::optional<std::string>(const std::string&)> dataResponder_;
};

} // namespace Kit::Games
