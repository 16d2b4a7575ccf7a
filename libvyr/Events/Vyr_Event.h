// The error base shared by several engine events, and the application's own kinds (frames,
// life cycle, orientation, window and notifications); the events' interface is Vyr::MEvent.
#pragma once

#include "Lua/Vyr_MEvent.h"

#include <cstdint>

struct lua_State;

namespace Vyr
{

// Adds "errorMessage" and "errorCode" when a message is set. The message is not owned.
class ErrorEvent : public MEvent
{
public:
	void SetError(const char* message, int code)
	{
		fErrorMessage = message;
		fErrorCode = code;
	}
	const char* GetErrorMessage() const { return fErrorMessage; }
	int GetErrorCode() const { return fErrorCode; }
	int Push(lua_State* L) const override;

private:
	const char* fErrorMessage = nullptr;
	int fErrorCode = 0;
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
	explicit SystemEvent(int type) :
		fType(type)
	{
	}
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

// "system" of type applicationOpen: the URL and command line the application was opened with.
class SystemOpenEvent : public MEvent
{
public:
	explicit SystemOpenEvent(const char* url) :
		fUrl(url)
	{
	}
	void SetCommandLineArgs(int count, const char* const* arguments)
	{
		fArgumentCount = count;
		fArguments = arguments;
	}
	void SetCommandLineDir(const char* directory) { fCommandLineDir = directory; }
	const char* Name() const override { return "system"; }
	int Push(lua_State* L) const override;

private:
	const char* fUrl;
	int fArgumentCount = 0;
	const char* const* fArguments = nullptr;
	const char* fCommandLineDir = nullptr;
};

// "orientation": the new orientation's name and the rotation from the previous one.
class OrientationEvent : public MEvent
{
public:
	OrientationEvent(int current, int previous) :
		fCurrent(current),
		fPrevious(previous)
	{
	}
	const char* Name() const override { return "orientation"; }
	int Push(lua_State* L) const override;

private:
	int fCurrent;
	int fPrevious;
};

class ResizeEvent : public MEvent
{
public:
	const char* Name() const override { return "resize"; }
};

class WindowStateEvent : public MEvent
{
public:
	explicit WindowStateEvent(bool foreground) :
		fForeground(foreground)
	{
	}
	const char* Name() const override { return "windowState"; }
	int Push(lua_State* L) const override;

private:
	bool fForeground;
};

class MemoryWarningEvent : public MEvent
{
public:
	const char* Name() const override { return "memoryWarning"; }
};

// "notification": 1 remote, 2 remoteRegistration, else local; 1 active, 2 inactive, else background.
class AppNotificationEvent : public MEvent
{
public:
	AppNotificationEvent(int type, int applicationState) :
		fType(type),
		fApplicationState(applicationState)
	{
	}
	const char* Name() const override { return "notification"; }
	int Push(lua_State* L) const override;

private:
	int fType;
	int fApplicationState;
};

} // namespace Vyr
