#include "linux/Vyr_LinuxDevice.h"

#include "Core/Vyr_DeviceOrientation.h"

#include <cstring>

namespace Vyr
{

namespace
{

bool IsSource(int source)
{
	return source >= 0 && source < MPlatformDevice::kNumEventTypes;
}

} // namespace

LinuxDevice::LinuxDevice(Vyr_Allocator* allocator) :
	fActiveSources(0),
	fInputDevices(allocator)
{
	if (uname(&fSystem) != 0)
	{
		memset(&fSystem, 0, sizeof(fSystem));
	}
}

const char* LinuxDevice::GetName() const
{
	return fSystem.nodename;
}

const char* LinuxDevice::GetManufacturer() const
{
	return "unknown";
}

const char* LinuxDevice::GetModel() const
{
	return fSystem.sysname;
}

const char* LinuxDevice::GetUniqueIdentifier(int kind) const
{
	return nullptr;
}

int LinuxDevice::GetEnvironment() const
{
	return kDeviceEnvironment;
}

const char* LinuxDevice::GetPlatformName() const
{
	return "Linux";
}

const char* LinuxDevice::GetPlatform() const
{
	return "linux";
}

const char* LinuxDevice::GetPlatformVersion() const
{
	return fSystem.release;
}

const char* LinuxDevice::GetArchitectureInfo() const
{
	return fSystem.machine;
}

PlatformInputDeviceManager& LinuxDevice::GetInputDeviceManager()
{
	return fInputDevices;
}

void LinuxDevice::Vibrate(const char* type, const char* style)
{
}

void LinuxDevice::VibrateDefault()
{
	Vibrate(nullptr, nullptr);
}

void LinuxDevice::BeginNotifications(int source)
{
	if (IsSource(source))
	{
		fActiveSources |= 1u << source;
	}
}

void LinuxDevice::EndNotifications(int source)
{
	if (IsSource(source))
	{
		fActiveSources &= ~(1u << source);
	}
}

bool LinuxDevice::DoesNotify(int source) const
{
	return IsSource(source) && (fActiveSources & (1u << source)) != 0;
}

bool LinuxDevice::HasEventSource(int source) const
{
	return false;
}

void LinuxDevice::SetAccelerometerInterval(unsigned hertz)
{
}

void LinuxDevice::SetGyroscopeInterval(unsigned hertz)
{
}

void LinuxDevice::SetLocationAccuracy(float metres)
{
}

void LinuxDevice::SetLocationThreshold(float metres)
{
}

int LinuxDevice::GetOrientation() const
{
	return DeviceOrientation::kUpright;
}

} // namespace Vyr
