// Vyr::MRuntime: what the display, the events and the media ask of the runtime that owns
// them: its clock, Lua state, platform and scheduler, its properties, event delivery and
// suspension, and the parts it owns. The runtime implements it, so code below the runtime
// reaches it (through LuaContext::GetRuntime or the display's back pointer) without linking it.
#pragma once

#include "Lua/Vyr_LuaHost.h"

#include <cstdint>

struct lua_State;
struct Vyr_Allocator;

namespace Vyr
{

class Display;
class LuaContext;
class MEvent;
class MPlatform;
class PhysicsWorld;
class PlatformOpenALPlayer;
class Scheduler;

class MRuntime : public MLuaHost
{
public:
	enum Property : uint16_t
	{
		kFixedOrientationProperty = 0x0001,
		kSystemEventsProperty = 0x0004,
		kMainLoadedProperty = 0x0008,
		kExitOnErrorProperty = 0x0020,
		kShowRuntimeErrorsProperty = 0x0040,
		kKeepParserFunctionsProperty = 0x0080,
		kNoInitialFrameProperty = 0x0200,
		kNoRenderProperty = 0x0400,
		kLoadFromFilesProperty = 0x0800,
		kShowRuntimeErrorsSetProperty = 0x4000,
	};

	virtual bool IsProperty(uint16_t mask) const = 0;

	// Both exclude the time spent suspended.
	virtual uint64_t GetElapsedTime() const = 0;
	virtual double GetElapsedMS() const = 0;
	virtual uint32_t GetFrame() const = 0;
	virtual uint8_t GetFPS() const = 0;

	virtual Vyr_Allocator* GetAllocator() const = 0;
	virtual MPlatform& GetPlatform() const = 0;
	virtual LuaContext* GetLuaContext() const = 0;
	virtual lua_State* L() const = 0;
	virtual Scheduler& GetScheduler() const = 0;

	// Delivers the event inside the runtime's guard.
	virtual void DispatchEvent(const MEvent& event) = 0;
	// As when the application leaves and regains the foreground (a picker's session).
	virtual void Suspend(bool sendApplicationEvents) = 0;
	virtual void Resume(bool sendApplicationEvents) = 0;

	virtual Display& GetDisplay() const = 0;
	virtual PhysicsWorld& GetPhysicsWorld() const = 0;
	// The channel player; null when the application was loaded without one.
	virtual PlatformOpenALPlayer* GetAudioPlayer() const = 0;

protected:
	~MRuntime() = default;
};

} // namespace Vyr
