/*
 * Exercises the Vyr_LuaTableMap C API, mostly on a map that the fixture creates before a test and
 * frees after it. Entries go in through setters named for their value and key types, and come back
 * through matching getters, presence checks, key copies and iterators. An iterator is a plain
 * value filled by a Begin or Find call, tested with IsAtEnd before its entry is read, and moved on
 * with Next. The last test has no fixture: it builds an owner map on its own allocator and
 * releases the shares made from it before the owner.
 */
#include "Lua/Vyr_LuaTableMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace
{

class LuaTableMapTest : public ::testing::Test
{
protected:
	void SetUp() override { fMap = Vyr_LuaTableMapCreate(); }
	void TearDown() override { Vyr_LuaTableMapFree(fMap); }

	Vyr_LuaTableMap* fMap = nullptr;
};

TEST_F(LuaTableMapTest, TypedEntries)
{
	int anchor = 0;
	// Both calls return the same non-null pointer, so storing under an equal key again does not
	// hand the caller a new address.
	const char* first = Vyr_LuaTableMapSetPointerByString(fMap, "sound", &anchor);
	const char* second = Vyr_LuaTableMapSetPointerByString(fMap, "sound", &anchor);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first, second);
	EXPECT_EQ(Vyr_LuaTableMapGetPointerByString(fMap, "sound"), &anchor);

	Vyr_LuaTableMapSetStringByPointer(fMap, &anchor, "channel");
	Vyr_LuaTableMapSetIntegerByNumber(fMap, 2.5, 7);
	Vyr_LuaTableMapSetNumberByInteger(fMap, 3, 0.25);
	// The lengths count the embedded zero byte: k, 0, e, y make 4. Code that stopped at the zero
	// would store the key "k" and the value "v", which is why the check below uses memcmp and not
	// a string comparison.
	Vyr_LuaTableMapSetStringLengthByStringLength(fMap, "k\0ey", 4, "v\0al", 4);
	EXPECT_STREQ(Vyr_LuaTableMapGetStringByPointer(fMap, &anchor), "channel");
	EXPECT_EQ(Vyr_LuaTableMapGetIntegerByNumber(fMap, 2.5), 7);
	EXPECT_EQ(Vyr_LuaTableMapGetNumberByInteger(fMap, 3), 0.25);
	size_t length = 0;
	const char* value = Vyr_LuaTableMapGetStringLengthByStringLength(fMap, "k\0ey", 4, &length);
	ASSERT_EQ(length, 4u);
	EXPECT_EQ(std::memcmp(value, "v\0al", 4), 0);
	// Five keys: "sound", the anchor's address, 2.5, 3 and the four-byte key. The second store
	// under "sound" replaced the first and added nothing.
	EXPECT_EQ(Vyr_LuaTableMapCount(fMap), 5u);

	// Missing entries and entries of another kind read as null or 0.
	EXPECT_EQ(Vyr_LuaTableMapGetStringByString(fMap, "sound"), nullptr);
	EXPECT_EQ(Vyr_LuaTableMapGetIntegerByString(fMap, "nothing"), 0);
	EXPECT_FALSE(Vyr_LuaTableMapHasInteger(fMap, 4));
	EXPECT_TRUE(Vyr_LuaTableMapHasPointer(fMap, &anchor));
	// The anchor's address is a key here and also the value under "sound"; the removal goes by
	// key.
	Vyr_LuaTableMapRemovePointer(fMap, &anchor);
	EXPECT_FALSE(Vyr_LuaTableMapHasPointer(fMap, &anchor));
}

TEST_F(LuaTableMapTest, BadArgumentsChangeNothing)
{
	EXPECT_EQ(Vyr_LuaTableMapSetNumberByString(fMap, nullptr, 1.0), nullptr);
	// Lua refuses NaN as a table key, so this store must leave the map empty, and the lookup of
	// NaN must answer false.
	Vyr_LuaTableMapSetIntegerByNumber(fMap, std::nan(""), 1);
	EXPECT_FALSE(Vyr_LuaTableMapHasNumber(fMap, std::nan("")));
	EXPECT_TRUE(Vyr_LuaTableMapIsEmpty(fMap));
	EXPECT_EQ(Vyr_LuaTableMapSetNumberByString(nullptr, "k", 1.0), nullptr);
	EXPECT_EQ(Vyr_LuaTableMapCount(nullptr), 0u);
	EXPECT_EQ(Vyr_LuaTableMapGetPointerByString(nullptr, "k"), nullptr);
}

