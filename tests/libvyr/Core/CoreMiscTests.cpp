/*
 * Covers the small core utilities one by one: shared allocator handles, liveness markers and their
 * count blocks, fixed-point and point arithmetic, page-based slot allocation, string and integer
 * tables, and time conversion. The tests share no state of their own, but several depend on call
 * order inside a test, notably the reference-counting and page-pool ones. Much of the checking is
 * at the edges: zero divisors, saturation, null pointers, surplus releases and indexes just
 * outside the range.
 */
#include "Core/Vyr_AliveMarker.h"
#include "Core/Vyr_Allocator.h"
#include "Core/Vyr_Fixed.h"
#include "Core/Vyr_IntBuffer.h"
#include "Core/Vyr_PagePool.h"
#include "Core/Vyr_PointMath.h"
#include "Core/Vyr_StringArray.h"
#include "Core/Vyr_Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace
{

TEST(AllocatorTest, SharedHandleIsCountedByUsers)
{
	Vyr_Allocator* first = Vyr_AllocatorCreate();
	Vyr_Allocator* second = Vyr_AllocatorCreate();
	EXPECT_EQ(first, second);
	// Two users hold the handle, so this release leaves it alive and the next create must return
	// the same pointer.
	Vyr_AllocatorDestroy(second);
	Vyr_Allocator* third = Vyr_AllocatorCreate();
	EXPECT_EQ(third, first);
	Vyr_AllocatorDestroy(third);
	Vyr_AllocatorDestroy(first);
	Vyr_AllocatorDestroy(first); // one too many is ignored
	Vyr_Allocator* fresh = Vyr_AllocatorCreate();
	EXPECT_NE(fresh, nullptr);
	Vyr_AllocatorDestroy(fresh);
}

TEST(AliveMarkerTest, HoldersSeeDeathAndLastReleaseFrees)
{
	Vyr::AliveMarker owner = Vyr::AliveMarker::Create();
	ASSERT_NE(owner.GetBlock(), nullptr);
	// Each holder adds 256 to the block's value, so the three markers alive in the inner scope
	// give 3 * 256 = 768.
	EXPECT_EQ(owner.GetBlock()->value, 256);
	{
		Vyr::AliveMarker first(owner);
		Vyr::AliveMarker second;
		second = first;
		EXPECT_EQ(owner.GetBlock()->value, 768);
		EXPECT_TRUE(second.IsAlive());
		Vyr::AliveMarker& alias = second;
		// Self-assignment must leave the count unchanged; releasing the old block without
		// balancing it would lose a holder.
		second = alias;
		EXPECT_EQ(owner.GetBlock()->value, 768);
	}
	EXPECT_EQ(owner.GetBlock()->value, 256);
	EXPECT_TRUE(owner.IsAlive());

	// Allocated on the heap so that its release can be timed after the owner has let go of the
	// block.
	auto* holder = new Vyr::AliveMarker(owner);
	owner.MarkDead();
	EXPECT_FALSE(owner.IsAlive());
	EXPECT_FALSE(holder->IsAlive());
	owner = Vyr::AliveMarker();
	// The holder is now the last one; its release frees the block (checked by ASan).
	EXPECT_FALSE(holder->IsAlive());
	delete holder;
	EXPECT_FALSE(Vyr::AliveMarker().IsAlive());
}

TEST(CountBlockTest, ReleaseReportsTheLastHolder)
{
	Vyr::CountBlock* block = Vyr::CountBlock::New();
	ASSERT_NE(block, nullptr);
	EXPECT_EQ(block->value, 0);
	// New starts the count at 0, so the holders are entered by hand. Release takes off one at a
	// time: 2 to 1 reports false, 1 to 0 reports true.
	block->value = 2;
	EXPECT_FALSE(Vyr::CountBlock::Release(block));
	EXPECT_TRUE(Vyr::CountBlock::Release(block));
	EXPECT_FALSE(Vyr::CountBlock::Release(nullptr));
}

TEST(FixedTest, ConversionsAndArithmetic)
{
	EXPECT_EQ(Vyr_FixedFromInt(3), 3 << 16);
	// Only the low 16 bits of the integer survive the shift into the upper half, so 0x12345 loses
	// its leading 1.
	EXPECT_EQ(Vyr_FixedFromInt(0x12345), 0x23450000);
	// Conversion to int adds half and rounds down: 0x18000 + 0x8000 = 0x20000 gives 2, while
	// 0x17fff stops at 0x1ffff and gives 1. A negative half therefore goes upwards, from -1.5 to
	// -1.
	EXPECT_EQ(Vyr_FixedToInt(0x18000), 2);
	EXPECT_EQ(Vyr_FixedToInt(0x17fff), 1);
	EXPECT_EQ(Vyr_FixedToInt(-0x18000), -1);
	EXPECT_EQ(Vyr_FixedFromReal(1.5), 0x18000);
	EXPECT_EQ(Vyr_FixedFromReal(-1.5), -0x18000);
	EXPECT_EQ(Vyr_FixedFromReal(1e12), kVyr_FixedPositiveInfinity);
	EXPECT_EQ(Vyr_FixedFromReal(-1e12), kVyr_FixedNegativeInfinity);
	EXPECT_FLOAT_EQ(Vyr_FixedToReal(0x8000), 0.5f);
	EXPECT_EQ(Vyr_FixedAverage(0x10000, 0x30000), 0x20000);
	EXPECT_EQ(Vyr_FixedDouble(0x10000), 0x20000);
	EXPECT_EQ(Vyr_FixedHalve(0x10000), 0x8000);
	EXPECT_EQ(Vyr_FixedSixteenth(0x10000), 0x1000);
	EXPECT_EQ(Vyr_FixedAbs(-5), 5);
	EXPECT_EQ(Vyr_FixedMin(-1, 2), -1);
	EXPECT_EQ(Vyr_FixedMax(-1, 2), 2);

	struct Case
	{
		Vyr_Fixed a, b, product;
	};
	// Products are rounded to the nearest unit, not truncated: in the last case 1 * 0x8000 is
	// exactly half a unit and becomes 1. The second case is 1.5 * 1.5 = 2.25, or 0x24000.
	for (Case c : {Case{0x20000, 0x30000, 0x60000}, Case{0x18000, 0x18000, 0x24000}, Case{-0x20000, 0x8000, -0x10000},
			 Case{-0x18000, -0x20000, 0x30000}, Case{1, 0x8000, 1}})
	{
		EXPECT_EQ(Vyr_FixedMul(c.a, c.b), c.product) << std::hex << c.a << " * " << c.b;
	}
}

TEST(FixedTest, Division)
{
	// A zero divisor yields the infinity with the dividend's sign, except that 0 / 0 is 0.
	EXPECT_EQ(Vyr_FixedDiv(0x10000, 0), kVyr_FixedPositiveInfinity);
	EXPECT_EQ(Vyr_FixedDiv(-0x10000, 0), kVyr_FixedNegativeInfinity);
	EXPECT_EQ(Vyr_FixedDiv(0, 0), 0);
	EXPECT_EQ(Vyr_FixedDiv(0x30000, kVyr_FixedPositiveInfinity), 0);
	EXPECT_EQ(Vyr_FixedDiv(0x30000, 0x10000), 0x30000);
	EXPECT_EQ(Vyr_FixedDiv(0x30000, 0x20000), 0x18000);
	EXPECT_EQ(Vyr_FixedDiv(-0x30000, 0x20000), -0x18000);
	// Quotients beyond the range saturate rather than wrap.
	EXPECT_EQ(Vyr_FixedDiv(0x7fff0000, 0x100), kVyr_FixedPositiveInfinity);
	EXPECT_EQ(Vyr_FixedDiv(-0x7fff0000, 0x100), kVyr_FixedNegativeInfinity);
	// These two variants return 0 for a zero divisor, where Vyr_FixedDiv returns an infinity.
	EXPECT_EQ(Vyr_FixedDivNoZeroTest(0x10000, 0), 0);
	EXPECT_EQ(Vyr_FixedDivNoZeroTest(0, 0x20000), 0);
	EXPECT_EQ(Vyr_FixedDivOrZero(0x10000, 0), 0);
	EXPECT_EQ(Vyr_FixedDivOrZero(0x10000, 0x20000), 0x8000);
}

TEST(FixedTest, RealFunctions)
{
	EXPECT_EQ(Vyr_FixedSqrt(0x40000), 0x20000);
	EXPECT_EQ(Vyr_FixedLog2(0x80000), 0x30000);
	EXPECT_EQ(Vyr_FixedCos(0), 0x10000);
	EXPECT_EQ(Vyr_FixedSin(0), 0);
	EXPECT_EQ(Vyr_FixedTan(0), 0);
	// Arguments outside the real domain still give a defined result: 0 for the root of a negative,
	// negative infinity for the logarithm of 0.
	EXPECT_EQ(Vyr_FixedSqrt(-0x10000), 0);
	EXPECT_EQ(Vyr_FixedLog2(0), kVyr_FixedNegativeInfinity);
}

TEST(PointMathTest, PointArraysMatchScalarDefinitions)
{
	// The counts sit around multiples of eight, with 0 and 1 added, to expose mistakes in a loop
	// that works in blocks and finishes the remainder separately.
	for (int count : {0, 1, 7, 8, 9, 17})
	{
		std::vector<float> points(size_t(2 * count));
		for (size_t i = 0; i < points.size(); ++i)
		{
			points[i] = float(i);
		}
		std::vector<float> translated = points, scaled = points, both = points, unit = points;
		Vyr_TranslatePoints(translated.data(), count, 1, -2);
		Vyr_ScalePoints(scaled.data(), count, 2, 3);
		Vyr_ScaleAndTranslatePoints(both.data(), count, 2, 3, 1, -2);
		Vyr_ScaleAndTranslatePoints(unit.data(), count, 1, 1, 1, -2);
		for (int i = 0; i < count; ++i)
		{
			float x = points[2 * i], y = points[2 * i + 1];
			EXPECT_FLOAT_EQ(translated[2 * i], x + 1);
			EXPECT_FLOAT_EQ(translated[2 * i + 1], y - 2);
			EXPECT_FLOAT_EQ(scaled[2 * i], x * 2);
			EXPECT_FLOAT_EQ(scaled[2 * i + 1], y * 3);
			// Scaling comes before translation: x = 4 gives 4 * 2 + 1 = 9, whereas the reverse
			// order would give 10.
			EXPECT_FLOAT_EQ(both[2 * i], x * 2 + 1);
			EXPECT_FLOAT_EQ(both[2 * i + 1], y * 3 - 2);
			EXPECT_FLOAT_EQ(unit[2 * i], x + 1);
		}
	}
	Vyr_TranslatePoints(nullptr, 4, 1, 1);
}

TEST(PointMathTest, QuadOutsetAndPowersOfTwo)
{
	const float quad[8] = {0, 0, 0, 4, 4, 4, 4, 0};
	float out[8];
	Vyr_QuadOutset(out, quad);
	// Each corner moves outwards by 1 on both axes, so the 4 by 4 square becomes 6 by 6 around the
	// same centre.
	const float expected[8] = {-1, -1, -1, 5, 5, 5, 5, -1};
	for (int i = 0; i < 8; ++i)
	{
		EXPECT_FLOAT_EQ(out[i], expected[i]);
	}

	EXPECT_EQ(Vyr_NextPowerOf2(1), 1u);
	EXPECT_EQ(Vyr_NextPowerOf2(3), 4u);
	EXPECT_EQ(Vyr_NextPowerOf2(64), 64u);
	EXPECT_EQ(Vyr_NextPowerOf2(65), 128u);
	EXPECT_TRUE(Vyr_IsPowerOf2(1024));
	// Zero needs its own test, since the usual x & (x - 1) check would accept it.
	EXPECT_FALSE(Vyr_IsPowerOf2(0));
	EXPECT_FALSE(Vyr_IsPowerOf2(6));
	EXPECT_TRUE(Vyr_IsAligned(32, 16));
	EXPECT_FALSE(Vyr_IsAligned(33, 16));
	EXPECT_EQ(Vyr_AlignUp(33, 16), 48u);
	EXPECT_EQ(Vyr_AlignUp(32, 16), 32u);
}

TEST(PagePoolTest, SlotsComeFromPagesAndAreReused)
{
	// The capacity is (4096 - 48) / 100 = 40 whole slots, so the 41st allocation has to open a
	// second page.
	Vyr::PagePool pool(100); // 100 bytes: 40 slots after the 48-byte header
	std::vector<void*> slots;
	std::set<uintptr_t> pages;
	for (int i = 0; i < 41; ++i)
	{
		void* slot = pool.Allocate();
		ASSERT_NE(slot, nullptr);
		// Filling the whole slot would damage a neighbour or page header if slots overlapped.
		std::memset(slot, 0xab, 100);
		slots.push_back(slot);
		// Clearing the low 12 bits gives the start of the 4096-byte page that holds the slot.
		pages.insert(reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(4095));
	}
	EXPECT_EQ(pages.size(), 2u);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(slots[0]) % 4096, 48u);

	void* freed = slots[5];
	pool.Free(freed);
	pool.Free(nullptr);
	// The second page is at the front; it still has bump slots before the free one is reused.
	void* next = pool.Allocate();
	EXPECT_NE(next, freed);
	slots.push_back(next);
	while (true)
	{
		void* slot = pool.Allocate();
		// This comparison must come before the uniqueness check, because the freed pointer is
		// still listed in slots. The second page has 39 slots left after the first loop; next
		// takes one and this loop the other 38 before the freed slot returns.
		if (slot == freed)
		{
			break;
		}
		ASSERT_NE(slot, nullptr);
		ASSERT_EQ(std::set<void*>(slots.begin(), slots.end()).count(slot), 0u);
		slots.push_back(slot);
	}
}

