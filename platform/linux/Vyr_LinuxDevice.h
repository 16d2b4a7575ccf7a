// Vyr::LinuxDevice: the device object of the Linux platform: the machine's identity from
// uname, no sensors or haptics, and a portrait orientation.
#pragma once

#include "Platform/Vyr_MPlatformDevice.h"
#include "linux/Vyr_LinuxInputDeviceManager.h"

#include <cstdint>
#include <sys/utsname.h>

namespace Vyr
{

// Sensor and haptic calls are accepted so that callers need no Linux case of their own. The
// notification bits still matter: the engine view asks DoesNotify to choose between single touch
// and multitouch events.
class LinuxDevice : public MPlatformDevice
{
public:
	explicit LinuxDevice(Vyr_Allocator* allocator);

	// The returned text belongs to the device or its profile, so callers must not free it.
	const char* GetName() const override;
	const char* GetManufacturer() const override;
	const char* GetModel() const override;
	const char* GetUniqueIdentifier(int kind) const override;
	int GetEnvironment() const override;
	const char* GetPlatformName() const override;
	const char* GetPlatform() const override;
	const char* GetPlatformVersion() const override;
	const char* GetArchitectureInfo() const override;
	PlatformInputDeviceManager& GetInputDeviceManager() override;
	// The same object as GetInputDeviceManager returns, under its Linux type.
	LinuxInputDeviceManager& GetLinuxInputDevices() { return fInputDevices; }

	void Vibrate(const char* type, const char* style) override;
	void VibrateDefault() override;

	void BeginNotifications(int source) override;
	void EndNotifications(int source) override;
	bool DoesNotify(int source) const override;
	bool HasEventSource(int source) const override;

	void SetAccelerometerInterval(unsigned hertz) override;
	void SetGyroscopeInterval(unsigned hertz) override;
	void SetLocationAccuracy(float metres) override;
	void SetLocationThreshold(float metres) override;

	int GetOrientation() const override;

private:
	// Filled once by the constructor; a later change of host name does not show.
	struct utsname fSystem;
	// Bit n is set while event source n is asked for, which limits the sources to 32.
	uint32_t fActiveSources;
	LinuxInputDeviceManager fInputDevices;
};

} // namespace Vyr
