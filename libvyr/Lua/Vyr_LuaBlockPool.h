// Vyr::LuaBlockPool: where a Lua state's small blocks live. Blocks up to kLargestPooled bytes
// come from size classes carved out of aligned slabs (taken from the allocator in arenas), so the many small tables and strings of a
// state sit close together instead of among the engine's own allocations; larger blocks go
// straight to the allocator. Everything is given back when the pool is destroyed.
#pragma once

#include "Core/Vyr_Allocator.h"

#include <cstddef>
#include <cstdint>

namespace Vyr
{

class LuaBlockPool
{
public:
	static constexpr size_t kGranule = 16;
	static constexpr size_t kLargestPooled = 512;
	static constexpr size_t kClassCount = kLargestPooled / kGranule;
	static constexpr size_t kSlabSize = 64 * 1024;
	static constexpr size_t kSlabsPerArena = 16;
	// Heap blocks that shrank into the pooled sizes while the pool could not take them.
	static constexpr size_t kKeptCapacity = 256;

	explicit LuaBlockPool(Vyr_Allocator* allocator);
	~LuaBlockPool();
	LuaBlockPool(const LuaBlockPool&) = delete;
	LuaBlockPool& operator=(const LuaBlockPool&) = delete;

	// A lua_Alloc: oldSize is the size Lua last asked for (0 with a null block). A block never
	// moves to shrink while it still fits its class.
	void* Reallocate(void* block, size_t oldSize, size_t newSize);

	// The slabs carved so far; they are reused, never given back before the pool goes.
	size_t SlabCount() const { return fSlabCount; }
	// The size of the class a pooled block belongs to.
	static size_t ClassSizeOf(const void* block);
	// At most count arenas are taken from the allocator from now on: a bounded state, or an
	// exhausted heap in tests.
	void LimitArenas(size_t count) { fArenaLimit = count; }

private:
	struct Slab;
	struct Arena;
	struct SizeClass
	{
		void* freeList = nullptr;
		char* next = nullptr;
		char* end = nullptr;
	};

	void* Allocate(size_t size);
	void* AllocateFromNewSlab(size_t classIndex, size_t size);
	void Release(void* block, size_t oldSize);
	bool IsKept(const void* block) const;
	void Unkeep(const void* block);
	bool AddArena();

	Vyr_Allocator* fAllocator;
	Arena* fArenas = nullptr;
	char* fArenaNext = nullptr;
	char* fArenaEnd = nullptr;
	size_t fSlabCount = 0;
	size_t fArenaCount = 0;
	size_t fArenaLimit = SIZE_MAX;
	void* fKept[kKeptCapacity];
	size_t fKeptCount = 0;
	SizeClass fClasses[kClassCount];
};

} // namespace Vyr
