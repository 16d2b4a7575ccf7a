/*
 * Manages the raw buffer under the typed arrays, counting in elements and taking their width from
 * each call. Allocate and CopyAllocate reserve the exact size and discard old contents; the
 * growing calls take their size from GrownCapacity.
 */
#include "Core/Vyr_ArrayStorage.h"

#include <algorithm>
#include <cstring>

namespace Vyr
{

ArrayStorage::ArrayStorage(Vyr_Allocator* allocator) :
	fData(nullptr),
	fLength(0),
	fCapacity(0),
	fAllocator(allocator)
{
}

ArrayStorage::~ArrayStorage()
{
	Vyr_Free(fAllocator, fData);
}

int32_t ArrayStorage::GrownCapacity(int32_t capacity, int32_t needed)
{
	// Doubles small capacities and adds 64 to larger ones: (0, 0) gives 8, (8, 20) gives 40, (100,
	// 0) gives 164.
	int32_t c = std::max(std::max(capacity, needed), int32_t(4));
	return c + std::min(c, int32_t(64));
}

void ArrayStorage::Allocate(int32_t capacity, size_t elementSize)
{
	Vyr_Free(fAllocator, fData);
	fData = capacity > 0 ? Vyr_Malloc(fAllocator, size_t(capacity) * elementSize) : nullptr;
	fCapacity = fData != nullptr ? capacity : 0;
	fLength = 0;
}

void ArrayStorage::CopyAllocate(const ArrayStorage& other, size_t elementSize)
{
	Allocate(other.fLength, elementSize);
	// Taken from the capacity, the length is 0 when Allocate got no memory, so a copy sized by it
	// touches nothing.
	fLength = fCapacity;
}

void* ArrayStorage::Grow(size_t elementSize, int32_t needed)
{
	void* old = fData;
	fCapacity = GrownCapacity(fCapacity, needed);
	fData = Vyr_Malloc(fAllocator, size_t(fCapacity) * elementSize);
	return old;
}

void ArrayStorage::GrowKeepingContents(size_t elementSize, int32_t needed)
{
	int32_t capacity = GrownCapacity(fCapacity, needed);
	fData = Vyr_Realloc(fAllocator, fData, size_t(capacity) * elementSize);
	fCapacity = capacity;
}

void ArrayStorage::Shift(int32_t index, int32_t delta, size_t elementSize)
{
	int32_t count = fLength - index;
	if (count <= 0 || delta == 0)
	{
		return;
	}
	char* base = static_cast<char*>(fData);
	// The ranges can overlap, hence memmove. With length 5, index 2 and delta 1, elements 2 to 4
	// land in 3 to 5, so slot 5 must already be allocated.
	std::memmove(base + (index + delta) * elementSize, base + index * elementSize, count * elementSize);
}

bool ArrayStorage::Expand(size_t elementSize, int32_t n)
{
	if (n <= fLength)
	{
		return false;
	}
	bool reallocated = false;
	if (fCapacity < n)
	{
		GrowKeepingContents(elementSize, n);
		reallocated = true;
	}
	// Slots past the old length may hold values left by removed elements.
	std::memset(static_cast<char*>(fData) + fLength * elementSize, 0, (n - fLength) * elementSize);
	fLength = n;
	return reallocated;
}

} // namespace Vyr
