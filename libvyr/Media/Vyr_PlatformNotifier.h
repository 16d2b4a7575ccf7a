// Vyr::PlatformNotifier: the base of platform objects that call one Lua listener later, on
// the main thread, and safely after the Lua state or the object itself has gone.
#pragma once

#include "Core/Vyr_AliveMarker.h"
#include "Lua/Vyr_LuaContext.h"

struct lua_State;

namespace Vyr
{

class MEvent;
class Scheduler;

class PlatformNotifier
{
public:
	static constexpr int kNoReference = -2;

	// The state's handle is copied; keepListener 0 drops the listener after one notification.
	PlatformNotifier(const LuaStateHandle& state, int keepListener);
	virtual ~PlatformNotifier();

	PlatformNotifier(const PlatformNotifier&) = delete;
	PlatformNotifier& operator=(const PlatformNotifier&) = delete;

	// Main thread: calls the listener with the event's table.
	virtual void Notify(const char* eventName, const MEvent& event);

	// Main thread. A function or a table at index becomes the listener.
	void SetListener(int index);
	void ReleaseListener();
	bool HasListener() const { return fReference != kNoReference; }
	// The state while it lives, else null.
	lua_State* GetLuaState() const { return fState.Get(); }
	int GetListenerRef() const { return fReference; }
	void SetListenerRef(int reference) { fReference = reference; }

	// Any thread: the event (owned from here on) is delivered at the next frame, or deleted
	// now when the state has gone.
	void QueueNotification(MEvent* event);
	// As QueueNotification, calling the listener held by reference instead of the notifier's own.
	void QueueNotificationWithListener(MEvent* event, int reference);

	const AliveMarker& GetAliveMarker() const { return fAlive; }
	// Releases a registry reference of the notifier's state while it lives.
	void ReleaseReference(int reference) const;

private:
	LuaStateHandle fState;
	int fReference;
	int fKeepListener;
	// The runtime's scheduler, taken while the state was known to live.
	Scheduler* fScheduler;
	// Queued notifications hold this, so that they drop themselves once the notifier is gone.
	AliveMarker fAlive;
};

// Releases a registry reference while the state lives; used for listeners that are dropped.
void ReleaseLuaReference(const LuaStateHandle& state, int reference);
void ReleaseLuaReference(lua_State* L, int reference);

} // namespace Vyr
