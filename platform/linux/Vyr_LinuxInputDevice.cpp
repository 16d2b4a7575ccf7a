/*
 * Holds what the host sets about one input device and answers queries from it. Text that is empty
 * counts as not set and is reported as null.
 */
#include "linux/Vyr_LinuxInputDevice.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

LinuxInputDevice::LinuxInputDevice(const InputDeviceDescriptor& descriptor, int driver) :
	PlatformInputDevice(descriptor),
	fDriver(driver),
	fConnectionState(InputDeviceConnectionState::FromCode(InputDeviceConnectionState::kConnected)),
	fPlayerIndex(-1),
	fProfileName(nullptr),
	fController(0),
	fProfileBits(0)
{
}

const char* LinuxInputDevice::GetProductName() const
{
	return fProductName.empty() ? nullptr : fProductName.c_str();
}

const char* LinuxInputDevice::GetPermanentStringId() const
{
	return fPermanentId.empty() ? nullptr : fPermanentId.c_str();
}

const char* LinuxInputDevice::GetDriverName() const
{
	switch (fDriver)
	{
	case kControllerDriver:
		return "MFi";
	case kHIDDriver:
		return "HID";
	default:
		return nullptr;
	}
}

int LinuxInputDevice::GetPlayerNumber() const
{
	// The index counts from 0 and the number from 1: index 0 is player 1. A device of another
	// driver, or one still at index -1, reports 0.
	return fDriver == kControllerDriver && fPlayerIndex >= 0 ? fPlayerIndex + 1 : 0;
}

int LinuxInputDevice::PushValueForKey(lua_State* L, const char* key) const
{
	if (std::strcmp(key, "MFiProfile") == 0)
	{
		// A device without a profile still answers this key itself, with nil; other keys go on to
		// the base class.
		if (fProfileName)
		{
			lua_pushstring(L, fProfileName);
		}
		else
		{
			lua_pushnil(L);
		}
		return 1;
	}
	return PlatformInputDevice::PushValueForKey(L, key);
}

} // namespace Vyr
