/*
 * Holds a table of strings that is replaced as a whole by Reserve and reached through
 * bounds-checked indexes.
 */
#include "Core/Vyr_StringArray.h"

#include <new>

namespace Vyr
{

StringArray::StringArray(Vyr_Allocator* allocator) :
	fCount(0),
	fItems(nullptr),
	fAllocator(allocator)
{
}

StringArray::~StringArray()
{
	delete[] fItems;
}

bool StringArray::Reserve(int32_t count)
{
	delete[] fItems;
	fItems = nullptr;
	fCount = 0;
	if (count < 1)
	{
		// Zero is a valid way to clear the table; a negative count clears it too but reports
		// failure.
		return count == 0;
	}
	fItems = new (std::nothrow) String[size_t(count)];
	if (fItems == nullptr)
	{
		return false;
	}
	for (int32_t i = 0; i < count; ++i)
	{
		// Array new can only default-construct, so move assignment brings in the allocator.
		fItems[i] = String(fAllocator);
	}
	fCount = count;
	return true;
}

void StringArray::Set(int32_t index, const char* text)
{
	if (IsValidIndex(index))
	{
		fItems[index].Set(text);
	}
}

const char* StringArray::Get(int32_t index) const
{
	return IsValidIndex(index) ? fItems[index].GetString() : nullptr;
}

} // namespace Vyr
