// The service's own views (sign-in, the dashboard and its pages, the matchmakers). A client
// asks the service to show one; whoever draws the service's views (the UI kit over a window,
// or the driver in a run without one) answers it through the service, and the view's handlers
// tell the client on the service's thread.
#pragma once

#include "GameTypes.h"

#include <functional>
#include <memory>
#include <optional>

namespace Kit::Games {

enum class ViewKind { signIn, dashboard, leaderboards, achievements, challenges, localPlayer, matchmaker, turnBasedMatchmaker };

enum class MatchmakingMode { platformDefault, nearbyOnly, automatchOnly, inviteOnly };

struct ViewHandlers {
    // A page closed by the player, or the sign-in view done.
    std::function<void()> finished;
    std::function<void(const RealtimeMatch&)> foundRealtimeMatch;
    std::function<void(const TurnBasedMatch&)> foundTurnBasedMatch;
    std::function<void()> cancelled;
    std::function<void(const Error&)> failed;
    // The player quit a listed turn-based match from the matchmaker.
    std::function<void(const TurnBasedMatch&)> quitMatch;
};

struct View {
    ViewKind kind = ViewKind::dashboard;
    MatchRequest request;
    MatchmakingMode mode = MatchmakingMode::platformDefault;
    bool showExistingMatches = true;
    // A matchmaker for an accepted invitation.
    std::optional<Invite> invite;
    ViewHandlers handlers;
};

using ViewPointer = std::shared_ptr<View>;

} // namespace Kit::Games
