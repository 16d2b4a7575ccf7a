// Vyr::LinuxInputDevice: a game controller (or another device the host reports) with
// its driver, player index, product name, profile and the controller it is bound to.
#pragma once

#include "Input/Vyr_PlatformInputDevice.h"

#include <cstdint>
#include <string>

namespace Vyr
{

class LinuxInputDevice : public PlatformInputDevice
{
public:
	enum Driver
	{
		kNoDriver = 0,
		kHIDDriver = 1,
		kControllerDriver = 2,
	};

	// What a controller offers; a set bit is a profile it lacks.
	enum ProfileBits : uint32_t
	{
		kNoExtendedGamepad = 0x1,
		kNoGamepad = 0x2,
		kNoMotion = 0x4,
	};

	// A controller as the host identifies it; 0 is none.
	using ControllerId = int64_t;

	LinuxInputDevice(const InputDeviceDescriptor& descriptor, int driver);

	const char* GetProductName() const override;
	const char* GetDisplayName() const override { return GetProductName(); }
	const char* GetPermanentStringId() const override;
	const char* GetDriverName() const override;
	int GetPlayerNumber() const override;
	InputDeviceConnectionState GetConnectionState() const override { return fConnectionState; }
	int PushValueForKey(lua_State* L, const char* key) const override;

	int GetDriver() const { return fDriver; }
	void SetDriver(int driver) { fDriver = driver; }
	void SetConnectionState(InputDeviceConnectionState state) { fConnectionState = state; }
	int GetPlayerIndex() const { return fPlayerIndex; }
	void SetPlayerIndex(int index) { fPlayerIndex = index; }
	const std::string& GetProductNameString() const { return fProductName; }
	void SetProductName(const std::string& name) { fProductName = name; }
	void SetPermanentId(const std::string& id) { fPermanentId = id; }
	// Null for none: "extendedGamepad" or "gamepad".
	void SetProfileName(const char* name) { fProfileName = name; }
	ControllerId GetController() const { return fController; }
	void SetController(ControllerId controller) { fController = controller; }
	uint32_t GetProfileBits() const { return fProfileBits; }
	void SetProfileBits(uint32_t bits) { fProfileBits = bits; }

private:
	int fDriver;
	InputDeviceConnectionState fConnectionState;
	int fPlayerIndex;
	std::string fPermanentId;
	std::string fProductName;
	const char* fProfileName;
	ControllerId fController;
	uint32_t fProfileBits;
};

} // namespace Vyr
