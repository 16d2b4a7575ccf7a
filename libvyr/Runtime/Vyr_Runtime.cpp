/*
 * Runs a live runtime from construction to teardown. BeginRunLoop() sets the timer going, and
 * operator() is one frame: it runs scheduled tasks, then updates and renders the display, which
 * calls back into WillDispatchFrameEvent() to step the physics. Suspend() and Resume() move
 * fSuspendState and keep the times that GetElapsedTime() subtracts. Named resources are looked up
 * through a table in the Lua registry and also hang in a ring headed by fCachedResources.
 */
#include "Runtime/Vyr_Runtime.h"

#include "Display/Scene/Vyr_Display.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Archive/Vyr_Archive.h"
#include "Events/Vyr_Event.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Media/Vyr_PlatformOpenALPlayer.h"
#include "Platform/Vyr_PlatformTimer.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "Lua/Vyr_RuntimeGuard.h"
#include "Core/Vyr_Scheduler.h"
#include "Core/Vyr_Time.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

// Members initialize in declaration order, and fAllocator has to come before fCachedResources,
// because the CachedResource constructor calls back into GetAllocator().
Runtime::Runtime(MPlatform& platform, MCallback* callback) :
	fLaunchAnalytics(platform.GetAllocator()),
	fPluginSource(platform.GetAllocator()),
	fAllocator(platform.GetAllocator()),
	fPlatform(platform),
	fStartTime(Vyr_GetAbsoluteTime()),
	fTotalSuspendedTime(0),
	fSuspendStartTime(0),
	fCachedResources(new CachedResource(*this, nullptr)),
	fDisplay(new Display(*this)),
	fLuaContext(LuaContext::New(fAllocator, platform, this, this)),
	fTimer(platform.CreateTimerWithCallback(callback ? *callback : *this)),
	fScheduler(new Scheduler(fAllocator)),
	fArchive(nullptr),
	fPhysicsWorld(new PhysicsWorld(fAllocator)),
	fBackend("glBackend"),
	fBackendParameter(nullptr),
	fAudioPlayer(nullptr),
	fAudioPlayFrequency(0),
	fMaxSources(0),
	fFPS(30),
	fSuspendState(kNeverStarted),
	fProperties(0),
	fSuspendOverrides(0),
	fFrame(0),
	fLaunchArgsRef(LUA_NOREF),
	fPluginMetadataRef(LUA_NOREF),
	fPluginCount(0),
	fDelegate(nullptr),
	fReportingError(false),
	fLoadStarted(false),
	fMainStatus(0)
{
	fCachedResources->Retain();
	// Nothing is thrown here: the object stays alive without a context or timer, which is why
	// later methods test both for null.
	if (!fLuaContext || !fTimer)
	{
		fPlatform.ReportRuntimeCreationFailure();
	}
}

Runtime::~Runtime()
{
	if (fDelegate)
	{
		fDelegate->WillDestroy(*this);
	}
	// Lua, the display and the scheduler still exist at this point, so exit listeners can use
	// them.
	DispatchSystemEvent(kApplicationExit);
	if (fAudioPlayer)
	{
		fAudioPlayer->ResetChannels();
		PlatformOpenALPlayer::ReleaseInstance();
		fAudioPlayer = nullptr;
	}
	delete fArchive;
	fArchive = nullptr;
	delete fScheduler;
	if (fTimer)
	{
		fTimer->Stop();
		delete fTimer;
	}
	fDisplay->Teardown();
	LuaContext::Delete(fLuaContext);
	// From here L() returns null, so a resource destroyed further down unlinks itself without
	// touching the registry table.
	fLuaContext = nullptr;
	SetProperty(kMainLoadedProperty, false);
	fPhysicsWorld->DetachContactListener();
	delete fDisplay;
	fPhysicsWorld->Stop();
	delete fPhysicsWorld;
	fCachedResources->Release();
}

lua_State* Runtime::L() const
{
	return fLuaContext ? fLuaContext->L() : nullptr;
}

Runtime* Runtime::FromLua(lua_State* L)
{
	// The runtime is the only implementation the engine records with a state.
	return static_cast<Runtime*>(LuaContext::GetRuntime(L));
}

int Runtime::LoadApplication(uint32_t options, uint32_t orientation)
{
	LoadParameters parameters;
	parameters.options = options;
	parameters.orientation = orientation;
	return LoadApplication(parameters);
}

