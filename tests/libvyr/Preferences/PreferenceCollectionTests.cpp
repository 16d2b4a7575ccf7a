/*
 * Checks single preferences and the collection that holds them in the order added, under distinct,
 * case-sensitive key names. Preferences go in through Add or Merge and are found by position or by
 * key, so each change has to keep both ways of access in step. The tests cover this for removal,
 * clearing, copying and self-assignment.
 */
#include "PreferenceValuePrinting.h"
#include "Preferences/Vyr_PreferenceCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Vyr::Preference;
using Vyr::PreferenceCollection;
using Vyr::PreferenceValue;

// Lists the key names by position, so one comparison checks both content and order.
std::vector<std::string> KeyNames(const PreferenceCollection& collection)
{
	std::vector<std::string> names;
	for (int i = 0; i < collection.GetCount(); ++i)
	{
		names.push_back(collection.GetByIndex(i)->GetKeyName());
	}
	return names;
}

TEST(PreferenceTest, NullKeyNameBecomesEmpty)
{
	const Preference fromPointer(static_cast<const char*>(nullptr));
	// The braces matter: with parentheses this line would declare a function instead of an object.
	const Preference fromShared{Vyr::SharedPtr<std::string>()};
	EXPECT_STREQ(fromPointer.GetKeyName(), "");
	EXPECT_STREQ(fromShared.GetKeyName(), "");
	EXPECT_EQ(fromPointer.GetValue(), PreferenceValue(false));
}

TEST(PreferenceTest, SharedKeyNameIsShared)
{
	const Vyr::SharedPtr<std::string> name(new std::string("volume"));
	Preference preference(name, PreferenceValue(0.5));
	EXPECT_EQ(preference.GetKeyNameString().Get(), name.Get());
	preference.SetValue(PreferenceValue("loud"));
	EXPECT_EQ(preference.GetValue(), PreferenceValue("loud"));
}

TEST(PreferenceCollectionTest, DuplicateAddIsRefusedAndMergeReplaces)
{
	PreferenceCollection collection;
	EXPECT_TRUE(collection.Add("volume", PreferenceValue(0.5)));
	EXPECT_FALSE(collection.Add("volume", PreferenceValue(0.9)));
	// A different kind of value does not help; the key name alone decides whether an entry is a
	// duplicate.
	EXPECT_FALSE(collection.Add(Preference("volume", PreferenceValue(int32_t(1)))));
	EXPECT_EQ(collection.GetCount(), 1);
	EXPECT_EQ(collection.GetByKeyName("volume")->GetValue(), PreferenceValue(0.5));

	EXPECT_TRUE(collection.Add("music", PreferenceValue(true)));
	PreferenceCollection update;
	update.Add("volume", PreferenceValue(0.9));
	update.Add("speed", PreferenceValue(int32_t(3)));
	collection.Merge(update);
	// Merge replaces "volume" in its old place and appends the new "speed" at the end.
	EXPECT_EQ(KeyNames(collection), (std::vector<std::string>{"volume", "music", "speed"}));
	EXPECT_EQ(collection.GetByKeyName("volume")->GetValue(), PreferenceValue(0.9));
}

TEST(PreferenceCollectionTest, KeyNamesAreCaseSensitive)
{
	PreferenceCollection collection;
	EXPECT_TRUE(collection.Add("volume", PreferenceValue(1.0)));
	EXPECT_TRUE(collection.Add("Volume", PreferenceValue(2.0)));
	EXPECT_EQ(collection.GetCount(), 2);
	EXPECT_FALSE(collection.Contains("VOLUME"));
	EXPECT_FALSE(collection.Contains(nullptr));
}

TEST(PreferenceCollectionTest, RemovingClosesUpPositions)
{
	PreferenceCollection collection;
	collection.Add("a", PreferenceValue(int32_t(1)));
	collection.Add("b", PreferenceValue(int32_t(2)));
	collection.Add("c", PreferenceValue(int32_t(3)));
	EXPECT_TRUE(collection.RemoveAt(0));
	// After "a" goes, "b" moves from position 1 to 0, and the lookup by key has to follow the same
	// shift.
	EXPECT_STREQ(collection.GetByIndex(0)->GetKeyName(), "b");
	EXPECT_EQ(collection.GetByKeyName("a"), nullptr);
	EXPECT_FALSE(collection.Contains("a"));

	EXPECT_EQ(collection.GetByIndex(collection.GetCount()), nullptr);
	EXPECT_EQ(collection.GetByIndex(-1), nullptr);
	EXPECT_FALSE(collection.RemoveAt(-1));
	// Two entries are left, so 1 is the last valid position and 2 is just past the end.
	EXPECT_FALSE(collection.RemoveAt(2));
	EXPECT_FALSE(collection.Remove("a"));

	EXPECT_TRUE(collection.Remove("c"));
	EXPECT_EQ(KeyNames(collection), std::vector<std::string>{"b"});
	EXPECT_TRUE(collection.Add("a", PreferenceValue(int32_t(4))));
	// A key that is removed and added again goes to the end and does not get its old place back.
	EXPECT_EQ(KeyNames(collection), (std::vector<std::string>{"b", "a"}));

	collection.Clear();
	EXPECT_EQ(collection.GetCount(), 0);
	EXPECT_FALSE(collection.Contains("b"));
	// A key still remembered after Clear would make this Add fail as a duplicate.
	EXPECT_TRUE(collection.Add("b", PreferenceValue(int32_t(5))));
}

TEST(PreferenceCollectionTest, CopiesOwnTheirPreferences)
{
	PreferenceCollection source;
	source.Add("volume", PreferenceValue(0.5));
	source.Add("name", PreferenceValue("Ada"));

	PreferenceCollection copy(source);
	copy.GetByKeyName("volume")->SetValue(PreferenceValue(0.1));
	EXPECT_EQ(source.GetByKeyName("volume")->GetValue(), PreferenceValue(0.5));
	// Equal entries at different addresses: the copy has its own preference objects, so setting a
	// value in one collection leaves the other alone.
	EXPECT_NE(copy.GetByIndex(0), source.GetByIndex(0));

	PreferenceCollection assigned;
	// The old entry must be gone after the assignment, which replaces the content and does not
	// merge.
	assigned.Add("old", PreferenceValue(true));
	assigned = source;
	EXPECT_EQ(KeyNames(assigned), (std::vector<std::string>{"volume", "name"}));
	assigned.GetByKeyName("name")->SetValue(PreferenceValue("Grace"));
	EXPECT_EQ(source.GetByKeyName("name")->GetValue(), PreferenceValue("Ada"));
}

TEST(PreferenceCollectionTest, SelfAssignmentKeepsEverything)
{
	PreferenceCollection collection;
	collection.Add("volume", PreferenceValue(0.5));
	PreferenceCollection& alias = collection;
	// An assignment that cleared its target before copying would also empty its source here.
	collection = alias;
	ASSERT_EQ(collection.GetCount(), 1);
	EXPECT_EQ(collection.GetByKeyName("volume")->GetValue(), PreferenceValue(0.5));
}

} // namespace
