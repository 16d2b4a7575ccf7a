// The state of Kit::Games::Service, which the driver changes too. Read and changed under the
// service's lock.
#pragma once

#include "GameService.h"

#include <nlohmann/json.hpp>

namespace Kit::Games {

struct Service::State {
    struct Entry {
        std::int64_t value = 0;
        Date date = 0;
    };
    struct Leaderboard {
        SortOrder order = SortOrder::higherIsBetter;
        std::map<std::string, Entry> entries;
    };
    struct Pending {
        std::string leaderboardID;
        std::int64_t value = 0;
        SortOrder order = SortOrder::higherIsBetter;
    };

    Player local;
    bool authenticated = false;
    bool underage = false;
    bool restricted = false;
    // Every other player the service knows, and those the local player met, by identifier.
    std::vector<Player> players;
    std::vector<std::string> recent;
    std::map<std::string, Leaderboard> leaderboards;
    std::vector<AchievementDescription> descriptions;
    std::map<std::string, Achievement> achievements;
    std::vector<Challenge> challenges;
    std::vector<TurnBasedMatch> matches;
    // Scores submitted before sign-in.
    std::vector<Pending> pending;

    nlohmann::json toJson() const;
    void read(const nlohmann::json& value);
};

} // namespace Kit::Games
