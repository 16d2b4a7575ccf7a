// The service's own views (sign-in, the dashboard and its pages, the matchmakers). A client
// asks the service to show one and gets its identifier; whoever draws the service's views (the
// UI kit over a window, or the driver in a run without one) answers it through the service by
// that identifier, and the view's handlers tell the client on the service's thread.
#pragma once

#include "GameTypes.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Kit::Games {

enum class ViewKind { signIn,
    dashboard,
    leaderboards,
    achievements,
    challenges,
    localPlayer,
    matchmaker,
    turnBasedMatchmaker };

enum class MatchmakingMode { platformDefault,
    nearbyOnly,
    automatchOnly,
    inviteOnly };

using ViewID = std::uint64_t;

// What a view shows.
struct View {
    ViewKind kind = ViewKind::dashboard;
    MatchRequest request;
    MatchmakingMode mode = MatchmakingMode::platformDefault;
    bool showExistingMatches = true;
    // A matchmaker for an accepted invitation.
    std::optional<Invite> invite;
};

struct ViewHandlers {
    // A page closed by the player.
    std::function<void(ViewID)> finished;
    std::function<void(ViewID, const RealtimeMatch&)> foundRealtimeMatch;
    std::function<void(ViewID, const TurnBasedMatch&)> foundTurnBasedMatch;
    std::function<void(ViewID)> cancelled;
    std::function<void(ViewID, const Error&)> failed;
    // The player quit a listed turn-based match from the matchmaker.
    std::function<void(ViewID, const TurnBasedMatch&)> quitMatch;
};

struct ShownView {
    ViewID id = 0;
    View view;
};

} // namespace Kit::Games