TEST_F(LuaTableMapTest, ClearResetAndCopyKeys)
{
	for (lua_Integer key = 1; key <= 5; ++key)
	{
		Vyr_LuaTableMapSetIntegerByInteger(fMap, key, key * 10);
	}
	lua_Integer keys[3] = {};
	// The return value is the number of keys in the map, 5, even though the buffer takes only 3.
	// Table order is unspecified, so the loop checks the range alone; a slot left unwritten would
	// still be 0 and fail it.
	EXPECT_EQ(Vyr_LuaTableMapCopyKeysInteger(fMap, keys, 3), 5u);
	for (lua_Integer key : keys)
	{
		EXPECT_GE(key, 1);
		EXPECT_LE(key, 5);
	}
	Vyr_LuaTableMapClear(fMap);
	EXPECT_TRUE(Vyr_LuaTableMapIsEmpty(fMap));
	Vyr_LuaTableMapSetStringByString(fMap, "a", "b");
	Vyr_LuaTableMapReset(fMap);
	EXPECT_EQ(Vyr_LuaTableMapCount(fMap), 0u);
	// A reset map must still take new entries, not merely read as empty.
	Vyr_LuaTableMapSetStringByString(fMap, "a", "b");
	EXPECT_STREQ(Vyr_LuaTableMapGetStringByString(fMap, "a"), "b");
}

TEST_F(LuaTableMapTest, IterationVisitsEveryEntryOnce)
{
	std::set<std::string> expected;
	for (int i = 0; i < 20; ++i)
	{
		const std::string key = "key" + std::to_string(i);
		Vyr_LuaTableMapSetIntegerByString(fMap, key.c_str(), i);
		expected.insert(key);
	}
	std::set<std::string> seen;
	for (Vyr_LuaTableMapIterator it = Vyr_LuaTableMapBegin(fMap); !Vyr_LuaTableMapIteratorIsAtEnd(&it);
		 Vyr_LuaTableMapIteratorNext(&it))
	{
		EXPECT_EQ(Vyr_LuaTableMapIteratorGetKeyType(&it), LUA_TSTRING);
		EXPECT_EQ(Vyr_LuaTableMapIteratorGetValueType(&it), LUA_TNUMBER);
		const std::string key = Vyr_LuaTableMapIteratorGetKeyString(&it);
		EXPECT_EQ("key" + std::to_string(Vyr_LuaTableMapIteratorGetInteger(&it)), key);
		// The insert fails if a key comes round twice; the comparison after the loop catches keys
		// that were missed.
		EXPECT_TRUE(seen.insert(key).second);
		// Lua lets a traversal assign to a field that already exists, so overwriting the current
		// value does not disturb the walk.
		Vyr_LuaTableMapIteratorSetInteger(&it, -1);
		EXPECT_EQ(Vyr_LuaTableMapIteratorGetInteger(&it), -1);
	}
	EXPECT_EQ(seen, expected);
	EXPECT_EQ(Vyr_LuaTableMapGetIntegerByString(fMap, "key3"), -1);

	// A share starts empty although fMap holds 20 entries. The iterator's map field is the only
	// handle kept on it, so the share is freed through that.
	const Vyr_LuaTableMapIterator empty = Vyr_LuaTableMapBegin(Vyr_LuaTableMapCreateShare(fMap));
	EXPECT_TRUE(Vyr_LuaTableMapIteratorIsAtEnd(&empty));
	EXPECT_EQ(Vyr_LuaTableMapIteratorGetKeyType(&empty), -1);
	Vyr_LuaTableMapFreeShare(empty.map);
}

TEST_F(LuaTableMapTest, RemovingWhileIteratingVisitsTheRestOnce)
{
	int objects[30];
	for (int& object : objects)
	{
		Vyr_LuaTableMapSetNumberByPointer(fMap, &object, 1.0);
	}
	size_t visited = 0;
	Vyr_LuaTableMapIterator it = Vyr_LuaTableMapBegin(fMap);
	while (!Vyr_LuaTableMapIteratorIsAtEnd(&it))
	{
		++visited;
		// Lua allows the current field to be cleared during a traversal, so Next can still go on
		// from the removed key.
		Vyr_LuaTableMapIteratorRemoveCurrent(&it);
		Vyr_LuaTableMapIteratorNext(&it);
	}
	EXPECT_EQ(visited, 30u);
	EXPECT_EQ(Vyr_LuaTableMapCount(fMap), 0u);
}

