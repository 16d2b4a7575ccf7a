// Vyr::Runtime: the engine's spine, one per hosting view. It owns the Lua context, the
// display, the scheduler, the archive and the physics world, loads the application,
// runs one frame per timer firing and keeps a clock that stands still while suspended.
#pragma once

#include "Core/Vyr_Allocator.h"
#include "Lua/Vyr_MRuntime.h"
#include "Lua/Vyr_RuntimeInterfaces.h"
#include "Runtime/Vyr_RuntimeCachedResource.h"
#include "Core/Vyr_String.h"

#include <cstdint>

struct lua_State;

namespace Vyr
{

class Archive;
class Display;
class LuaContext;
class MEvent;
class MPlatform;
class MRuntimeDelegate;
class PhysicsWorld;
class PlatformOpenALPlayer;
class PlatformTimer;
class Scheduler;

class Runtime final : public MCallback, public MCachedResourceOwner, public MRuntime, public MFrameDelegate
{
public:
	// Background modes the host sets before suspending.
	enum SuspendOverride : uint32_t
	{
		kBackgroundAudioOverride = 0x1,
		kBackgroundLocationOverride = 0x2,
		kBackgroundVoipOverride = 0x8,
	};

	enum SuspendState : int8_t
	{
		kNeverStarted = -1,
		kRunning = 0,
		kSuspended = 1,
	};

	// Types of "system" and "_internalSystem" events.
	enum SystemEventType
	{
		kApplicationExit = 0,
		kApplicationStart,
		kApplicationSuspend,
		kApplicationResume,
		kApplicationOpen,
	};

	enum LoadOption : uint32_t
	{
		kNoAudioPlayerOption = 0x4,
	};

	enum LoadResult
	{
		kMainQueued = 0,
		kLoadFailed = 1,
		kLoadDeclined = 2,
	};

	struct LoadParameters
	{
		uint32_t options = 0;
		uint32_t orientation = 1;
		// Replace application.content's width and height when both are above 0.
		int32_t contentWidth = -1;
		int32_t contentHeight = -1;
	};

	// When callback is given, the frame timer calls it instead of the runtime.
	explicit Runtime(MPlatform& platform, MCallback* callback = nullptr);
	~Runtime() override;

	Runtime(const Runtime&) = delete;
	Runtime& operator=(const Runtime&) = delete;

	// The runtime whose Lua state L is; null for a state the engine made without one.
	static Runtime* FromLua(lua_State* L);

	int LoadApplication(const LoadParameters& parameters);
	int LoadApplication(uint32_t options, uint32_t orientation);
	void BeginRunLoop();

	// One frame.
	void operator()() override;
	void Suspend(bool sendApplicationEvents) override;
	void Resume(bool sendApplicationEvents) override;

	void DispatchEvent(const MEvent& event) override;
	void DispatchSystemEvent(SystemEventType type);
	void DispatchInternalSystemEvent(SystemEventType type);

	// Both exclude the time spent suspended.
	uint64_t GetElapsedTime() const override;
	double GetElapsedMS() const override;

	void Collect();
	void PushLaunchArgs(bool create);
	void ReleaseLaunchArgs();

	void SetProperty(uint16_t mask, bool on);
	bool IsProperty(uint16_t mask) const override { return (fProperties & mask) != 0; }
	void SetSuspendOverrideProperty(uint32_t mask, bool on);
	uint32_t GetSuspendOverrides() const { return fSuspendOverrides; }
	void SetDelegate(MRuntimeDelegate* delegate) { fDelegate = delegate; }
	MRuntimeDelegate* GetDelegate() const { return fDelegate; }

	void OnOrientationChanged(int orientation);

	// Reads the plug-in entries of build.settings into an array in the runtime's state; a
	// file that does not load or run leaves the array as it was. Loading does not call it.
	void InitializePluginMetadata(const char* source);
	// Pushes the plug-in metadata array, or nil when there is none.
	void PushPluginMetadata(lua_State* L) const;
	bool HasPlugins() const { return fPluginCount > 0; }
	const char* GetPluginSource() const { return fPluginSource.GetString(); }

