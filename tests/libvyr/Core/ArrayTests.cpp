/*
 * Checks growth, padding, insertion, removal and copying in Vyr's array template, then how its two
 * pointer arrays differ in ownership. The tests compare length, capacity and contents after each
 * stage. Tracked counts destructions in an integer owned by the test, which lets the pointer tests
 * see who deleted an element.
 */
#include "Core/Vyr_PtrArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(ArrayTest, AppendGrowsByDoublingThenBy64)
{
	Vyr::Array<int> array(nullptr);
	std::vector<int> capacities;
	for (int i = 0; i < 400; ++i)
	{
		int before = array.Capacity();
		array.Append(i);
		if (array.Capacity() != before)
		{
			capacities.push_back(array.Capacity());
		}
	}
	EXPECT_EQ(capacities, (std::vector<int>{8, 16, 32, 64, 128, 192, 256, 320, 384, 448}));
	ASSERT_EQ(array.Length(), 400);
	for (int i = 0; i < 400; ++i)
	{
		ASSERT_EQ(array[i], i);
	}
}

TEST(ArrayTest, GrowthRuleTable)
{
	// The cases fit one rule: take the larger of capacity and needed, add the same amount again
	// but at most 64, and return at least 8. So {0, 5} gives 5 + 5 = 10 and {3, 200} gives 200 +
	// 64 = 264.
	struct Case
	{
		int capacity, needed, expected;
	};
	for (Case c : {Case{0, 0, 8}, Case{0, 1, 8}, Case{0, 5, 10}, Case{100, 101, 165}, Case{100, 0, 164},
			 Case{3, 200, 264}})
	{
		EXPECT_EQ(Vyr::ArrayStorage::GrownCapacity(c.capacity, c.needed), c.expected)
			<< c.capacity << " " << c.needed;
	}
}

TEST(ArrayTest, ExpandZeroFillsAndNeverShrinks)
{
	Vyr::Array<int> array(nullptr);
	array.Reserve(100);
	EXPECT_EQ(array.Capacity(), 100);
	array.PadToSize(100, -1);
	EXPECT_FALSE(array.Expand(50));
	EXPECT_EQ(array.Length(), 100);
	EXPECT_TRUE(array.Expand(101));
	EXPECT_EQ(array.Capacity(), 165);
	EXPECT_EQ(array.Length(), 101);
	EXPECT_EQ(array[99], -1);
	EXPECT_EQ(array[100], 0);

	// Growing within the capacity also hands out zeroed slots.
	array.Clear();
	// PadToSize last set these slots to -1, so stale contents would show up here.
	EXPECT_FALSE(array.Expand(3));
	EXPECT_EQ(array[0], 0);
	EXPECT_EQ(array[2], 0);
}

TEST(ArrayTest, PadToSizeExactOnEmptyAndByGrowthOtherwise)
{
	Vyr::Array<int> empty(nullptr);
	empty.PadToSize(10, 7);
	EXPECT_EQ(empty.Capacity(), 10);
	EXPECT_EQ(empty.Length(), 10);
	EXPECT_EQ(empty[9], 7);

	Vyr::Array<int> filled(nullptr);
	filled.Append(1);
	filled.PadToSize(10, 7);
	// Append left a capacity of 8, so reaching 10 goes through the growth rule: 10 + 10 = 20.
	EXPECT_EQ(filled.Capacity(), 20);
	EXPECT_EQ(filled[0], 1);
	EXPECT_EQ(filled[1], 7);
	filled.PadToSize(5, 9);
	EXPECT_EQ(filled.Length(), 10);
}

TEST(ArrayTest, InsertAndRemoveKeepOrderAndIgnoreBadRanges)
{
	Vyr::Array<int> array(nullptr);
	for (int i = 1; i <= 5; ++i)
	{
		array.Append(i);
	}
	array.Insert(0, 0);
	array.Insert(99, 6);
	array.Remove(2, 2);
	EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{0, 1, 4, 5, 6}));
	array.Remove(3, 100);
	EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{0, 1, 4}));
	array.Remove(-1, 1);
	array.Remove(3, 1);
	array.Remove(0, 0);
	EXPECT_EQ(array.Length(), 3);
}

TEST(ArrayTest, AppendOfOwnElementSurvivesGrowth)
{
	Vyr::Array<int> array(nullptr);
	for (int i = 0; i < 8; ++i)
	{
		array.Append(i + 10);
	}
	ASSERT_EQ(array.Length(), array.Capacity());
	// The array is full and operator[] refers into its storage, so Append must preserve the value
	// 13 while the block is replaced.
	array.Append(array[3]);
	EXPECT_EQ(array[8], 13);
}

TEST(ArrayTest, CopiesAreIndependent)
{
	Vyr::Array<int> a(nullptr);
	a.Append(1);
	a.Append(2);
	Vyr::Array<int> b(a);
	// The copy is sized to its 2 elements, not to the source's capacity of 8.
	EXPECT_EQ(b.Capacity(), 2);
	b[0] = 9;
	EXPECT_EQ(a[0], 1);
	a = b;
	EXPECT_EQ(a[0], 9);
	Vyr::Array<int> empty(nullptr);
	a = empty;
	EXPECT_EQ(a.Length(), 0);
}

struct Tracked
{
	explicit Tracked(int& deletions) :
		fDeletions(deletions)
	{
	}
	// Virtual, because PtrArray<Tracked> deletes TrackedChild objects through a Tracked pointer.
	virtual ~Tracked() { ++fDeletions; }
	int& fDeletions;
};

struct TrackedChild : Tracked
{
	using Tracked::Tracked;
};

TEST(PtrArrayTest, OwnsItsElements)
{
	int deletions = 0;
	{
		Vyr::PtrArray<Tracked> array(nullptr);
		for (int i = 0; i < 5; ++i)
		{
			array.Append(new TrackedChild(deletions));
		}
		array.Append(nullptr);

		array.Remove(0, 1, true);
		EXPECT_EQ(deletions, 1);

		Tracked* kept = array[0];
		array.Remove(0, 1, false);
		EXPECT_EQ(deletions, 1);
		delete kept;
		EXPECT_EQ(deletions, 2);

		int capacity = array.Capacity();
		array.Empty();
		// Three tracked objects were left beside the null entry, taking the count from 2 to 5.
		EXPECT_EQ(deletions, 5);
		EXPECT_EQ(array.Length(), 0);
		EXPECT_EQ(array.Capacity(), capacity);

		array.Append(new Tracked(deletions));
		array.Remove(0, 0, true);
		array.Remove(5, 1, true);
	}
	EXPECT_EQ(deletions, 6);
}

TEST(LightPtrArrayTest, OwnsNothing)
{
	int deletions = 0;
	Tracked element(deletions);
	{
		Vyr::LightPtrArray<Tracked> array(nullptr);
		array.Append(&element);
		array.Insert(0, &element);
		EXPECT_EQ(array.Length(), 2);
	}
	// The element is on the stack and still in scope, so a nonzero count would mean the array
	// deleted it.
	EXPECT_EQ(deletions, 0);
}

} // namespace
