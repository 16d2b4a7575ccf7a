// The driver works on the service's state under the service's lock, from jobs posted to the
// service's thread, so that its moves and the local player's calls are ordered the one way.
#include "GameDriver.h"

#include "GameServiceState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Kit::Games {

// The service reads these hooks under its own lock, so they are set under it, and it calls them
// with the lock released, so they may call back into the service. Each one holds this, which is
// why the destructor has to clear them.
Driver::Driver(Service& service)
    : service_(service)
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    service_.othersTurn_ = [this](const TurnBasedMatch& match) { othersTurn(match); };
    service_.viewShown_ = [this](const ShownView& view) { viewShown(view); };
    service_.dataSent_ = [this](const Service::Message& message) {
        std::function<std::optional<std::string>(const std::string&)> responder;
        {
            // The responder is copied out and called with no lock held, so it may itself call the
            // driver, setDataResponder included.
            std::lock_guard<std::mutex> lock(mutex_);
            responder = dataResponder_;
        }
        std::optional<std::string> reply = responder ? responder(message.bytes) : std::nullopt;
        if (!reply || message.recipients.empty())
            return;
        // One message gets at most one reply, from its first recipient: data sent to A and B is
        // answered by A. When A has left the match meanwhile, nobody answers.
        const std::optional<RealtimeMatch> match = service_.realtimeMatch(message.matchID);
        for (const Player& player : match ? match->players : std::vector<Player>())
            if (player.gamePlayerID == message.recipients.front())
                sendData(message.matchID, player, *reply, false);
    };
}

Driver::~Driver()
{
    // Jobs posted earlier captured this, so they finish before the hooks go. The wait comes before
    // the lock because those jobs take the same lock. On the service's own thread it would never
    // return, so the driver must be destroyed on another one.
    service_.wait();
    std::lock_guard<std::mutex> lock(service_.mutex_);
    service_.othersTurn_ = nullptr;
    service_.viewShown_ = nullptr;
    service_.dataSent_ = nullptr;
}

std::unique_ptr<Driver> Driver::FromEnvironment(Service& service)
{
    const char* mode = std::getenv("ORVANE_GAME_SERVICE_DRIVER");
    if (mode == nullptr || std::strcmp(mode, "autoplay") != 0)
        return nullptr;
    auto driver = std::make_unique<Driver>(service);
    service.wait();
    bool hasPlayers = false;
    {
        std::lock_guard<std::mutex> lock(service.mutex_);
        // Players are part of the saved state, so the two are made only when the state holds none;
        // a later run on the same folder finds them with their old IDs.
        hasPlayers = !service.state_->players.empty();
    }
    if (!hasPlayers) {
        driver->meet(driver->addPlayer("Ada"));
        driver->meet(driver->addPlayer("Brook"));
    }
    driver->setAnswersViews(true);
    // Passes the data on unchanged. In a match of three seats the turn goes from the local player
    // through both others and comes back with the same data.
    driver->setTurnResponder([](const TurnBasedMatch& match) { return TurnMove { TurnMove::endTurn, match.data, {} }; });
    driver->setDataResponder([](const std::string& bytes) { return std::optional<std::string>(bytes); });
    return driver;
}

// Makes the player known to the service, so that matchmakers and open seats can draw on it. It is
// not among the friends until meet is called or it shares a match.
Player Driver::addPlayer(const std::string& alias)
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    Player player { service_.newIdentifier("G:"), service_.newIdentifier("T:"), alias, alias };
    service_.state_->players.push_back(player);
    service_.save();
    return player;
}

void Driver::meet(const Player& player)
{
    service_.meetPlayers({ player });
}

void Driver::setSignedIn(bool signedIn)
{
    // Sets the flag alone. The authentication handler is not called, as it is when a sign-in view
    // is finished or cancelled.
    std::lock_guard<std::mutex> lock(service_.mutex_);
    service_.state_->authenticated = signedIn;
    service_.save();
}

void Driver::setRestrictions(bool underage, bool multiplayerRestricted)
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    service_.state_->underage = underage;
    service_.state_->restricted = multiplayerRestricted;
    service_.save();
}

