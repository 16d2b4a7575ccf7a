#include "Events/Vyr_InputEvent.h"

#include "Events/Vyr_EventFields.h"
#include "Core/Vyr_Log.h"
#include "Lua/Vyr_Lua.h"
#include "Input/Vyr_PlatformInputDevice.h"

#include <string>

namespace Vyr
{

using namespace EventFields;

int InputDeviceStatusEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetDevice(L, fDevice);
	SetBoolean(L, "connectionStateChanged", fConnectionStateChanged);
	SetBoolean(L, "reconfigured", fReconfigured);
	return n;
}

void HandledEvent::Dispatch(lua_State* L, Runtime&) const
{
	int top = lua_gettop(L);
	Lua::PushRuntime(L);
	if (!lua_istable(L, -1))
	{
		Vyr_Log("ERROR: 'Runtime' is not valid; the \"%s\" event was not dispatched.\n", Name());
		lua_settop(L, top);
		return;
	}
	lua_getfield(L, -1, "dispatchEvent");
	lua_insert(L, -2);
	int n = Push(L);
	// A failed call leaves its error message in place of the result, which counts as true.
	Lua::DoCallWithTraceback(L, n + 1, 1);
	fHandled = lua_gettop(L) > top && lua_toboolean(L, -1) != 0;
	lua_settop(L, top);
}

const char* KeyEvent::StringForPhase(int phase)
{
	static const char* const kPhases[] = {"down", "up"};
	const char* name = StringForCode(kPhases, 2, phase);
	return name ? name : "unknown";
}

int KeyEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetDevice(L, fDevice);
	const char* keyName = fKeyName ? fKeyName : "";
	if (fDevice && fDevice->GetDescriptor().GetName())
	{
		std::string descriptor = std::string(fDevice->GetDescriptor().GetName()) + ": " + keyName;
		SetString(L, "descriptor", descriptor.c_str());
	}
	else
	{
		SetString(L, "descriptor", keyName);
	}
	SetString(L, "phase", StringForPhase(fPhase));
	SetString(L, "keyName", keyName);
	SetInteger(L, "nativeKeyCode", fNativeKeyCode);
	SetBoolean(L, "isShiftDown", fIsShiftDown);
	SetBoolean(L, "isAltDown", fIsAltDown);
	SetBoolean(L, "isCtrlDown", fIsCtrlDown);
	SetBoolean(L, "isCommandDown", fIsCommandDown);
	return n;
}

int CharacterEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetDevice(L, fDevice);
	SetString(L, "character", fCharacter);
	return n;
}

int AxisEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetDevice(L, fDevice);
	if (fAxis)
	{
		fAxis->PushTo(L);
		lua_setfield(L, -2, "axis");
	}
	SetNumber(L, "rawValue", fRawValue);
	if (fAxis)
	{
		SetNumber(L, "normalizedValue", fAxis->GetNormalizedValue(fRawValue));
	}
	return n;
}

} // namespace Vyr
