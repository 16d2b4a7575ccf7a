// A device for tests: fixed identity, no sensors; it records the sources turned on and the
// sensor rates it was given.
#pragma once

#include "Platform/Vyr_MPlatformDevice.h"
#include "Input/Vyr_PlatformInputDeviceManager.h"

#include <cstdint>

namespace VyrTest
{

// The setters store values exactly as they arrive, without limits of their own, so a test sees
// what the runtime passed on. The recording fields are public for tests to read.
class TestDevice : public Vyr::MPlatformDevice
{
public:
	explicit TestDevice(Vyr_Allocator* allocator) :
		fInputDevices(allocator)
	{
	}

	const char* GetName() const override { return "test device"; }
	const char* GetManufacturer() const override { return "test"; }
	const char* GetModel() const override { return "test model"; }
	const char* GetUniqueIdentifier(int) const override { return nullptr; }
	int GetEnvironment() const override { return kDeviceEnvironment; }
	const char* GetPlatformName() const override { return "Test"; }
	const char* GetPlatform() const override { return "test"; }
	const char* GetPlatformVersion() const override { return "1"; }
	const char* GetArchitectureInfo() const override { return "test"; }
	Vyr::PlatformInputDeviceManager& GetInputDeviceManager() override { return fInputDevices; }

	void Vibrate(const char*, const char*) override {}
	void VibrateDefault() override {}

	// Sources are bits, not counts: source 2 sets 0x4, starting it twice changes nothing, and a
	// single EndNotifications turns it off. The source must lie between 0 and 31 for the shift to
	// be defined.
	void BeginNotifications(int source) override { activeSources |= 1u << source; }
	void EndNotifications(int source) override { activeSources &= ~(1u << source); }
	bool DoesNotify(int source) const override { return (activeSources & (1u << source)) != 0; }
	bool HasEventSource(int) const override { return false; }

	void SetAccelerometerInterval(unsigned hertz) override { accelerometerHertz = hertz; }
	void SetGyroscopeInterval(unsigned hertz) override { gyroscopeHertz = hertz; }
	void SetLocationAccuracy(float metres) override { locationAccuracy = metres; }
	void SetLocationThreshold(float) override {}

	int GetOrientation() const override { return 1; }

	uint32_t activeSources = 0;
	// Zero means that no rate has been passed yet.
	unsigned accelerometerHertz = 0;
	unsigned gyroscopeHertz = 0;
	// The negative start lets a test tell an accuracy of 0 that was set from one that never
	// arrived.
	float locationAccuracy = -1.0f;

private:
	Vyr::PlatformInputDeviceManager fInputDevices;
};

} // namespace VyrTest