void Driver::defineAchievement(const AchievementDescription& description)
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    service_.state_->descriptions.push_back(description);
    service_.save();
}

void Driver::addChallenge(const Challenge& challenge)
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    service_.state_->challenges.push_back(challenge);
    service_.save();
}

void Driver::submitScore(const Player& player, const std::string& leaderboardID, std::int64_t value)
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    // Replaces the player's entry even when the new value is worse, unlike Service::keepScore. A
    // leaderboard that does not exist yet is made here.
    service_.state_->leaderboards[leaderboardID].entries[player.gamePlayerID] = { value, service_.now() };
    service_.save();
}

void Driver::failNext(const std::string& operation, const Error& error)
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    // Failures for one operation queue up, and each call uses up the oldest. The name has to match
    // the string the service gives to takeFailure: the changes to a turn-based match all share
    // "changeTurnBasedMatch". They are not saved, and opening another folder drops them.
    service_.failures_[operation].push_back(error);
}

void Driver::setAnswersViews(bool answers)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answersViews_ = answers;
}

void Driver::viewShown(const ShownView& view)
{
    bool answers = false;
    {
        // Only the flag is read under the lock; answering calls into the service, which takes
        // locks of its own.
        std::lock_guard<std::mutex> lock(mutex_);
        answers = answersViews_;
    }
    if (answers)
        answer(view);
}

void Driver::answer(const ShownView& view)
{
    if (view.view.kind == ViewKind::matchmaker || view.view.kind == ViewKind::turnBasedMatchmaker)
        service_.findMatchForView(view.id);
    else
        service_.finishView(view.id);
}

bool Driver::answerTopView()
{
    // present appends, so the last view is the one on top. True means that the view was there and
    // its answer was started; the view's handlers run later, on the service's thread.
    const std::vector<ShownView> views = service_.shownViews();
    if (views.empty())
        return false;
    answer(views.back());
    return true;
}

bool Driver::cancelTopView()
{
    const std::vector<ShownView> views = service_.shownViews();
    if (views.empty())
        return false;
    service_.cancelView(views.back().id);
    return true;
}

void Driver::setTurnResponder(std::function<TurnMove(const TurnBasedMatch&)> responder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    turnResponder_ = std::move(responder);
}

void Driver::othersTurn(const TurnBasedMatch& match)
{
    std::function<TurnMove(const TurnBasedMatch&)> responder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        responder = turnResponder_;
    }
    // Nobody is left to move in an ended match or one with a negative index. Without a responder
    // the turn stays where it is until takeTurn.
    if (!responder || match.status == statusEnded || match.currentIndex < 0)
        return;
    const std::string matchID = match.matchID;
    // The move is posted rather than made here, so several other players in a row become one job
    // after another instead of nested calls. By the time the job runs the match may have ended or
    // been removed, so it is looked up again and the responder sees its present state.
    service_.post([this, matchID, responder] {
        std::optional<TurnBasedMatch> current = this->match(matchID);
        if (current && current->status != statusEnded && current->currentIndex >= 0)
            play(matchID, responder(*current));
    });
}

void Driver::takeTurn(const std::string& matchID, const TurnMove& move)
{
    service_.post([this, matchID, move] { play(matchID, move); });
}

