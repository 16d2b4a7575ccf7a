// The heavy impact haptic that opening a pattern plays. Linux has no haptic engine, so the stand-in
// counts the impacts and hands each to a listener a test or host may set.
#pragma once

#include <functional>

// Plays one heavy impact.
void playHapticImpact();

namespace HapticFeedback {

// Heavy impacts played since the process started.
int heavyImpacts();
// Called on the playing thread for every impact; an empty function removes the listener.
void setListener(std::function<void()> listener);

} // namespace HapticFeedback
