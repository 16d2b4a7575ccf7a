// Vyr::PlatformInputDevice and Vyr::PlatformInputAxis: a keyboard or game controller and
// one of its axes as input events carry them. The platform's input layer implements both.
#pragma once

struct lua_State;

namespace Vyr
{

class PlatformInputDevice
{
public:
	virtual ~PlatformInputDevice() = default;
	// Pushes the device's one Lua "InputDevice" object.
	virtual void PushTo(lua_State* L) const = 0;
	// The device's kind name and number, made once and kept by the device.
	virtual const char* GetDescriptor() const = 0;
};

class PlatformInputAxis
{
public:
	virtual ~PlatformInputAxis() = default;
	// Pushes the axis's own Lua object.
	virtual void PushTo(lua_State* L) const = 0;
	virtual float GetNormalizedValue(float rawValue) const = 0;
};

} // namespace Vyr
