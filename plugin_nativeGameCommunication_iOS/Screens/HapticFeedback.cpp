/*
 * Counts impacts in an atomic and passes each one to a listener guarded by a mutex.
 */
#include "HapticFeedback.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> impacts { 0 };
std::mutex listenerMutex;
std::function<void()> impactListener;

} // namespace

void playHapticImpact()
{
    ++impacts;
    std::function<void()> listener;
    {
        // Copied under the lock but called after its release, so a listener may call setListener
        // without deadlocking.
        std::lock_guard lock(listenerMutex);
        listener = impactListener;
    }
    if (listener)
        listener();
}

namespace HapticFeedback {

int heavyImpacts()
{
    return impacts.load();
}

void setListener(std::function<void()> listener)
{
    std::lock_guard lock(listenerMutex);
    impactListener = std::move(listener);
}

} // namespace HapticFeedback
