/*
 * Creates, numbers and deletes input devices. Add passes a fresh descriptor to CreateDevice and
 * stores the result in fDevices, and DestroyAllDevices gives the stored devices to DestroyDevice.
 * The base hooks pair new with delete, so an override of one has to suit the other.
 */
#include "Input/Vyr_PlatformInputDeviceManager.h"

namespace Vyr
{

PlatformInputDeviceManager::PlatformInputDeviceManager(Vyr_Allocator* allocator) :
	fAllocator(allocator),
	fDevices(allocator)
{
}

PlatformInputDeviceManager::~PlatformInputDeviceManager()
{
	// Virtual calls made from here resolve to this class's DestroyDevice. If a derived destructor
	// has already emptied the collection, this does nothing.
	DestroyAllDevices();
}

void PlatformInputDeviceManager::DestroyAllDevices()
{
	for (int i = fDevices.GetCount() - 1; i >= 0; --i)
	{
		DestroyDevice(fDevices.GetByIndex(i));
	}
	fDevices.Clear();
}

PlatformInputDevice* PlatformInputDeviceManager::Add(const InputDeviceType& type)
{
	// One more than the devices of the same type: with two gamepads and a keyboard present, the
	// next gamepad is number 3.
	int number = 1;
	for (int i = 0; i < fDevices.GetCount(); ++i)
	{
		if (fDevices.GetByIndex(i)->GetDescriptor().GetType() == type)
		{
			++number;
		}
	}
	PlatformInputDevice* device = CreateDevice(InputDeviceDescriptor(fAllocator, type, number));
	fDevices.Add(device);
	return device;
}

bool PlatformInputDeviceManager::CopyConnectedDevicesTo(
	const ReadOnlyInputDeviceCollection& source, InputDeviceCollection& target)
{
	bool added = false;
	for (int i = 0; i < source.GetCount(); ++i)
	{
		PlatformInputDevice* device = source.GetByIndex(i);
		if (device->GetConnectionState().IsConnected() && !target.Contains(device))
		{
			target.Add(device);
			added = true;
		}
	}
	return added;
}

PlatformInputDevice* PlatformInputDeviceManager::CreateDevice(const InputDeviceDescriptor& descriptor)
{
	return new PlatformInputDevice(descriptor);
}

void PlatformInputDeviceManager::DestroyDevice(PlatformInputDevice* device)
{
	delete device;
}

} // namespace Vyr
