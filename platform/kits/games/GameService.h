// Kit::Games::Service: a game service that runs on the machine: the local player and the
// players met, leaderboards that keep each player's best score, achievements with progress,
// challenges, real-time and turn-based matches. What it keeps lives in one file in its folder,
// replaced whole on each change. Its work runs on a thread of its own, and every completion
// and every listener call comes on that thread: clients hop to their own.
// The other players are played by Kit::Games::Driver.
#pragma once

#include "Clock.h"
#include "GameTypes.h"
#include "GameViews.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kit::Games {

using Failure = std::optional<Error>;
using Done = std::function<void(const Failure&)>;
using MatchDone = std::function<void(const std::optional<TurnBasedMatch>&, const Failure&)>;

// What reaches the local player without being asked for: invitations, turns, match data.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void acceptedInvite(const Invite&) { }
    virtual void requestedMatch(const std::vector<Player>&) { }
    virtual void receivedTurnEvent(const TurnBasedMatch&, const Player&, bool didBecomeActive) { }
    virtual void matchEnded(const TurnBasedMatch&, const Player&) { }
    virtual void wantsToQuit(const TurnBasedMatch&, const Player&) { }
    virtual void receivedExchangeRequest(const TurnBasedMatch&, const Player&) { }
    virtual void receivedExchangeCancellation(const TurnBasedMatch&, const Player&) { }
    virtual void receivedExchangeReplies(const TurnBasedMatch&, const Player&) { }
    // recipient: set when the sender addressed the local player alone.
    virtual void receivedData(const std::string& matchID, const std::string& bytes, const Player& sender, const std::optional<Player>& recipient) { }
    virtual void playerConnectionChanged(const std::string& matchID, const Player&, bool connected) { }
    virtual void matchFailed(const std::string& matchID, const Error&) { }
};

class Service {
public:
    Service();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    static Service& shared();

    // Keeps its data in folder (made when missing); the folder it has open already changes
    // nothing, another one is read afresh.
    bool open(const std::string& folder, std::string& reason);
    std::string folder() const;
    // Null gives the wall clock back.
    void setClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> clock() const;
    // Returns once the work asked for so far has run, with what it asked for in turn.
    void wait();

    // Sign-in: the handler gets the sign-in view to show while the player has to sign in, then
    // nothing once signed in or turned away (at once when signed in already); failed tells why
    // the service could not be reached.
    void authenticate(std::function<void(const std::optional<View>& signIn)> handler, std::function<void(const Error&)> failed);
    bool isAuthenticated() const;
    Player localPlayer() const;
    bool isUnderage() const;
    bool isMultiplayerGamingRestricted() const;

    // The access point: the service's badge in a corner of the screen, drawn by whoever draws
    // the views; a click on it opens the dashboard.
    struct AccessPoint {
        // "topLeading", "topTrailing", "bottomLeading" or "bottomTrailing".
        std::string location = "topLeading";
        bool active = false;
        bool showHighlights = false;
    };
    AccessPoint accessPoint() const;
    void setAccessPoint(const AccessPoint& accessPoint);
    // Opens the dashboard as a click on the access point does; it closes when the player is done.
    void triggerAccessPoint();

    // The views: shown until dismissed; the last one is on top.
    ViewID present(const View& view, ViewHandlers handlers);
    void dismiss(ViewID view);
    std::vector<ShownView> shownViews() const;
    // The answers of a shown view's player; a view no longer shown takes none.
    void finishView(ViewID view);
    void findMatchForView(ViewID view);
    void cancelView(ViewID view);
    void failView(ViewID view, const Error& error);
    void quitMatchFromView(ViewID view, const std::string& matchID);

    // What the views show: the leaderboards with their ranked scores, and the achievements.
    struct Summary {
        Player local;
        std::map<std::string, std::vector<Score>> leaderboards;
        std::vector<AchievementDescription> descriptions;
        std::map<std::string, Achievement> achievements;
    };
    Summary summary() const;

    // The listener stays registered until unregistered, which waits for a call in progress.
    void registerListener(Listener* listener);
    void unregisterListener(const Listener* listener);

    // Before sign-in the score is kept, and sent (without a word to done) once signed in.
    void submitScore(const std::string& leaderboardID, std::int64_t value, SortOrder order, Done done);
    void loadScores(const ScoreQuery& query, std::function<void(const std::vector<Score>&, const std::optional<Score>& local, const Failure&)> done);
    void loadAchievements(std::function<void(const std::vector<Achievement>&, const Failure&)> done);
    void loadAchievementDescriptions(std::function<void(const std::vector<AchievementDescription>&, const Failure&)> done);
    void reportAchievement(const Achievement& achievement, Done done);
    void resetAchievements(Done done);
    void loadChallenges(std::function<void(const std::vector<Challenge>&, const Failure&)> done);

