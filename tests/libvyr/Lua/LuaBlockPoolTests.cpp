#include "Lua/Vyr_LuaBlockPool.h"

#include "lauxlib.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace
{

using Vyr::LuaBlockPool;

class LuaBlockPoolTest : public ::testing::Test
{
protected:
	void SetUp() override { fAllocator = Vyr_AllocatorCreate(); }
	void TearDown() override { Vyr_AllocatorDestroy(fAllocator); }

	Vyr_Allocator* fAllocator = nullptr;
};

void Fill(void* block, size_t size, unsigned char seed)
{
	auto* bytes = static_cast<unsigned char*>(block);
	for (size_t i = 0; i < size; ++i)
	{
		bytes[i] = static_cast<unsigned char>(seed + i);
	}
}

bool Holds(const void* block, size_t size, unsigned char seed)
{
	const auto* bytes = static_cast<const unsigned char*>(block);
	for (size_t i = 0; i < size; ++i)
	{
		if (bytes[i] != static_cast<unsigned char>(seed + i))
		{
			return false;
		}
	}
	return true;
}

TEST_F(LuaBlockPoolTest, SizesFallIntoTheirClassesAndLargeBlocksBypassThePool)
{
	struct Case
	{
		size_t size;
		size_t classSize; // 0: straight from the allocator
	};
	const Case cases[] = {{1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}, {320, 320}, {321, 336},
		{511, 512}, {512, 512}, {513, 0}, {4096, 0}};
	LuaBlockPool pool(fAllocator);
	std::set<size_t> classesSeen;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.size);
		size_t slabsBefore = pool.SlabCount();
		void* block = pool.Reallocate(nullptr, 0, c.size);
		ASSERT_NE(nullptr, block);
		EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
		Fill(block, c.size, 7); // the whole size asked for is usable
		if (c.classSize)
		{
			EXPECT_EQ(c.classSize, LuaBlockPool::ClassSizeOf(block));
			bool firstOfItsClass = classesSeen.insert(c.classSize).second;
			EXPECT_EQ(slabsBefore + (firstOfItsClass ? 1 : 0), pool.SlabCount()) << "each class its own slabs";
		}
		else
		{
			EXPECT_EQ(slabsBefore, pool.SlabCount());
		}
		EXPECT_TRUE(Holds(block, c.size, 7));
		EXPECT_EQ(nullptr, pool.Reallocate(block, c.size, 0));
	}
	EXPECT_EQ(nullptr, pool.Reallocate(nullptr, 0, 0));

	// A class takes another slab when its first is used up, and its blocks never overlap.
	std::vector<void*> blocks;
	size_t slabsBefore = pool.SlabCount();
	for (size_t i = 0; i < LuaBlockPool::kSlabSize / 496 + 1; ++i)
	{
		blocks.push_back(pool.Reallocate(nullptr, 0, 500));
		Fill(blocks.back(), 500, static_cast<unsigned char>(i));
	}
	EXPECT_EQ(slabsBefore + 1, pool.SlabCount());
	for (size_t i = 0; i < blocks.size(); ++i)
	{
		EXPECT_TRUE(Holds(blocks[i], 500, static_cast<unsigned char>(i))) << i;
		pool.Reallocate(blocks[i], 500, 0);
	}
}

TEST_F(LuaBlockPoolTest, ResizingKeepsTheContentsAndMovesOnlyAcrossClasses)
{
	struct Case
	{
		size_t from;
		size_t to;
		bool stays;
		size_t classSize; // of the result; 0: straight from the allocator
	};
	const Case cases[] = {
		{64, 16, true, 64}, // blocks never shrink while they fit
		{40, 48, true, 48}, // grows within its class
		{48, 49, false, 64}, // the next class
		{16, 512, false, 512}, // the first class to the last
		{512, 513, false, 0}, // out of the pool
		{100, 5000, false, 0},
		{513, 512, false, 512}, // a large block shrunk into the pool's range joins it
		{5000, 8, false, 16},
		{2000, 1000, true, 0}, // large blocks never shrink either
		{600, 4000, false, 0},
	};
	LuaBlockPool pool(fAllocator);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
		void* block = pool.Reallocate(nullptr, 0, c.from);
		ASSERT_NE(nullptr, block);
		Fill(block, c.from, 3);
		void* resized = pool.Reallocate(block, c.from, c.to);
		ASSERT_NE(nullptr, resized);
		if (c.stays)
		{
			EXPECT_EQ(block, resized);
		}
		EXPECT_TRUE(Holds(resized, c.from < c.to ? c.from : c.to, 3));
		Fill(resized, c.to, 5);
		if (c.classSize)
		{
			EXPECT_EQ(c.classSize, LuaBlockPool::ClassSizeOf(resized));
		}
		pool.Reallocate(resized, c.to, 0);
	}
}