TEST(PagePoolTest, OversizedSlotsFailCleanly)
{
	// One slot exceeds the 4048 bytes a page has after its header, so allocation reports null.
	Vyr::PagePool pool(5000);
	EXPECT_EQ(pool.Allocate(), nullptr);
}

TEST(StringArrayTest, IndexesOutOfRangeAreIgnored)
{
	Vyr::StringArray table(nullptr);
	EXPECT_EQ(table.Get(0), nullptr);
	ASSERT_TRUE(table.Reserve(3));
	EXPECT_EQ(table.GetCount(), 3);
	table.Set(0, "zero");
	table.Set(2, "two");
	table.Set(3, "ignored");
	table.Set(-1, "ignored");
	EXPECT_STREQ(table.Get(0), "zero");
	EXPECT_EQ(table.Get(1), nullptr);
	EXPECT_STREQ(table.Get(2), "two");
	EXPECT_EQ(table.Get(3), nullptr);
	EXPECT_EQ(table.Get(-1), nullptr);
	// Reserve starts a fresh table: even index 0, which would still fit, loses its string. A
	// negative size fails and leaves the count at 0.
	ASSERT_TRUE(table.Reserve(1));
	EXPECT_EQ(table.Get(0), nullptr);
	EXPECT_FALSE(table.Reserve(-1));
	EXPECT_EQ(table.GetCount(), 0);
}

