// Vyr::LinuxDevice: the device object of the Linux platform: the kind of device from its
// profile, the machine's name and system from uname, the install's id, no sensors or haptics,
// and a portrait orientation.
#pragma once

#include "Platform/Vyr_MPlatformDevice.h"
#include "linux/Vyr_LinuxInputDeviceManager.h"
#include "linux/Vyr_LinuxDeviceProfile.h"
#include "linux/Vyr_SensorObservers.h"

#include <cstdint>
#include <string>
#include <sys/utsname.h>

namespace Vyr
{

class LinuxDevice : public MPlatformDevice
{
public:
	explicit LinuxDevice(Vyr_Allocator* allocator);

	void SetProfile(const LinuxDeviceProfile& profile) { fProfile = &profile; }
	const LinuxDeviceProfile& GetProfile() const { return *fProfile; }
	// Where the install's id ("OrvaneID") is kept; the device ids derive from it.
	void SetIdentityFolder(const std::string& folder) { fIdentityFolder = folder; }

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

	// Desired location accuracies, from the finest.
	enum LocationAccuracy
	{
		kBestAccuracy = 0,
		kNearestTenMetersAccuracy,
		kHundredMetersAccuracy,
		kKilometerAccuracy,
		kThreeKilometersAccuracy,
	};
	static LocationAccuracy AccuracyForMetres(float metres);
	LocationAccuracy GetLocationAccuracy() const { return fLocationAccuracy; }
	// The last haptic played: "impact medium", "selection", "notification success", "vibration".
	const std::string& GetLastHaptic() const { return fLastHaptic; }
	SensorObservers& GetSensorObservers() { return fSensorObservers; }

	static const char kIdentityFileName[];

private:
	const char* DeviceIdentifier() const;

	struct utsname fSystem;
	const LinuxDeviceProfile* fProfile;
	std::string fIdentityFolder;
	mutable std::string fDeviceIdentifier;
	LocationAccuracy fLocationAccuracy = kBestAccuracy;
	std::string fLastHaptic;
	SensorObservers fSensorObservers;
	uint32_t fActiveSources;
	LinuxInputDeviceManager fInputDevices;
};

} // namespace Vyr
