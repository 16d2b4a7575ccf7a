// Vyr::MEvent: an engine event that pushes its Lua table and delivers itself; and the
// kinds the runtime and the display raise every frame and on life-cycle changes.
// This is the runtime's seam; the events issue adds the other kinds.
#pragma once

struct lua_State;

namespace Vyr
{

class Runtime;

class MEvent
{
public:
	virtual const char* Name() const = 0;
	// Pushes a new table {name = Name()}; returns the number of values pushed.
	virtual int Push(lua_State* L) const;
	// Calls Runtime:dispatchEvent(event).
	virtual void Dispatch(lua_State* L, Runtime& runtime) const;
	virtual ~MEvent() = default;
};

// "enterFrame": the runtime's frame count and clock at the moment of Push.
class FrameEvent : public MEvent
{
public:
	static const FrameEvent& Constant();
	const char* Name() const override { return "enterFrame"; }
	int Push(lua_State* L) const override;
};

class LateUpdateEvent : public FrameEvent
{
public:
	static const LateUpdateEvent& Constant();
	const char* Name() const override { return "lateUpdate"; }
};

// "system" with its type: applicationExit, applicationStart, applicationSuspend, ...
class SystemEvent : public MEvent
{
public:
	explicit SystemEvent(int type) : fType(type) {}
	static const char* StringForType(int type);
	const char* Name() const override { return "system"; }
	int Push(lua_State* L) const override;

private:
	int fType;
};

// The same types, for the engine's own Lua modules.
class InternalSystemEvent : public SystemEvent
{
public:
	using SystemEvent::SystemEvent;
	const char* Name() const override { return "_internalSystem"; }
};

} // namespace Vyr
