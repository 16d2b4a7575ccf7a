// The untyped body of every engine array: buffer, length, capacity and allocator.
// The typed layers (Vyr_Array.h, Vyr_PtrArray.h) pass the element size to each call.
#pragma once

#include "Core/Vyr_Allocator.h"

#include <cstddef>
#include <cstdint>

namespace Vyr
{

class ArrayStorage
{
public:
	explicit ArrayStorage(Vyr_Allocator* allocator);
	~ArrayStorage();

	ArrayStorage(const ArrayStorage&) = delete;
	ArrayStorage& operator=(const ArrayStorage&) = delete;

	// The growth rule: c = max(capacity, needed, 4); the new capacity is c + min(c, 64).
	static int32_t GrownCapacity(int32_t capacity, int32_t needed);

	// A buffer of exactly capacity slots, length 0; used right after construction.
	void Allocate(int32_t capacity, size_t elementSize);
	// A buffer for the other's length; length = capacity = that length. The caller copies elements.
	void CopyAllocate(const ArrayStorage& other, size_t elementSize);
	// Replaces the buffer by a larger uninitialised one and returns the old buffer,
	// which the caller copies from and then frees with Vyr_Free.
	void* Grow(size_t elementSize, int32_t needed);
	// Grows the buffer by the growth rule keeping its contents (realloc may extend it in place).
	void GrowKeepingContents(size_t elementSize, int32_t needed);
	// Moves the elements from index to the end by delta places (delta may be negative).
	void Shift(int32_t index, int32_t delta, size_t elementSize);
	// Makes the length at least n; new slots are zeroed. True when it reallocated.
	bool Expand(size_t elementSize, int32_t n);

	void* Data() const { return fData; }
	int32_t Length() const { return fLength; }
	int32_t Capacity() const { return fCapacity; }
	Vyr_Allocator* Allocator() const { return fAllocator; }

protected:
	void* fData;
	int32_t fLength;
	int32_t fCapacity;
	Vyr_Allocator* fAllocator;
};

} // namespace Vyr
