// Names that identify an input device ("Gamepad 1") and one of its axes
// ("Gamepad 1: Axis 3"); each name is built on first request and kept.
#pragma once

#include "Core/Vyr_Allocator.h"
#include "Input/Vyr_InputDeviceType.h"

#include <cstdint>

namespace Vyr
{

class InputDeviceDescriptor
{
public:
	InputDeviceDescriptor(Vyr_Allocator* allocator, const InputDeviceType& type, int number);
	// From a packed key: the type id in the low 32 bits, the number in the high ones. A
	// key whose id names no type gives the unknown type.
	InputDeviceDescriptor(Vyr_Allocator* allocator, uint64_t key);

	// Null without an allocator.
	const char* GetName() const;
	const InputDeviceType& GetType() const { return fType; }
	int GetNumber() const { return fNumber; }
	uint64_t GetKey() const;
	Vyr_Allocator* GetAllocator() const { return fAllocator; }
	bool operator==(const InputDeviceDescriptor& other) const
	{
		return fType == other.fType && fNumber == other.fNumber;
	}

	// Whether the key's id names a registered type.
	static bool IsValidKey(uint64_t key);

private:
	Vyr_Allocator* fAllocator;
	InputDeviceType fType;
	int fNumber;
	mutable char fName[32];
};

class InputAxisDescriptor
{
public:
	InputAxisDescriptor(const InputDeviceDescriptor& device, int number);

	const char* GetName() const;
	const InputDeviceDescriptor& GetDeviceDescriptor() const { return fDevice; }
	int GetNumber() const { return fNumber; }
	bool operator==(const InputAxisDescriptor& other) const
	{
		return fDevice == other.fDevice && fNumber == other.fNumber;
	}

private:
	InputDeviceDescriptor fDevice;
	int fNumber;
	mutable char fName[32];
};

} // namespace Vyr
