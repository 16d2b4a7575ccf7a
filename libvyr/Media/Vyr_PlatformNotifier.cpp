/*
 * Carries an event from the thread that raised it to a Lua listener on the main thread. Queueing
 * wraps the event in a task for the runtime's scheduler; when run, the task checks that the
 * notifier and the state still live, then calls Notify. The task owns the event, and any listener
 * reference passed with it, until delivery, so both are given up even when nothing is called.
 */
#include "Media/Vyr_PlatformNotifier.h"

#include "Core/Vyr_Scheduler.h"
#include "Events/Vyr_Event.h"
#include "Lua/Vyr_MRuntime.h"

namespace Vyr
{

namespace
{

// Delivers one event on the main thread, unless the state or the notifier has gone.
class NotificationTask : public Task
{
public:
	NotificationTask(PlatformNotifier& notifier, const LuaStateHandle& state, MEvent* event, int reference) :
		fNotifier(notifier),
		fNotifierAlive(notifier.GetAliveMarker()),
		fState(state),
		fEvent(event),
		fReference(reference)
	{
	}

	~NotificationTask() override
	{
		if (fReference != PlatformNotifier::kNoReference)
		{
			ReleaseLuaReference(fState, fReference);
		}
		delete fEvent;
	}

	void Run(Scheduler&) override
	{
		if (!fNotifierAlive.IsAlive() || !fState.Get())
		{
			return;
		}
		if (fReference == PlatformNotifier::kNoReference)
		{
			fNotifier.Notify(fEvent->Name(), *fEvent);
			return;
		}
		int previous = fNotifier.GetListenerRef();
		fNotifier.SetListenerRef(fReference);
		// The notifier holds the reference from here on; forgetting it keeps the destructor from
		// releasing it a second time.
		fReference = PlatformNotifier::kNoReference;
		fNotifier.Notify(fEvent->Name(), *fEvent);
		// A listener kept by Notify is released with the one that comes back.
		if (fNotifier.GetListenerRef() != previous)
		{
			ReleaseLuaReference(fState, fNotifier.GetListenerRef());
		}
		fNotifier.SetListenerRef(previous);
	}

private:
	PlatformNotifier& fNotifier;
	AliveMarker fNotifierAlive;
	LuaStateHandle fState;
	MEvent* fEvent;
	int fReference;
};

} // namespace

PlatformNotifier::PlatformNotifier(const LuaStateHandle& state, int keepListener) :
	fState(state),
	fReference(kNoReference),
	fKeepListener(keepListener),
	fScheduler(nullptr),
	fAlive(AliveMarker::Create())
{
	if (lua_State* L = fState.Get())
	{
		if (MRuntime* runtime = LuaContext::GetRuntime(L))
		{
			fScheduler = &runtime->GetScheduler();
		}
	}
}

PlatformNotifier::~PlatformNotifier()
{
	// Marked dead first, so that tasks still queued drop themselves instead of calling this
	// object.
	fAlive.MarkDead();
	ReleaseListener();
}

void PlatformNotifier::QueueNotification(MEvent* event)
{
	QueueNotificationWithListener(event, kNoReference);
}

void PlatformNotifier::QueueNotificationWithListener(MEvent* event, int reference)
{
	if (!fState.Get() || !fScheduler)
	{
		delete event;
		return;
	}
	fScheduler->Push(new NotificationTask(*this, fState, event, reference));
}

} // namespace Vyr
