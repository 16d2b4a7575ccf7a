// Arrays of pointers: Vyr::PtrArray owns and deletes its elements,
// Vyr::LightPtrArray owns nothing.
#pragma once

#include "Core/Vyr_Array.h"

namespace Vyr
{

template <typename T>
class PtrArray : public Array<T*>
{
	using Base = Array<T*>;

public:
	explicit PtrArray(Vyr_Allocator* allocator) :
		Base(allocator)
	{
	}
	virtual ~PtrArray() { DeleteElements(0, this->fLength); }

	// Owning pointers cannot be shared by copying.
	PtrArray(const PtrArray&) = delete;
	PtrArray& operator=(const PtrArray&) = delete;

	// Deletes every element and sets the length to 0, keeping the buffer.
	virtual void Empty()
	{
		DeleteElements(0, this->fLength);
		this->fLength = 0;
	}

	// Removes count elements from index, deleting them when deleteElements is true.
	void Remove(int32_t index, int32_t count, bool deleteElements)
	{
		if (count < 1 || this->fLength < 1 || index < 0 || index >= this->fLength)
		{
			return;
		}
		if (count > this->fLength - index)
		{
			count = this->fLength - index;
		}
		if (deleteElements)
		{
			DeleteElements(index, count);
		}
		Base::Remove(index, count);
	}

private:
	void DeleteElements(int32_t index, int32_t count)
	{
		T** elements = this->WriteAccess();
		for (int32_t i = index; i < index + count; ++i)
		{
			delete elements[i];
			elements[i] = nullptr;
		}
	}
};

template <typename T>
class LightPtrArray : public Array<T*>
{
public:
	explicit LightPtrArray(Vyr_Allocator* allocator) :
		Array<T*>(allocator)
	{
	}
};

} // namespace Vyr
