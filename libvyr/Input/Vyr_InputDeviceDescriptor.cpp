/*
 * Builds device and axis descriptors, packs a device's type and number into one key and back, and
 * formats names lazily, an axis name on top of its device's.
 */
#include "Input/Vyr_InputDeviceDescriptor.h"

#include <cstdio>

namespace Vyr
{

InputDeviceDescriptor::InputDeviceDescriptor(Vyr_Allocator* allocator, const InputDeviceType& type, int number) :
	fAllocator(allocator),
	fType(type),
	fNumber(number),
	fName{}
{
}

InputDeviceDescriptor::InputDeviceDescriptor(Vyr_Allocator* allocator, uint64_t key) :
	fAllocator(allocator),
	fType(IsValidKey(key) ? *InputDeviceType::FromId(int(uint32_t(key))) : InputDeviceType::Unknown()),
	fNumber(int(uint32_t(key >> 32))),
	fName{}
{
}

bool InputDeviceDescriptor::IsValidKey(uint64_t key)
{
	return InputDeviceType::FromId(int(uint32_t(key))) != nullptr;
}

uint64_t InputDeviceDescriptor::GetKey() const
{
	// For type 8, number 1 this gives 0x0000000100000008. The uint32_t casts stop a negative value
	// from spreading its sign into the other half.
	return uint64_t(uint32_t(fType.GetId())) | (uint64_t(uint32_t(fNumber)) << 32);
}

const char* InputDeviceDescriptor::GetName() const
{
	if (!fAllocator)
	{
		return nullptr;
	}
	// An empty buffer marks a name not built yet.
	if (fName[0] == '\0')
	{
		std::snprintf(fName, sizeof(fName), "%s %d", fType.GetDisplayName(), fNumber);
	}
	return fName;
}

InputAxisDescriptor::InputAxisDescriptor(const InputDeviceDescriptor& device, int number) :
	fDevice(device),
	fNumber(number),
	fName{}
{
}

const char* InputAxisDescriptor::GetName() const
{
	const char* deviceName = fDevice.GetName();
	if (!deviceName)
	{
		return nullptr;
	}
	if (fName[0] == '\0')
	{
		std::snprintf(fName, sizeof(fName), "%s: Axis %d", deviceName, fNumber);
	}
	return fName;
}

} // namespace Vyr
