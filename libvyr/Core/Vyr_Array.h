// Vyr::Array: a growable array of plain elements held by value over Vyr::ArrayStorage.
// Elements move with memmove, so they must be trivially copyable.
#pragma once

#include "Core/Vyr_ArrayStorage.h"

#include <cstring>
#include <type_traits>

namespace Vyr
{

template <typename T>
class Array : protected ArrayStorage
{
	static_assert(std::is_trivially_copyable_v<T>, "Vyr::Array holds trivially copyable elements only");

public:
	explicit Array(Vyr_Allocator* allocator) :
		ArrayStorage(allocator)
	{
	}

	Array(const Array& other) :
		ArrayStorage(other.fAllocator)
	{
		CopyAllocate(other, sizeof(T));
		if (fLength > 0)
		{
			std::memcpy(fData, other.fData, fLength * sizeof(T));
		}
	}

	Array& operator=(const Array& other)
	{
		if (this != &other)
		{
			fLength = 0;
			Reserve(other.fLength);
			if (other.fLength > 0)
			{
				std::memcpy(fData, other.fData, other.fLength * sizeof(T));
			}
			fLength = other.fLength;
		}
		return *this;
	}

	using ArrayStorage::Allocator;
	using ArrayStorage::Capacity;
	using ArrayStorage::Length;

	bool IsEmpty() const { return fLength == 0; }

	const T* ReadAccess() const { return static_cast<const T*>(fData); }
	T* WriteAccess() { return static_cast<T*>(fData); }

	// Unchecked, like a C array; callers keep index within [0, Length()).
	T& operator[](int32_t index) { return WriteAccess()[index]; }
	const T& operator[](int32_t index) const { return ReadAccess()[index]; }

	T* begin() { return WriteAccess(); }
	T* end() { return WriteAccess() + fLength; }
	const T* begin() const { return ReadAccess(); }
	const T* end() const { return ReadAccess() + fLength; }

	void Append(const T& value)
	{
		if (fLength >= fCapacity)
		{
			T copy = value; // value may live in the buffer being replaced
			GrowBy(0);
			WriteAccess()[fLength++] = copy;
			return;
		}
		WriteAccess()[fLength++] = value;
	}

	// Inserts at index (clamped to [0, Length()]); index 0 inserts at the front.
	void Insert(int32_t index, const T& value)
	{
		T copy = value;
		if (index < 0)
		{
			index = 0;
		}
		if (index > fLength)
		{
			index = fLength;
		}
		if (fLength >= fCapacity)
		{
			GrowBy(0);
		}
		Shift(index, 1, sizeof(T));
		WriteAccess()[index] = copy;
		++fLength;
	}

	// Removes count elements from index (clamped to the end); out-of-range input does nothing.
	void Remove(int32_t index, int32_t count)
	{
		if (count < 1 || fLength < 1 || index < 0 || index >= fLength)
		{
			return;
		}
		if (count > fLength - index)
		{
			count = fLength - index;
		}
		if (index + count < fLength)
		{
			Shift(index + count, -count, sizeof(T));
		}
		fLength -= count;
	}

	// Room for n elements: exactly n slots on a fresh array, else by the growth rule.
	void Reserve(int32_t n)
	{
		if (n <= fCapacity)
		{
			return;
		}
		if (fData == nullptr)
		{
			Allocate(n, sizeof(T));
			return;
		}
		GrowBy(n);
	}

	// Length 0 without releasing the buffer.
	void Clear() { fLength = 0; }

	// Length 0 and the buffer given back.
	void Release()
	{
		Vyr_Free(fAllocator, fData);
		fData = nullptr;
		fLength = 0;
		fCapacity = 0;
	}

	// Makes the length at least n, zero-filling new slots; true when it reallocated.
	bool Expand(int32_t n) { return ArrayStorage::Expand(sizeof(T), n); }

	// Makes the length at least n, giving every new slot value.
	void PadToSize(int32_t n, const T& value)
	{
		if (fLength >= n)
		{
			return;
		}
		T copy = value;
		if (n > fCapacity)
		{
			if (fLength == 0)
			{
				Vyr_Free(fAllocator, fData);
				fData = nullptr;
				fCapacity = 0;
				Allocate(n, sizeof(T));
			}
			else
			{
				GrowBy(n);
			}
		}
		for (int32_t i = fLength; i < n; ++i)
		{
			WriteAccess()[i] = copy;
		}
		fLength = n;
	}

protected:
	void GrowBy(int32_t needed) { GrowKeepingContents(sizeof(T), needed); }
};

} // namespace Vyr
