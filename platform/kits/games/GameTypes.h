// The records the local game service hands its clients: players, scores, achievements,
// challenges and matches. They are copies: a client changes its own without touching the
// service's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kit::Games {

// Seconds since 1970, as the service's clock gave them.
using Date = double;

struct Error {
    int code = 0;
    std::string localizedDescription;

    // The whole text: domain, code and the localized text.
    std::string description() const;
};

enum ErrorCode : int {
    unknownError = 1,
    notAuthenticated = 6,
    invalidParameter = 17,
    matchNotFound = 31,
    notConnected = 32,
    invalidTurn = 33,
};

struct Player {
    std::string gamePlayerID;
    std::string teamPlayerID;
    std::string alias;
    std::string displayName;
};

enum class TimeScope { today,
    week,
    allTime };
enum class PlayerScope { global,
    friends };

struct ScoreQuery {
    std::string leaderboardID;
    TimeScope timeScope = TimeScope::allTime;
    PlayerScope playerScope = PlayerScope::global;
    // 1-based rank of the first entry, and the number of entries.
    int location = 1;
    int length = 25;
};

struct Score {
    std::string leaderboardID;
    Player player;
    std::int64_t value = 0;
    int rank = 0;
    Date date = 0;
    std::string formattedValue;
};

// 0: a higher score is better; 1: a lower one is.
enum class SortOrder { higherIsBetter = 0,
    lowerIsBetter = 1 };

struct AchievementDescription {
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    bool replayable = false;
};

struct Achievement {
    std::string identifier;
    double percentComplete = 0;
    Date lastReportedDate = 0;
    bool showsCompletionBanner = false;
};

struct Challenge {
    Player issuingPlayer;
    Player receivingPlayer;
    // 0 invalid, 1 pending, 2 complete, 3 declined.
    int state = 1;
    Date issueDate = 0;
    std::optional<Date> completionDate;
    std::optional<std::string> message;
};

struct MatchRequest {
    int minPlayers = 2;
    int maxPlayers = 2;
    std::string inviteMessage;
    unsigned playerGroup = 0;
    std::vector<Player> recipients;
};

// The outcome values of a participant.
enum Outcome : int {
    outcomeNone = 0,
    outcomeQuit = 1,
    outcomeWon = 2,
    outcomeLost = 3,
    outcomeTied = 4,
    outcomeTimeExpired = 5,
    outcomeFirst = 6,
    outcomeSecond = 7,
    outcomeThird = 8,
    outcomeFourth = 9,
    outcomeCustomRange = 0xFF0000,
};

struct Participant {
    // Empty while the seat waits for a player.
    std::optional<Player> player;
    int outcome = outcomeNone;
};

struct Exchange {
    std::string exchangeID;
    std::string message;
    std::string data;
    Player sender;
};

// Status values of a turn-based match.
enum MatchStatus : int { statusUnknown = 0,
    statusOpen = 1,
    statusEnded = 2,
    statusMatching = 3 };

struct TurnBasedMatch {
    std::string matchID;
    Date creationDate = 0;
    int status = statusOpen;
    std::string message;
    std::vector<Participant> participants;
    // -1 when no participant has the turn.
    int currentIndex = -1;
    std::string data;
    std::vector<Exchange> activeExchanges;

    const Participant* currentParticipant() const
    {
        return currentIndex >= 0 && currentIndex < int(participants.size()) ? &participants[currentIndex] : nullptr;
    }
};

struct RealtimeMatch {
    std::string matchID;
    // The other players, in the order they joined.
    std::vector<Player> players;
    int expectedPlayerCount = 0;
};

// An invitation to a real-time match that the local player accepted.
struct Invite {
    std::string matchID;
    Player sender;
};

struct IdentityItems {
    std::string publicKeyURL;
    std::string signature;
    std::string salt;
    std::uint64_t timestamp = 0;
};

} // namespace Kit::Games