void Runtime::BeginRunLoop()
{
	fPhysicsWorld->SetFrameInterval(1.0f / float(fFPS));
	fDisplay->SetFrameDelegate(this);
	fDisplay->WillBeginRunLoop();
	if (fTimer)
	{
		// Integer division: 1000 / 30 gives an interval of 33, and 1000 / 60 gives 16.
		fTimer->SetInterval(1000 / fFPS);
		// A runtime suspended before its loop began is left alone; Resume() starts its timer.
		if (fSuspendState == kNeverStarted)
		{
			fTimer->Start();
			fSuspendState = kRunning;
		}
	}
	if (!IsProperty(kNoInitialFrameProperty))
	{
		(*this)();
	}
}

void Runtime::operator()()
{
	if (!fLuaContext)
	{
		return;
	}
	RuntimeGuard guard(*this);
	SuspendState stateAtStart = fSuspendState;
	// Tasks go first, so a main chunk queued by LoadApplication() gets its turn before the first
	// update.
	fScheduler->RunPending();
	// A task that suspended the runtime takes this frame's update with it.
	if (stateAtStart == kSuspended || fSuspendState != kSuspended)
	{
		fDisplay->Update();
		++fFrame;
	}
	if (!IsProperty(kNoRenderProperty))
	{
		fDisplay->Render();
	}
}

void Runtime::Suspend(bool sendApplicationEvents)
{
	bool wasRunning = fSuspendState == kRunning;
	if (wasRunning && fDelegate)
	{
		fDelegate->WillSuspend(*this);
	}
	if (sendApplicationEvents && fSuspendState == kRunning)
	{
		DispatchSystemEvent(kApplicationSuspend);
		DispatchInternalSystemEvent(kApplicationSuspend);
	}
	bool audioKeepsPlaying = (fSuspendOverrides & kBackgroundAudioOverride) != 0;
	if (fSuspendState == kRunning && fTimer)
	{
		fTimer->Stop();
	}
	// A second Suspend() keeps the first start time, and a runtime that never started becomes
	// suspended too.
	if (fSuspendState != kSuspended)
	{
		fSuspendState = kSuspended;
		fSuspendStartTime = Vyr_GetAbsoluteTime();
	}
	if (fAudioPlayer && !audioKeepsPlaying)
	{
		fAudioPlayer->Suspend();
	}
	// Any background mode keeps the platform itself running.
	if (fSuspendOverrides == 0)
	{
		fPlatform.Suspend();
	}
	if (wasRunning && fDelegate && fSuspendState == kSuspended)
	{
		fDelegate->DidSuspend(*this);
	}
}

void Runtime::Resume(bool sendApplicationEvents)
{
	bool wasSuspended = fSuspendState == kSuspended;
	if (wasSuspended && fDelegate)
	{
		fDelegate->WillResume(*this);
	}
	if (fSuspendState == kSuspended)
	{
		uint64_t now = Vyr_GetAbsoluteTime();
		// The times are unsigned, so a clock that did not advance must not reach the subtraction.
		// A suspension from 5000 to 8000 adds 3000.
		if (now > fSuspendStartTime)
		{
			fTotalSuspendedTime += now - fSuspendStartTime;
		}
		fSuspendStartTime = 0;
		if (fTimer)
		{
			fTimer->Start();
		}
		fSuspendState = kRunning;
	}
	if (fAudioPlayer)
	{
		if (fAudioPlayer->IsSuspended())
		{
			fAudioPlayer->Resume();
		}
		else if (fAudioPlayer->IsInInterruption())
		{
			fAudioPlayer->EndInterruption();
		}
	}
	fPlatform.Resume();
	if (wasSuspended && fDelegate && fSuspendState == kRunning)
	{
		fDelegate->DidResume(*this);
	}
	// Overrides last for one suspension. They are cleared before the events go out, so a resume
	// listener can set them for the next one.
	fSuspendOverrides = 0;
	if (sendApplicationEvents && fSuspendState == kRunning)
	{
		DispatchInternalSystemEvent(kApplicationResume);
		DispatchSystemEvent(kApplicationResume);
	}
}

void Runtime::DispatchEvent(const MEvent& event)
{
	if (!fLuaContext)
	{
		return;
	}
	RuntimeGuard guard(*this);
	event.Dispatch(fLuaContext->L(), *this);
}

void Runtime::DispatchSystemEvent(SystemEventType type)
{
	// LoadApplication() turns this property on once the main chunk is queued, and a failed load
	// leaves it off; internal events do not depend on it.
	if (IsProperty(kSystemEventsProperty))
	{
		DispatchEvent(SystemEvent(type));
	}
}

