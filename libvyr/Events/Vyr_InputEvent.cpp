/*
 * Builds the Lua tables of the input events and records whether a listener handled a key or
 * character. Dispatch asks for one result from the Lua side, reads it as the answer and restores
 * the stack. The Push methods leave out the device when there is none.
 */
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

void HandledEvent::Dispatch(lua_State* L, MRuntime&) const
{
	int top = lua_gettop(L);
	// A failed call leaves its error message in place of the result, which counts as true.
	fHandled = CallRuntimeDispatch(L, 1) && lua_gettop(L) > top && lua_toboolean(L, -1) != 0;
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
	// With a device named "Pad" and key "a" the descriptor is "Pad: a"; without a device or a name
	// it is just "a".
	if (fDevice && fDevice->GetDescriptor().GetName())
	{
		std::string descriptor = std::string(fDevice->GetDescriptor().GetName()) + ": " + keyName;
		// The temporary string may die after this, because lua_pushstring makes its own copy.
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
		// Only the axis can scale the raw value, so without one the listener gets rawValue alone.
		SetNumber(L, "normalizedValue", fAxis->GetNormalizedValue(fRawValue));
	}
	return n;
}

} // namespace Vyr