	// Reading config.lua: true when application.content was left on top of the stack.
	bool ReadConfig(lua_State* L);
	// Reads the keys the runtime itself uses from the content table on top of the stack.
	void ReadContentConfig(lua_State* L);

	Display& GetDisplay() const override { return *fDisplay; }
	bool HasDisplay() const { return fDisplay != nullptr; }
	LuaContext* GetLuaContext() const override { return fLuaContext; }
	lua_State* L() const override;
	MPlatform& GetPlatform() const override { return fPlatform; }
	Scheduler& GetScheduler() const override { return *fScheduler; }
	Archive* GetArchive() const { return fArchive; }
	PhysicsWorld& GetPhysicsWorld() const override { return *fPhysicsWorld; }
	PlatformOpenALPlayer* GetAudioPlayer() const override { return fAudioPlayer; }
	uint32_t GetFrame() const override { return fFrame; }
	uint8_t GetFPS() const override { return fFPS; }
	SuspendState GetSuspendState() const { return fSuspendState; }
	int GetAudioPlayFrequency() const { return fAudioPlayFrequency; }
	int GetMaxSources() const { return fMaxSources; }
	const char* GetLaunchAnalytics() const { return fLaunchAnalytics.GetString(); }

	// The Lua status of loading and running the main chunk; 0 until it ran, and when it succeeded.
	int GetMainStatus() const { return fMainStatus; }

	// MCachedResourceOwner
	CachedResource* GetCachedResource(const char* name) const override;
	void SetCachedResource(CachedResource* resource, const char* name) override;
	Vyr_Allocator* GetAllocator() const override { return fAllocator; }
	void AttachCachedResource(CachedResource* resource) override;
	// MRuntime, MLuaHost
	void Begin() const override;
	void End() const override;
	void OpenLibraries(lua_State* L) override;
	void DidOpenLibraries() override;
	void DidRunStartupChunk(lua_State* L) override;
	void BeginListenerCall() override;
	void EndListenerCall() override;
	bool IsReportingError() const override { return fReportingError; }
	void SetReportingError(bool reporting) override { fReportingError = reporting; }
	int ShowsRuntimeErrors() const override;
	bool ExitsOnError() const override { return IsProperty(kExitOnErrorProperty); }
	// MFrameDelegate
	void WillDispatchFrameEvent() override;

private:
	friend class MainLoadTask;
	void LoadMain();
	// Pushes the table of named resources, made on first use when create is set (else nil).
	void PushResourceTable(lua_State* L, bool create) const;

	String fLaunchAnalytics;
	String fPluginSource;
	Vyr_Allocator* fAllocator;
	MPlatform& fPlatform;
	uint64_t fStartTime;
	uint64_t fTotalSuspendedTime;
	uint64_t fSuspendStartTime;
	CachedResource* fCachedResources;
	Display* fDisplay;
	LuaContext* fLuaContext;
	PlatformTimer* fTimer;
	Scheduler* fScheduler;
	Archive* fArchive;
	PhysicsWorld* fPhysicsWorld;
	const char* fBackend;
	void* fBackendParameter;
	PlatformOpenALPlayer* fAudioPlayer;
	int fAudioPlayFrequency;
	int fMaxSources;
	uint8_t fFPS;
	// While config.lua runs, its errors are logged and not shown.
	bool fReadingConfig = false;
	SuspendState fSuspendState;
	uint16_t fProperties;
	uint32_t fSuspendOverrides;
	uint32_t fFrame;
	int fLaunchArgsRef;
	int fPluginMetadataRef;
	int fPluginCount;
	MRuntimeDelegate* fDelegate;
	bool fReportingError;
	bool fLoadStarted;
	int fMainStatus;
};

} // namespace Vyr
