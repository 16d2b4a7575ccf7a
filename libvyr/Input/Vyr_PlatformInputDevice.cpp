/*
 * Keeps a device's axes: AddAxis obtains one from the virtual CreateAxis and stores it, and
 * RemoveAllAxes hands them to DestroyAxis before emptying the collection.
 */
#include "Input/Vyr_PlatformInputDevice.h"

namespace Vyr
{

namespace
{

// No registry reference, as the Lua side counts it.
constexpr int kNoReference = -2;

} // namespace

PlatformInputDevice::PlatformInputDevice(const InputDeviceDescriptor& descriptor) :
	fDescriptor(descriptor),
	fAxes(descriptor.GetAllocator()),
	fLuaReference(kNoReference)
{
}

PlatformInputDevice::~PlatformInputDevice()
{
	// The derived part is already gone here, so a virtual DestroyAxis would not reach an override;
	// axes still held are deleted directly.
	for (int i = fAxes.GetCount() - 1; i >= 0; --i)
	{
		delete fAxes.GetByIndex(i);
	}
}

PlatformInputAxis* PlatformInputDevice::CreateAxis(const InputAxisDescriptor& descriptor)
{
	return new PlatformInputAxis(descriptor);
}

void PlatformInputDevice::DestroyAxis(PlatformInputAxis* axis)
{
	delete axis;
}

PlatformInputAxis* PlatformInputDevice::AddAxis()
{
	// Numbers start at 1: with two axes present, the next is number 3.
	PlatformInputAxis* axis = CreateAxis(InputAxisDescriptor(fDescriptor, fAxes.GetCount() + 1));
	fAxes.Add(axis);
	return axis;
}

void PlatformInputDevice::RemoveAllAxes()
{
	for (int i = fAxes.GetCount() - 1; i >= 0; --i)
	{
		DestroyAxis(fAxes.GetByIndex(i));
	}
	fAxes.Clear();
}

} // namespace Vyr