// On the service's thread: the player whose turn it is (a new one in an open seat) moves, and
// the local player hears of it.
void Driver::play(const std::string& matchID, const TurnMove& move)
{
    std::optional<TurnBasedMatch> changed;
    Player mover;
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(service_.mutex_);
        TurnBasedMatch* match = service_.findMatch(matchID);
        // A move that comes too late, or while the local player has the turn, changes nothing.
        // This is also what ends a run of other players' moves once the turn is back at the local
        // player.
        if (!match || match->status == statusEnded || match->currentIndex < 0 || match->currentIndex == service_.localIndex(*match))
            return;
        Participant& seat = match->participants[match->currentIndex];
        // An open seat goes to the first known player who has no seat in this match. When all of
        // them are seated already, the turn stays at the open seat and nothing is changed.
        if (!seat.player) {
            for (const Player& player : service_.state_->players) {
                const bool seated = std::any_of(match->participants.begin(), match->participants.end(), [&](const Participant& p) { return p.player && p.player->gamePlayerID == player.gamePlayerID; });
                if (!seated) {
                    seat.player = player;
                    break;
                }
            }
            if (!seat.player)
                return;
            // Service::endTurn sets statusMatching when it passes the turn to an open seat; the
            // seat is now filled.
            match->status = statusOpen;
        }
        mover = *seat.player;
        match->data = move.data;
        if (move.kind == TurnMove::endMatch) {
            // Outcomes go by seat. A shorter list leaves the remaining seats as they were, and
            // extra entries are ignored.
            for (size_t i = 0; i < match->participants.size() && i < move.outcomes.size(); ++i)
                match->participants[i].outcome = move.outcomes[i];
            match->status = statusEnded;
            match->currentIndex = -1;
            ended = true;
        } else {
            if (move.kind == TurnMove::quit)
                seat.outcome = outcomeQuit;
            // Looks for the next seat in a circle, passing over those that quit. With 3 seats and
            // the turn at 2, k = 1 gives (2 + 1) % 3 = 0; if seat 0 has quit, k = 2 gives seat 1.
            // At k = count the search is back at the mover's seat, so the index stays in range
            // whatever the outcomes are.
            const int count = int(match->participants.size());
            int next = match->currentIndex;
            for (int k = 1; k <= count; ++k) {
                next = (match->currentIndex + k) % count;
                if (match->participants[next].outcome != outcomeQuit)
                    break;
            }
            match->currentIndex = next;
        }
        service_.save();
        // The pointer is good only under the lock, so what follows works on a copy.
        changed = *match;
    }
    // meetPlayers and notify take locks themselves, so both come after the block above. The mover
    // becomes a friend by having played.
    service_.meetPlayers({ mover });
    service_.notify([&](Listener& listener) {
        if (ended)
            listener.matchEnded(*changed, mover);
        else
            listener.receivedTurnEvent(*changed, mover, false);
    });
    // The next seat may belong to another of the driver's players, who then moves in a job of its
    // own.
    if (!ended)
        othersTurn(*changed);
}

void Driver::sendExchange(const std::string& matchID, const Player& from, const std::string& message, const std::string& data)
{
    service_.post([=, this] {
        std::optional<TurnBasedMatch> changed;
        {
            std::lock_guard<std::mutex> lock(service_.mutex_);
            if (TurnBasedMatch* match = service_.findMatch(matchID)) {
                // The exchange stays in the saved match until cancelExchange removes it.
                match->activeExchanges.push_back({ service_.newIdentifier("X:"), message, data, from });
                service_.save();
                changed = *match;
            }
        }
        if (changed)
            service_.notify([&](Listener& listener) { listener.receivedExchangeRequest(*changed, from); });
    });
}

void Driver::cancelExchange(const std::string& matchID)
{
    service_.post([=, this] {
        std::optional<TurnBasedMatch> changed;
        Player sender;
        {
            std::lock_guard<std::mutex> lock(service_.mutex_);
            TurnBasedMatch* match = service_.findMatch(matchID);
            if (match && !match->activeExchanges.empty()) {
                // The newest exchange is the one cancelled. Its sender is read before it is
                // removed, since the listener is told who withdrew it.
                sender = match->activeExchanges.back().sender;
                match->activeExchanges.pop_back();
                service_.save();
                changed = *match;
            }
        }
        if (changed)
            service_.notify([&](Listener& listener) { listener.receivedExchangeCancellation(*changed, sender); });
    });
}

void Driver::replyExchange(const std::string& matchID)
{
    service_.post([=, this] {
        // Changes no state: the listener is told of replies to the newest exchange, which stays
        // active.
        std::optional<TurnBasedMatch> found = match(matchID);
        if (found && !found->activeExchanges.empty())
            service_.notify([&](Listener& listener) { listener.receivedExchangeReplies(*found, found->activeExchanges.back().sender); });
    });
}

