#include "Lua/Vyr_LuaBlockPool.h"

#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace Vyr
{

struct LuaBlockPool::Arena
{
	void* memory;
	Arena* next;
};

// Sits at the start of its slab, which is aligned to its size, so any block finds its class.
struct LuaBlockPool::Slab
{
	size_t classSize;
	size_t classIndex;
};

namespace
{

constexpr size_t kSlabHeaderSize = 64;
constexpr size_t kArenaRecordSize = 16;
// The slabs, room to align the first of them, and the arena's record past the last.
constexpr size_t kArenaBytes = (LuaBlockPool::kSlabsPerArena + 1) * LuaBlockPool::kSlabSize + kArenaRecordSize;
static_assert(sizeof(void*) <= LuaBlockPool::kGranule);

size_t ClassIndexFor(size_t size)
{
	return (size - 1) / LuaBlockPool::kGranule;
}

// The free part of a block is poisoned, so the sanitizer build still catches Lua reading a freed
// block or past the size it asked for.
void Expose(void* block, size_t used, size_t classSize)
{
	ASAN_UNPOISON_MEMORY_REGION(block, used);
	ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + used, classSize - used);
}

void* PopFree(void*& freeList)
{
	void* block = freeList;
	ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
	std::memcpy(&freeList, block, sizeof(void*));
	return block;
}

void PushFree(void*& freeList, void* block, size_t classSize)
{
	ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
	std::memcpy(block, &freeList, sizeof(void*));
	freeList = block;
	ASAN_POISON_MEMORY_REGION(block, classSize);
}

} // namespace

LuaBlockPool::LuaBlockPool(Vyr_Allocator* allocator) :
	fAllocator(allocator)
{
}

LuaBlockPool::~LuaBlockPool()
{
	while (fArenas)
	{
		Arena* arena = fArenas;
		fArenas = arena->next;
		void* memory = arena->memory;
		ASAN_UNPOISON_MEMORY_REGION(memory, kArenaBytes);
		Vyr_Free(fAllocator, memory);
	}
}

size_t LuaBlockPool::ClassSizeOf(const void* block)
{
	auto base = reinterpret_cast<uintptr_t>(block) & ~(uintptr_t(kSlabSize) - 1);
	return reinterpret_cast<const Slab*>(base)->classSize;
}

void* LuaBlockPool::Reallocate(void* block, size_t oldSize, size_t newSize)
{
	if (block == nullptr || oldSize == 0)
	{
		return newSize ? Allocate(newSize) : nullptr;
	}
	if (newSize == 0)
	{
		Release(block, oldSize);
		return nullptr;
	}
	const bool kept = fKeptCount != 0 && IsKept(block);
	const bool onHeap = oldSize > kLargestPooled || kept;
	if (onHeap)
	{
		if (newSize > kLargestPooled)
		{
			if (newSize <= oldSize)
			{
				return block;
			}
			if (kept)
			{
				Unkeep(block);
			}
			void* grown = Vyr_Realloc(fAllocator, block, newSize);
			if (!grown && kept)
			{
				fKept[fKeptCount++] = block;
			}
			return grown;
		}
	}
	else
	{
		size_t classSize = ClassSizeOf(block);
		if (newSize <= classSize)
		{
			Expose(block, newSize, classSize);
			return block;
		}
	}
	// Across classes, or a heap block shrunk into the pool's range: such blocks normally
	// move into the pool.
	void* moved = Allocate(newSize);
	if (moved)
	{
		std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
		Release(block, oldSize);
		return moved;
	}
	// Lua takes a shrink for granted (a table records its smaller size before it shrinks the
	// block), so a heap block that the pool cannot take stays where it is, remembered as a
	// heap block whatever size Lua gives for it from now on. It held more than any pooled size.
	if (onHeap)
	{
		if (!kept)
		{
			if (fKeptCount == kKeptCapacity)
			{
				return nullptr;
			}
			fKept[fKeptCount++] = block;
		}
		return block;
	}
	return nullptr;
}

bool LuaBlockPool::IsKept(const void* block) const
{
	for (size_t i = 0; i < fKeptCount; ++i)
	{
		if (fKept[i] == block)
		{
			return true;
		}
	}
	return false;
}

void LuaBlockPool::Unkeep(const void* block)
{
	for (size_t i = 0; i < fKeptCount; ++i)
	{
		if (fKept[i] == block)
		{
			fKept[i] = fKept[--fKeptCount];
			return;
		}
	}
}

void* LuaBlockPool::Allocate(size_t size)
{
	if (size > kLargestPooled)
	{
		return Vyr_Malloc(fAllocator, size);
	}
	size_t index = ClassIndexFor(size);
	SizeClass& sizeClass = fClasses[index];
	size_t classSize = (index + 1) * kGranule;
	void* block;
	if (sizeClass.freeList)
	{
		block = PopFree(sizeClass.freeList);
	}
	else if (size_t(sizeClass.end - sizeClass.next) >= classSize)
	{
		block = sizeClass.next;
		sizeClass.next += classSize;
	}
	else
	{
		return AllocateFromNewSlab(index, size);
	}
	Expose(block, size, classSize);
	return block;
}

void* LuaBlockPool::AllocateFromNewSlab(size_t classIndex, size_t size)
{
	if (fArenaNext == fArenaEnd && !AddArena())
	{
		return nullptr;
	}
	char* memory = fArenaNext;
	fArenaNext += kSlabSize;
	size_t classSize = (classIndex + 1) * kGranule;
	auto* slab = reinterpret_cast<Slab*>(memory);
	slab->classSize = classSize;
	slab->classIndex = classIndex;
	++fSlabCount;
	char* first = static_cast<char*>(memory) + kSlabHeaderSize;
	ASAN_POISON_MEMORY_REGION(first, kSlabSize - kSlabHeaderSize);
	SizeClass& sizeClass = fClasses[classIndex];
	sizeClass.next = first + classSize;
	sizeClass.end = static_cast<char*>(memory) + kSlabSize;
	Expose(first, size, classSize);
	return first;
}

// Slabs are carved from arenas taken whole from the allocator, so a large state needs few of them.
bool LuaBlockPool::AddArena()
{
	static_assert(sizeof(Arena) <= kArenaRecordSize);
	if (fArenaCount >= fArenaLimit)
	{
		return false;
	}
	void* memory = Vyr_Malloc(fAllocator, kArenaBytes);
	if (!memory)
	{
		return false;
	}
	auto base = reinterpret_cast<uintptr_t>(memory);
	uintptr_t first = (base + kSlabSize - 1) & ~(uintptr_t(kSlabSize) - 1);
	auto* arena = reinterpret_cast<Arena*>(base + kArenaBytes - kArenaRecordSize);
	arena->memory = memory;
	arena->next = fArenas;
	fArenas = arena;
	++fArenaCount;
	fArenaNext = reinterpret_cast<char*>(first);
	fArenaEnd = fArenaNext + kSlabsPerArena * kSlabSize;
	return true;
}

void LuaBlockPool::Release(void* block, size_t oldSize)
{
	if (oldSize > kLargestPooled || (fKeptCount != 0 && IsKept(block)))
	{
		if (oldSize <= kLargestPooled)
		{
			Unkeep(block);
		}
		Vyr_Free(fAllocator, block);
		return;
	}
	auto base = reinterpret_cast<uintptr_t>(block) & ~(uintptr_t(kSlabSize) - 1);
	const Slab* slab = reinterpret_cast<const Slab*>(base);
	PushFree(fClasses[slab->classIndex].freeList, block, slab->classSize);
}

} // namespace Vyr