    // The player's photo as PNG bytes.
    void loadPhoto(const std::string& gamePlayerID, std::function<void(const std::string&, const Failure&)> done);
    void loadRecentPlayers(std::function<void(const std::vector<Player>&, const Failure&)> done);
    void identityItems(std::function<void(const IdentityItems&, const Failure&)> done);

    // Real-time matches: recipients by game player identifier, none for every player.
    void sendData(const std::string& matchID, const std::string& bytes, const std::vector<std::string>& recipients, bool reliable, Done done);
    void disconnect(const std::string& matchID);
    void rematch(const std::string& matchID, std::function<void(const std::optional<RealtimeMatch>&, const Failure&)> done);
    std::optional<RealtimeMatch> realtimeMatch(const std::string& matchID) const;

    // Turn-based matches. next is a participant's position; -1 gives the turn to nobody.
    void findTurnBasedMatch(const MatchRequest& request, MatchDone done);
    void loadTurnBasedMatches(std::function<void(const std::vector<TurnBasedMatch>&, const Failure&)> done);
    void loadTurnBasedMatch(const std::string& matchID, MatchDone done);
    void saveCurrentTurn(const std::string& matchID, const std::string& data, MatchDone done);
    void endTurn(const std::string& matchID, int next, int timeout, const std::string& data, MatchDone done);
    void quitInTurn(const std::string& matchID, int outcome, int next, int timeout, const std::string& data, MatchDone done);
    void quitOutOfTurn(const std::string& matchID, int outcome, MatchDone done);
    // outcomes: one per participant, in order.
    void endMatchInTurn(const std::string& matchID, const std::string& data, const std::vector<int>& outcomes, MatchDone done);
    void removeTurnBasedMatch(const std::string& matchID, Done done);
    void rematchTurnBased(const std::string& matchID, MatchDone done);
    void sendReminder(const std::string& matchID, const std::vector<int>& participants, const std::string& key, const std::vector<std::string>& arguments, Done done);

private:
    friend class Driver;
    struct State;
    struct Reminder {
        std::string matchID;
        std::vector<int> participants;
        std::string key;
        std::vector<std::string> arguments;
    };
    struct Message {
        std::string matchID;
        std::string bytes;
        std::vector<std::string> recipients;
    };

    void post(std::function<void()> job);
    // A read of the state on the service's thread: read under the lock unless the driver fails
    // the operation, then done with what was read (empty on failure).
    template <class Value>
    void postRead(const char* operation, std::function<Value()> read, std::function<void(const Value&, const Failure&)> done);
    void run();
    // The failure the driver asked the next call of operation to meet, if any.
    Failure takeFailure(const std::string& operation);
    // Writes the state whole; the failure to tell when it could not.
    Failure save();
    void load();
    Date now() const;
    std::string newIdentifier(const char* prefix);
    // Calls tell with the listener, if one is registered.
    void notify(const std::function<void(Listener&)>& tell);
    // The match the local player takes part in, or null.
    TurnBasedMatch* findMatch(const std::string& matchID);
    int localIndex(const TurnBasedMatch& match) const;
    std::vector<Score> ranked(const std::string& leaderboardID, TimeScope scope, PlayerScope players) const;
    void checkedTurn(const std::string& matchID, bool needsTurn, std::function<Failure(TurnBasedMatch&)> change, MatchDone done);
    void meetPlayers(const std::vector<Player>& players);
    void keepScore(const std::string& leaderboardID, std::int64_t value, SortOrder order);
    void signedIn(ViewID view, bool in);
    struct Presented {
        ShownView shown;
        ViewHandlers handlers;
    };
    std::optional<Presented> presented(ViewID view) const;
    std::optional<Player> playerByID(const std::string& id) const;
    void turnPassed(const TurnBasedMatch& match, const Player& by);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;

    std::string folder_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<State> state_;
    std::vector<Presented> views_;
    ViewID nextView_ = 1;
    AccessPoint accessPoint_;
    std::mutex listenerMutex_;
    Listener* listener_ = nullptr;
    std::function<void(const std::optional<View>&)> authenticationHandler_;
    std::map<std::string, std::deque<Error>> failures_;
    std::map<std::string, RealtimeMatch> realtime_;
    std::vector<Message> sent_;
    std::vector<Reminder> reminders_;
    std::vector<IdentityItems> identities_;
    std::uint64_t counter_ = 0;
    // The driver's hooks, called on the service's thread.
    std::function<void(const TurnBasedMatch&)> othersTurn_;
    std::function<void(const ShownView&)> viewShown_;
    std::function<void(const Message&)> dataSent_;
};

} // namespace Kit::Games