// Lua records a table's smaller size before it shrinks the block, so a shrink must never
// fail; a heap block the exhausted pool cannot take stays, and is freed as a heap block.
TEST_F(LuaBlockPoolTest, AHeapBlockShrinkingWhileThePoolIsExhaustedStaysAndIsFreedAsAHeapBlock)
{
	LuaBlockPool pool(fAllocator);
	pool.LimitArenas(0);
	EXPECT_EQ(nullptr, pool.Reallocate(nullptr, 0, 64));

	void* freed = pool.Reallocate(nullptr, 0, 600);
	ASSERT_NE(nullptr, freed);
	Fill(freed, 600, 1);
	ASSERT_EQ(freed, pool.Reallocate(freed, 600, 100));
	EXPECT_TRUE(Holds(freed, 100, 1));
	pool.Reallocate(freed, 100, 0);

	void* block = pool.Reallocate(nullptr, 0, 4096);
	ASSERT_NE(nullptr, block);
	Fill(block, 4096, 7);
	ASSERT_EQ(block, pool.Reallocate(block, 4096, 16));
	// Still a heap block: it grows in place within what it held, and moves when it must.
	ASSERT_EQ(block, pool.Reallocate(block, 16, 300));
	EXPECT_TRUE(Holds(block, 16, 7));
	Fill(block, 300, 9);
	void* grown = pool.Reallocate(block, 300, 8000);
	ASSERT_NE(nullptr, grown);
	EXPECT_TRUE(Holds(grown, 300, 9));
	// With room again, a shrink moves it into the pool.
	pool.LimitArenas(SIZE_MAX);
	void* pooled = pool.Reallocate(grown, 8000, 50);
	ASSERT_NE(nullptr, pooled);
	EXPECT_EQ(64u, LuaBlockPool::ClassSizeOf(pooled));
	EXPECT_TRUE(Holds(pooled, 50, 9));
	pool.Reallocate(pooled, 50, 0);
}

TEST_F(LuaBlockPoolTest, FreedBlocksAreReusedSoThePoolDoesNotGrow)
{
	LuaBlockPool pool(fAllocator);
	void* first = pool.Reallocate(nullptr, 0, 40);
	pool.Reallocate(first, 40, 0);
	EXPECT_EQ(first, pool.Reallocate(nullptr, 0, 33)) << "the same class hands the freed block out again";
	pool.Reallocate(first, 33, 0);

	// Rounds of many blocks of every pooled size, freed in another order than they were made.
	std::vector<std::pair<void*, size_t>> blocks;
	size_t slabsAfterFirstRound = 0;
	for (int round = 0; round < 8; ++round)
	{
		for (size_t i = 0; i < 20000; ++i)
		{
			size_t size = 1 + (i * 37 + round) % LuaBlockPool::kLargestPooled;
			void* block = pool.Reallocate(nullptr, 0, size);
			ASSERT_NE(nullptr, block);
			std::memset(block, int(i), size);
			blocks.emplace_back(block, size);
		}
		for (size_t i = 0; i < blocks.size(); i += 2)
		{
			pool.Reallocate(blocks[i].first, blocks[i].second, 0);
		}
		for (size_t i = 1; i < blocks.size(); i += 2)
		{
			pool.Reallocate(blocks[i].first, blocks[i].second, 0);
		}
		blocks.clear();
		if (round == 0)
		{
			slabsAfterFirstRound = pool.SlabCount();
		}
	}
	EXPECT_EQ(slabsAfterFirstRound, pool.SlabCount());
}

