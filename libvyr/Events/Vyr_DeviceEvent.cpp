/*
 * Turns device readings into event tables for Lua listeners. In each Push the base class pushes
 * the event first, then the fields are added to it through the EventFields helpers. The base's
 * count is returned unchanged, because the fields go into the table and not onto the stack.
 */
#include "Events/Vyr_DeviceEvent.h"

#include "Events/Vyr_EventFields.h"
#include "Input/Vyr_PlatformInputDevice.h"

#include <cstdio>

namespace Vyr
{

using namespace EventFields;

namespace
{

// "xGravity", "yGravity", "zGravity" and the like.
void SetAxes(lua_State* L, const char* suffix, const double values[3])
{
	static const char kAxes[] = {'x', 'y', 'z'};
	for (int i = 0; i < 3; ++i)
	{
		// Room for the axis letter, a suffix of up to 14 characters and the terminator; snprintf
		// would cut a longer key short.
		char key[16];
		std::snprintf(key, sizeof(key), "%c%s", kAxes[i], suffix);
		SetNumber(L, key, values[i]);
	}
}

} // namespace

AccelerometerEvent::AccelerometerEvent(const double gravity[3], const double instant[3], const double raw[3],
	bool isShake, double deltaTime, const PlatformInputDevice* device) :
	fIsShake(isShake),
	fDeltaTime(deltaTime),
	fDevice(device)
{
	// The array parameters are only pointers, so the values are copied and the caller's buffers
	// may go away.
	for (int i = 0; i < 3; ++i)
	{
		fGravity[i] = gravity[i];
		fInstant[i] = instant[i];
		fRaw[i] = raw[i];
	}
}

int AccelerometerEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetAxes(L, "Gravity", fGravity);
	SetAxes(L, "Instant", fInstant);
	SetAxes(L, "Raw", fRaw);
	SetBoolean(L, "isShake", fIsShake);
	SetNumber(L, "deltaTime", fDeltaTime);
	SetDevice(L, fDevice);
	return n;
}

int GyroscopeEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetNumber(L, "xRotation", fXRotation);
	SetNumber(L, "yRotation", fYRotation);
	SetNumber(L, "zRotation", fZRotation);
	SetNumber(L, "deltaTime", fDeltaTime);
	SetDevice(L, fDevice);
	return n;
}

int LocationEvent::Push(lua_State* L) const
{
	int n = ErrorEvent::Push(L);
	// A negative accuracy leaves out the whole position, and the script sees only what ErrorEvent
	// pushed; an accuracy of 0 still counts as valid.
	if (fAccuracy >= 0)
	{
		SetNumber(L, "latitude", fLatitude);
		SetNumber(L, "longitude", fLongitude);
		SetNumber(L, "altitude", fAltitude);
		SetNumber(L, "accuracy", fAccuracy);
		SetNumber(L, "speed", fSpeed);
		SetNumber(L, "direction", fDirection);
		SetNumber(L, "time", fTime);
	}
	return n;
}

int HeadingEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetNumber(L, "geographic", fGeographic);
	SetNumber(L, "magnetic", fMagnetic);
	return n;
}

int ColorSampleEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetNumber(L, "x", fX);
	SetNumber(L, "y", fY);
	// Dividing by 255.0 maps bytes to 0 .. 1, so 51 becomes 0.2; an integer division would give 0
	// for everything below 255.
	SetNumber(L, "r", fColor.r / 255.0);
	SetNumber(L, "g", fColor.g / 255.0);
	SetNumber(L, "b", fColor.b / 255.0);
	SetNumber(L, "a", fColor.a / 255.0);
	return n;
}

} // namespace Vyr