void Runtime::DispatchInternalSystemEvent(SystemEventType type)
{
	DispatchEvent(InternalSystemEvent(type));
}

uint64_t Runtime::GetElapsedTime() const
{
	// While suspended, the clock is read as of the moment of suspension. With a start of 1000, an
	// end of 1500 and 200 suspended, the result is 300.
	uint64_t end = fSuspendState == kSuspended ? fSuspendStartTime : Vyr_GetAbsoluteTime();
	uint64_t raw = end - fStartTime;
	return fTotalSuspendedTime < raw ? raw - fTotalSuspendedTime : raw;
}

double Runtime::GetElapsedMS() const
{
	return double(Vyr_AbsoluteToMicroseconds(GetElapsedTime())) / 1000.0;
}

void Runtime::Collect()
{
	if (fLuaContext)
	{
		fLuaContext->Collect();
		fDisplay->CollectOrphans(fLuaContext->L());
	}
}

void Runtime::PushLaunchArgs(bool create)
{
	lua_State* L = this->L();
	if (fLaunchArgsRef != LUA_NOREF)
	{
		lua_rawgeti(L, LUA_REGISTRYINDEX, fLaunchArgsRef);
	}
	else if (create)
	{
		lua_newtable(L);
		// luaL_ref pops this copy; the table itself stays on the stack for the caller.
		lua_pushvalue(L, -1);
		fLaunchArgsRef = luaL_ref(L, LUA_REGISTRYINDEX);
	}
	else
	{
		lua_pushnil(L);
	}
}

void Runtime::ReleaseLaunchArgs()
{
	if (fLaunchArgsRef != LUA_NOREF && fLuaContext)
	{
		luaL_unref(L(), LUA_REGISTRYINDEX, fLaunchArgsRef);
	}
	fLaunchArgsRef = LUA_NOREF;
}

void Runtime::SetProperty(uint16_t mask, bool on)
{
	fProperties = on ? (fProperties | mask) : (fProperties & ~mask);
}

void Runtime::SetSuspendOverrideProperty(uint32_t mask, bool on)
{
	fSuspendOverrides = on ? (fSuspendOverrides | mask) : (fSuspendOverrides & ~mask);
}

void Runtime::OnOrientationChanged(int orientation)
{
	fDisplay->OnOrientationChanged(orientation);
}

void Runtime::PushResourceTable(lua_State* L, bool create) const
{
	// The runtime's own address is the registry key, which cannot collide with string keys or with
	// the integers luaL_ref hands out.
	void* key = const_cast<Runtime*>(this);
	lua_pushlightuserdata(L, key);
	lua_rawget(L, LUA_REGISTRYINDEX);
	if (lua_istable(L, -1) || !create)
	{
		return;
	}
	lua_pop(L, 1);
	lua_newtable(L);
	lua_pushlightuserdata(L, key);
	lua_pushvalue(L, -2);
	lua_rawset(L, LUA_REGISTRYINDEX);
}

CachedResource* Runtime::GetCachedResource(const char* name) const
{
	lua_State* L = this->L();
	if (!name || !L)
	{
		return nullptr;
	}
	PushResourceTable(L, false);
	CachedResource* resource = nullptr;
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, name);
		resource = static_cast<CachedResource*>(lua_touserdata(L, -1));
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return resource;
}

void Runtime::SetCachedResource(CachedResource* resource, const char* name)
{
	lua_State* L = this->L();
	// Linking comes before the name check, so a resource joins the ring even when it has no name
	// or there is no Lua state.
	if (resource)
	{
		resource->LinkBefore(*fCachedResources);
	}
	else if (CachedResource* stored = GetCachedResource(name))
	{
		stored->Unlink();
	}
	if (!name || !L)
	{
		return;
	}
	PushResourceTable(L, true);
	if (resource)
	{
		// The table holds a bare address: it adds no count and does not delete the resource.
		lua_pushlightuserdata(L, resource);
	}
	else
	{
		lua_pushnil(L);
	}
	lua_setfield(L, -2, name);
	lua_pop(L, 1);
}

void Runtime::AttachCachedResource(CachedResource* resource)
{
	resource->LinkBefore(*fCachedResources);
}

void Runtime::Begin() const
{
	fPlatform.BeginRuntime(*this);
}

void Runtime::End() const
{
	fPlatform.EndRuntime(*this);
}

void Runtime::WillDispatchFrameEvent()
{
	// Passes the running total, not the length of one frame; suspended time is already left out of
	// it.
	fPhysicsWorld->StepWorld(GetElapsedMS());
}

} // namespace Vyr