void Driver::localPlayerWantsToQuit(const std::string& matchID)
{
    service_.post([=, this] {
        // match releases the service's lock before it returns, which it must, since localPlayer
        // takes that lock inside the callback.
        std::optional<TurnBasedMatch> found = match(matchID);
        if (found)
            service_.notify([&](Listener& listener) { listener.wantsToQuit(*found, service_.localPlayer()); });
    });
}

void Driver::requestMatchWith(const std::vector<Player>& players)
{
    service_.post([=, this] {
        service_.notify([&](Listener& listener) { listener.requestedMatch(players); });
    });
}

// Gives a copy, so the caller may keep it without the lock. Empty also when the match exists but
// the local player has no seat in it.
std::optional<TurnBasedMatch> Driver::match(const std::string& matchID) const
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    const TurnBasedMatch* found = service_.findMatch(matchID);
    return found ? std::optional<TurnBasedMatch>(*found) : std::nullopt;
}

void Driver::setDataResponder(std::function<std::optional<std::string>(const std::string&)> responder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    dataResponder_ = std::move(responder);
}

void Driver::invite(const Player& from)
{
    service_.post([=, this] {
        Invite invite;
        {
            std::lock_guard<std::mutex> lock(service_.mutex_);
            // Only the match's ID is made here. The match itself comes into being when a
            // matchmaker view carrying this invite is answered, and takes over the ID.
            invite = { service_.newIdentifier("R:"), from };
        }
        service_.notify([&](Listener& listener) { listener.acceptedInvite(invite); });
    });
}

void Driver::sendData(const std::string& matchID, const Player& from, const std::string& bytes, bool toLocalPlayerAlone)
{
    service_.post([=, this] {
        // Data for a match that has been disconnected is dropped, as the check is made when the
        // job runs and not when it was posted.
        if (!service_.realtimeMatch(matchID))
            return;
        const std::optional<Player> recipient = toLocalPlayerAlone ? std::optional<Player>(service_.localPlayer()) : std::nullopt;
        service_.notify([&](Listener& listener) { listener.receivedData(matchID, bytes, from, recipient); });
    });
}

void Driver::disconnectPlayer(const std::string& matchID, const Player& player)
{
    service_.post([=, this] {
        {
            std::lock_guard<std::mutex> lock(service_.mutex_);
            const auto found = service_.realtime_.find(matchID);
            if (found == service_.realtime_.end())
                return;
            auto& players = found->second.players;
            // The match stays, even with no players left. The listener is told after the lock is
            // released, so it may ask the service for the match and finds the player gone.
            players.erase(std::remove_if(players.begin(), players.end(), [&](const Player& p) { return p.gamePlayerID == player.gamePlayerID; }), players.end());
        }
        service_.notify([&](Listener& listener) { listener.playerConnectionChanged(matchID, player, false); });
    });
}

void Driver::failMatch(const std::string& matchID, const Error& error)
{
    service_.post([=, this] {
        service_.notify([&](Listener& listener) { listener.matchFailed(matchID, error); });
    });
}

std::vector<RealtimeMatch> Driver::realtimeMatches() const
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    std::vector<RealtimeMatch> matches;
    for (const auto& [id, match] : service_.realtime_)
        matches.push_back(match);
    return matches;
}

std::vector<std::pair<std::string, std::string>> Driver::sentData() const
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    std::vector<std::pair<std::string, std::string>> sent;
    for (const Service::Message& message : service_.sent_)
        sent.emplace_back(message.matchID, message.bytes);
    return sent;
}

std::vector<IdentityItems> Driver::identityItems() const
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    return service_.identities_;
}

std::vector<std::string> Driver::reminderKeys() const
{
    std::lock_guard<std::mutex> lock(service_.mutex_);
    std::vector<std::string> keys;
    for (const Service::Reminder& reminder : service_.reminders_)
        keys.push_back(reminder.key);
    return keys;
}

} // namespace Kit::Games
