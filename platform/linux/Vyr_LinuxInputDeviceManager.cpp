/*
 * Makes the input devices, looks them up again when a controller comes back, and deals out player
 * indices. AddDevice leaves the driver in fPendingDriver for CreateDevice, whose parameters have
 * no place for it. The lookups share Find, which returns the first device that a test accepts.
 */
#include "linux/Vyr_LinuxInputDeviceManager.h"

namespace Vyr
{

LinuxInputDeviceManager::LinuxInputDeviceManager(Vyr_Allocator* allocator) :
	PlatformInputDeviceManager(allocator),
	fPendingDriver(0),
	fLastPlayerIndex(-1)
{
}

LinuxInputDeviceManager::~LinuxInputDeviceManager()
{
	// Done here and not left to the base destructor, where virtual calls no longer reach this
	// class's DestroyDevice.
	DestroyAllDevices();
}

PlatformInputDevice* LinuxInputDeviceManager::CreateDevice(const InputDeviceDescriptor& descriptor)
{
	int driver = fPendingDriver;
	// Cleared so that one driver serves one creation; a creation with no driver waiting yields
	// null.
	fPendingDriver = 0;
	return driver != 0 ? new LinuxInputDevice(descriptor, driver) : nullptr;
}

void LinuxInputDeviceManager::DestroyDevice(PlatformInputDevice* device)
{
	delete device;
}

LinuxInputDevice* LinuxInputDeviceManager::AddDevice(const InputDeviceType& type, int driver)
{
	fPendingDriver = driver;
	return static_cast<LinuxInputDevice*>(Add(type));
}

int LinuxInputDeviceManager::NextPlayerIndex()
{
	// Starting from -1 the calls give 0, 1, 2 and 3; then 3 > 2 holds and -1 comes back. An index
	// is not handed out again.
	if (fLastPlayerIndex > 2)
	{
		return -1;
	}
	return ++fLastPlayerIndex;
}

bool LinuxInputDeviceManager::NamesMatch(const std::string& a, const std::string& b)
{
	// The test for empty names is needed because find("") succeeds on any string.
	if (a.empty() || b.empty() || a == "Unknown" || b == "Unknown")
	{
		return false;
	}
	// Tried both ways round: "Pad" matches "Pad Pro" whichever of the two is a.
	return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// The test is a plain function pointer, so its lambda cannot capture; what it compares with
// travels through data.
LinuxInputDevice* LinuxInputDeviceManager::Find(
	bool (*match)(const LinuxInputDevice&, const void*), const void* data) const
{
	ReadOnlyInputDeviceCollection devices = GetDevices();
	for (int i = 0; i < devices.GetCount(); ++i)
	{
		auto* device = static_cast<LinuxInputDevice*>(devices.GetByIndex(i));
		if (match(*device, data))
		{
			return device;
		}
	}
	return nullptr;
}

LinuxInputDevice* LinuxInputDeviceManager::FindDeviceForController(const Controller& controller) const
{
	const void* data = &controller;
	if (LinuxInputDevice* bound = Find(
			[](const LinuxInputDevice& d, const void* c)
			{ return d.GetController() == static_cast<const Controller*>(c)->id; },
			data))
	{
		return bound;
	}
	// A controller that lacks a profile is told apart from others by its profiles and name.
	if (LinuxInputDevice* again = Find(
			[](const LinuxInputDevice& d, const void* p)
			{
				const Controller& c = *static_cast<const Controller*>(p);
				return d.GetDriver() == LinuxInputDevice::kControllerDriver &&
					d.GetConnectionState().GetCode() == InputDeviceConnectionState::kDisconnected &&
					d.GetProfileBits() != 0 && d.GetProfileBits() == c.profileBits &&
					(c.vendorName.empty() || d.GetProductNameString() == c.vendorName);
			},
			data))
	{
		return again;
	}
	if (controller.vendorName.empty())
	{
		return nullptr;
	}
	// The last resort is a device of the HID driver whose name matches the controller's.
	return FindDeviceByProductName(controller.vendorName, LinuxInputDevice::kHIDDriver);
}

LinuxInputDevice* LinuxInputDeviceManager::FindDeviceByPermanentId(const std::string& id) const
{
	if (id.empty())
	{
		return nullptr;
	}
	return Find(
		[](const LinuxInputDevice& d, const void* p)
		{
			const char* own = d.GetPermanentStringId();
			// The null check comes first, as comparing a std::string with a null pointer is
			// undefined.
			return own && *static_cast<const std::string*>(p) == own;
		},
		&id);
}

LinuxInputDevice* LinuxInputDeviceManager::FindDeviceByProductName(const std::string& name, int driver) const
{
	if (name.empty())
	{
		return nullptr;
	}
	struct Query
	{
		// A reference, not a copy: the query lives only as long as the Find call below.
		const std::string& name;
		int driver;
	} query{name, driver};
	return Find(
		[](const LinuxInputDevice& d, const void* p)
		{
			const Query& q = *static_cast<const Query*>(p);
			return d.GetDriver() == q.driver && NamesMatch(d.GetProductNameString(), q.name);
		},
		&query);
}

} // namespace Vyr
