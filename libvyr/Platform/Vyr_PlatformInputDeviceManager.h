// Vyr::PlatformInputDeviceManager: keeps the device's input devices (keyboards, game
// controllers) and numbers those of a type as they appear. The platform derives its own.
#pragma once

#include "Core/Vyr_Allocator.h"

namespace Vyr
{

class PlatformInputDeviceManager
{
public:
	explicit PlatformInputDeviceManager(Vyr_Allocator* allocator) :
		fAllocator(allocator)
	{
	}
	virtual ~PlatformInputDeviceManager() = default;

	PlatformInputDeviceManager(const PlatformInputDeviceManager&) = delete;
	PlatformInputDeviceManager& operator=(const PlatformInputDeviceManager&) = delete;

	Vyr_Allocator* GetAllocator() const { return fAllocator; }

private:
	Vyr_Allocator* fAllocator;
};

} // namespace Vyr
