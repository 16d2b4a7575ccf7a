// Vyr::StringArray: a fixed-size, counted table of engine strings.
#pragma once

#include "Core/Vyr_String.h"

#include <cstdint>

namespace Vyr
{

class StringArray
{
public:
	explicit StringArray(Vyr_Allocator* allocator);
	~StringArray();

	StringArray(const StringArray&) = delete;
	StringArray& operator=(const StringArray&) = delete;

	// count empty strings (the old items are released); false when they cannot be allocated.
	bool Reserve(int32_t count);
	// Out-of-range indexes are ignored.
	void Set(int32_t index, const char* text);
	// Null for an out-of-range index.
	const char* Get(int32_t index) const;
	int32_t GetCount() const { return fCount; }

private:
	bool IsValidIndex(int32_t index) const { return index >= 0 && index < fCount; }

	int32_t fCount;
	String* fItems;
	Vyr_Allocator* fAllocator;
};

} // namespace Vyr
