/*
 * Counts the users of one shared handle, creating it for the first and deleting it after the last;
 * a null or foreign handle leaves the count untouched.
 */
#include "Core/Vyr_Allocator.h"

struct Vyr_Allocator
{
	int unused;
};

namespace
{
// Main-thread only, like every engine container.
Vyr_Allocator* sAllocator = nullptr;
int sUserCount = 0;
}

Vyr_Allocator* Vyr_AllocatorCreate()
{
	if (sUserCount++ == 0)
	{
		sAllocator = new Vyr_Allocator{0};
	}
	return sAllocator;
}

void Vyr_AllocatorDestroy(Vyr_Allocator* allocator)
{
	if (allocator == nullptr || allocator != sAllocator || sUserCount <= 0)
	{
		return;
	}
	if (--sUserCount == 0)
	{
		delete sAllocator;
		sAllocator = nullptr;
	}
}