void* PoolAllocate(void* pool, void* block, size_t oldSize, size_t newSize)
{
	return static_cast<LuaBlockPool*>(pool)->Reallocate(block, oldSize, newSize);
}

void* HeapAllocate(void*, void* block, size_t, size_t newSize)
{
	if (newSize == 0)
	{
		std::free(block);
		return nullptr;
	}
	return std::realloc(block, newSize);
}

// Tables, strings, closures and coroutines made, grown and dropped; returns the state's count.
const char* const kWorkload = R"(
	local keep = {}
	for i = 1, 3000 do
		local t = { i, tostring(i), x = i, y = -i, name = "n" .. i }
		for k = 1, i % 40 do t[#t + 1] = k end
		keep[i % 500 + 1] = t
		local co = coroutine.create(function(a) return coroutine.yield(a .. "!") end)
		coroutine.resume(co, i)
	end
	local s = string.rep("block", 300)
	keep = nil
	collectgarbage("collect")
	return collectgarbage("count"), #s
)";

TEST_F(LuaBlockPoolTest, ManyStatesRunOnPoolsAndCountTheirMemoryAsBefore)
{
	lua_State* plain = lua_newstate(HeapAllocate, nullptr);
	ASSERT_NE(nullptr, plain);
	luaL_openlibs(plain);
	ASSERT_EQ(0, luaL_dostring(plain, kWorkload)) << lua_tostring(plain, -1);
	double expected = lua_tonumber(plain, -2);
	lua_close(plain);

	// Several states alive at once, each with its own pool; closing one leaves the others whole.
	std::vector<std::unique_ptr<LuaBlockPool>> pools;
	std::vector<lua_State*> states;
	for (int i = 0; i < 12; ++i)
	{
		pools.push_back(std::make_unique<LuaBlockPool>(fAllocator));
		lua_State* L = lua_newstate(PoolAllocate, pools.back().get());
		ASSERT_NE(nullptr, L);
		luaL_openlibs(L);
		states.push_back(L);
	}
	for (size_t i = 0; i < states.size(); ++i)
	{
		lua_State* L = states[i];
		ASSERT_EQ(0, luaL_dostring(L, kWorkload)) << lua_tostring(L, -1);
		EXPECT_DOUBLE_EQ(expected, lua_tonumber(L, -2)) << "collectgarbage counts what Lua asked for";
		EXPECT_EQ(1500, lua_tointeger(L, -1));
		lua_settop(L, 0);
		if (i % 2 == 0)
		{
			lua_close(L);
			states[i] = nullptr;
			pools[i].reset(); // gives its slabs back; the sanitizer build checks nothing leaks
		}
	}
	for (size_t i = 0; i < states.size(); ++i)
	{
		if (states[i])
		{
			ASSERT_EQ(0, luaL_dostring(states[i], kWorkload)) << lua_tostring(states[i], -1);
			lua_close(states[i]);
		}
	}
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(LuaBlockPoolTest, TheSanitizerCatchesFreedBlocksAndReadsPastTheSize)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	LuaBlockPool pool(fAllocator);
	auto* freed = static_cast<volatile char*>(pool.Reallocate(nullptr, 0, 48));
	pool.Reallocate(const_cast<char*>(freed), 48, 0);
	EXPECT_DEATH(freed[20] = 1, "use-after-poison");

	auto* block = static_cast<volatile char*>(pool.Reallocate(nullptr, 0, 20));
	block[19] = 1;
	EXPECT_DEATH(block[24] = 1, "use-after-poison");
	auto* shrunk = static_cast<volatile char*>(pool.Reallocate(const_cast<char*>(block), 20, 8));
	EXPECT_EQ(block, shrunk);
	EXPECT_DEATH(shrunk[12] = 1, "use-after-poison");
	pool.Reallocate(const_cast<char*>(shrunk), 8, 0);
}
#endif

} // namespace
