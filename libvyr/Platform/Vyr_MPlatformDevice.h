// Vyr::MPlatformDevice: the engine's view of the device: identity, event sources and
// sensor rates, vibration and orientation. The platform owns it (MPlatform::GetDevice).
#pragma once

namespace Vyr
{

class PlatformInputDeviceManager;

class MPlatformDevice
{
public:
	// Event sources.
	enum EventType
	{
		kOrientationEvent = 0,
		kAccelerometerEvent,
		kGyroscopeEvent,
		kLocationEvent,
		kHeadingEvent,
		kMultitouchEvent,
		kCollisionEvent,
		kPreCollisionEvent,
		kPostCollisionEvent,
		kParticleCollisionEvent,
		kKeyEvent = 12,
		kInputDeviceStatusEvent,
		kMouseEvent,
		kNumEventTypes
	};

	// Environments as the system library names them.
	enum Environment
	{
		kSimulatorEnvironment = 0,
		kDeviceEnvironment,
		kBrowserEnvironment,
	};

	// Strings live at least until the caller's current call returns.
	virtual const char* GetName() const = 0;
	virtual const char* GetManufacturer() const = 0;
	virtual const char* GetModel() const = 0;
	// Null for a kind the device cannot identify itself by.
	virtual const char* GetUniqueIdentifier(int kind) const = 0;
	virtual int GetEnvironment() const = 0;
	virtual const char* GetPlatformName() const = 0;
	virtual const char* GetPlatform() const = 0;
	virtual const char* GetPlatformVersion() const = 0;
	virtual const char* GetArchitectureInfo() const = 0;
	virtual PlatformInputDeviceManager& GetInputDeviceManager() = 0;

	virtual void Vibrate(const char* type, const char* style) = 0;
	virtual void VibrateDefault() = 0;

	virtual void BeginNotifications(int source) = 0;
	virtual void EndNotifications(int source) = 0;
	virtual bool DoesNotify(int source) const = 0;
	virtual bool HasEventSource(int source) const = 0;

	virtual void SetAccelerometerInterval(unsigned hertz) = 0;
	virtual void SetGyroscopeInterval(unsigned hertz) = 0;
	virtual void SetLocationAccuracy(float metres) = 0;
	virtual void SetLocationThreshold(float metres) = 0;

	// A Vyr::DeviceOrientation code.
	virtual int GetOrientation() const = 0;

	virtual ~MPlatformDevice() = default;
};

} // namespace Vyr