TEST_F(LuaTableMapTest, FindGivesAnIteratorOnTheKey)
{
	Vyr_LuaTableMapSetStringByNumber(fMap, 4.5, "value");
	const Vyr_LuaTableMapIterator found = Vyr_LuaTableMapFindNumber(fMap, 4.5);
	EXPECT_FALSE(Vyr_LuaTableMapIteratorIsInvalid(&found));
	EXPECT_EQ(Vyr_LuaTableMapIteratorGetKeyNumber(&found), 4.5);
	EXPECT_STREQ(Vyr_LuaTableMapIteratorGetString(&found), "value");
	// The map has a single entry, so Begin must stand on the one that Find returned.
	const Vyr_LuaTableMapIterator begin = Vyr_LuaTableMapBegin(fMap);
	EXPECT_TRUE(Vyr_LuaTableMapIteratorEqual(&found, &begin));

	const Vyr_LuaTableMapIterator missing = Vyr_LuaTableMapFindString(fMap, "missing");
	EXPECT_TRUE(Vyr_LuaTableMapIteratorIsInvalid(&missing));
	EXPECT_TRUE(Vyr_LuaTableMapIteratorIsAtEnd(&missing));
	EXPECT_EQ(Vyr_LuaTableMapIteratorGetKeyType(&missing), -1);
	EXPECT_TRUE(Vyr_LuaTableMapIteratorIsInvalid(nullptr));
}

TEST_F(LuaTableMapTest, AdvancingPastARemovedKeyEndsTheWalk)
{
	Vyr_LuaTableMapSetIntegerByString(fMap, "only", 1);
	Vyr_LuaTableMapIterator it = Vyr_LuaTableMapBegin(fMap);
	// The entry is removed through the map and not through the iterator, which still stands on the
	// key.
	Vyr_LuaTableMapRemoveString(fMap, "only");
	// Force a rehash so that the removed key is gone from the table.
	for (int i = 0; i < 64; ++i)
	{
		Vyr_LuaTableMapSetIntegerByInteger(fMap, i + 1000, i);
	}
	int steps = 0;
	// The bound stops a walk that never ends: steps would then reach 65 and fail the check for at
	// most 64.
	while (Vyr_LuaTableMapIteratorNext(&it) && steps <= 64)
	{
		++steps;
	}
	EXPECT_TRUE(Vyr_LuaTableMapIteratorIsAtEnd(&it));
	EXPECT_LE(steps, 64);
}

TEST(LuaTableMapShareTest, SharedMapsOutliveEachOther)
{
	// The allocator follows Lua's contract: size 0 frees the block and returns null, and other
	// sizes go to realloc, which allocates when the pointer is null.
	Vyr_LuaTableMap* owner = Vyr_LuaTableMapCreateWithAllocator(
		[](void*, void* pointer, size_t, size_t size) -> void*
		{
			if (size == 0)
			{
				std::free(pointer);
				return nullptr;
			}
			return std::realloc(pointer, size);
		},
		nullptr);
	ASSERT_NE(owner, nullptr);
	Vyr_LuaTableMap* first = Vyr_LuaTableMapCreateShare(owner);
	Vyr_LuaTableMap* second = Vyr_LuaTableMapCreateShare(owner);
	// Both shares use the key "a" with different values, so a common table would show up as
	// "second" overwriting "first". The owner's count of 0 shows that it does not see their
	// entries either.
	Vyr_LuaTableMapSetStringByString(first, "a", "first");
	Vyr_LuaTableMapSetStringByString(second, "a", "second");
	Vyr_LuaTableMapFreeShare(first);
	EXPECT_STREQ(Vyr_LuaTableMapGetStringByString(second, "a"), "second");
	EXPECT_EQ(Vyr_LuaTableMapCount(owner), 0u);
	Vyr_LuaTableMapFreeShare(second);
	Vyr_LuaTableMapFree(owner);
}

} // namespace