TEST(IntBufferTest, InitializeFillsAndChecksIndexes)
{
	Vyr::IntBuffer ints;
	ASSERT_NE(ints.Initialize(4, -7), nullptr);
	EXPECT_EQ(ints.GetCount(), 4u);
	EXPECT_EQ(*ints.At(3), -7);
	EXPECT_TRUE(ints.IsValidIndex(3));
	EXPECT_FALSE(ints.IsValidIndex(4));
	EXPECT_FALSE(ints.IsValidIndex(-1));
	EXPECT_EQ(ints.At(4), nullptr);

	Vyr::ShortBuffer shorts;
	ASSERT_NE(shorts.Initialize(2, 300), nullptr);
	// 300 does not fit in a byte, so this also shows that the fill value is not cut to 8 bits.
	EXPECT_EQ(*shorts.At(1), 300);
	// A failed Initialize returns null but keeps the earlier buffer's count of 2.
	EXPECT_EQ(shorts.Initialize(0, 1), nullptr);
	EXPECT_EQ(shorts.GetCount(), 2u);
}

TEST(TimeTest, ClockAndBuildTime)
{
	uint64_t start = Vyr_GetAbsoluteTime();
	EXPECT_GE(Vyr_GetPreciseAbsoluteTime(), start);
	// Absolute times are in nanoseconds and conversion drops the fraction, so 2.5 ms becomes 2.
	EXPECT_EQ(Vyr_AbsoluteToMilliseconds(2500000), 2u);
	EXPECT_EQ(Vyr_AbsoluteToMicroseconds(2500), 2u);
	EXPECT_EQ(Vyr_PreciseAbsoluteToMilliseconds(1000000), 1u);
	EXPECT_EQ(Vyr_PreciseAbsoluteToMicroseconds(1000), 1u);
	EXPECT_EQ(Vyr_GetBuildTime(), 1741305600);
}

} // namespace
