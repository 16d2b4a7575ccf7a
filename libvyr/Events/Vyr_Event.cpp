/*
 * Turns the application's own events into Lua tables. Each Push first lets its base build the
 * table, then adds fields to it while it is on top of the stack, and returns the base's count
 * unchanged. Texts that are null leave their field out, so a listener sees nil. The frame events
 * hold no data and are shared as constants.
 */
#include "Events/Vyr_Event.h"

#include "Core/Vyr_DeviceOrientation.h"
#include "Events/Vyr_EventFields.h"
#include "Core/Vyr_Log.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_MRuntime.h"

#include "lua.h"

namespace Vyr
{

using namespace EventFields;

int ErrorEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	// The message alone decides whether there is an error: a code set with a null message is
	// dropped, while code 0 with a message is still pushed.
	if (fErrorMessage)
	{
		SetString(L, "errorMessage", fErrorMessage);
		SetInteger(L, "errorCode", fErrorCode);
	}
	return n;
}

const FrameEvent& FrameEvent::Constant()
{
	static const FrameEvent event;
	return event;
}

int FrameEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	MRuntime* runtime = LuaContext::GetRuntime(L);
	// Without a runtime the event still goes out, but with neither frame nor time.
	if (runtime)
	{
		SetNumber(L, "frame", lua_Number(runtime->GetFrame()));
		SetNumber(L, "time", runtime->GetElapsedMS());
	}
	return n;
}

const LateUpdateEvent& LateUpdateEvent::Constant()
{
	static const LateUpdateEvent event;
	return event;
}

const char* SystemEvent::StringForType(int type)
{
	// Indexed by the type code, so the order is fixed: 0 is applicationExit and 4 is
	// applicationOpen.
	static const char* const kTypes[] = {
		"applicationExit",
		"applicationStart",
		"applicationSuspend",
		"applicationResume",
		"applicationOpen",
	};
	return StringForCode(kTypes, int(sizeof(kTypes) / sizeof(kTypes[0])), type);
}

int SystemEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "type", StringForType(fType));
	return n;
}

int SystemOpenEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "type", "applicationOpen");
	SetString(L, "url", fUrl);
	lua_createtable(L, fArgumentCount > 0 ? fArgumentCount : 0, 0);
	// A null array or a count of zero or less leaves the table empty, and it is still set as
	// commandLineArgs.
	for (int i = 0; i < fArgumentCount && fArguments; ++i)
	{
		// A null argument becomes an empty string, because a nil would leave a hole in the Lua
		// array. Argument 0 lands at index 1.
		lua_pushstring(L, fArguments[i] ? fArguments[i] : "");
		lua_rawseti(L, -2, i + 1);
	}
	lua_setfield(L, -2, "commandLineArgs");
	SetString(L, "commandLineDir", fCommandLineDir);
	return n;
}

int OrientationEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "type", DeviceOrientation::StringForType(fCurrent));
	// The sign is turned round for Lua: a calculated rotation of 90 is reported as -90.
	SetInteger(L, "delta", -DeviceOrientation::CalculateRotation(fPrevious, fCurrent));
	return n;
}

int WindowStateEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "phase", fForeground ? "foreground" : "background");
	return n;
}

int AppNotificationEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "type", fType == 1 ? "remote" : (fType == 2 ? "remoteRegistration" : "local"));
	SetString(L, "applicationState",
		fApplicationState == 1 ? "active" : (fApplicationState == 2 ? "inactive" : "background"));
	return n;
}

} // namespace Vyr
