/*
 * Checks the preference store that keeps typed values in one file inside a given folder. Most
 * tests write through one LinuxPreferenceStore and read through a new one on the same folder, so
 * that the answer has to come from the disk and not from memory. Others put obstacles, damaged
 * contents or leftover temporary files in the folder and check what the store reports and what it
 * leaves untouched. The rule behind them is that a failed save changes neither the file nor later
 * answers, and that an unreadable file is never overwritten.
 */
#include "support/TemporaryFolder.h"
#include "linux/Preferences/Vyr_LinuxPreferenceStore.h"
#include "Core/Vyr_Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Vyr::LinuxPreferenceStore;
using Vyr::PreferenceCollection;
using Vyr::PreferenceValue;

// Takes a std::string so that the length is kept: bytes after a NUL belong to the value.
PreferenceValue Text(const std::string& bytes)
{
	return PreferenceValue(Vyr::SharedPtr<std::string>(new std::string(bytes)));
}

// Equal kinds and equal values; floating values by their bits, so NaN and -0 count.
::testing::AssertionResult SameValue(const PreferenceValue& actual, const PreferenceValue& expected)
{
	// The kind is compared first, so a value that comes back equal but in another type, such as a
	// double in place of an int32, still fails.
	if (actual.GetType() != expected.GetType())
	{
		return ::testing::AssertionFailure() << "type " << actual.GetType() << " instead of " << expected.GetType();
	}
	bool same = false;
	if (expected.GetType() == PreferenceValue::kTypeFloatSingle)
	{
		const float a = actual.ToFloat().GetValue(), b = expected.ToFloat().GetValue();
		// Comparing bits tells -0.0 from 0.0, which == would call equal. NaN is never equal to
		// itself under ==, so two NaNs are accepted whatever their payload bits are.
		same = std::memcmp(&a, &b, sizeof(a)) == 0 || (std::isnan(a) && std::isnan(b));
	}
	else if (expected.GetType() == PreferenceValue::kTypeFloatDouble)
	{
		const double a = actual.ToDouble().GetValue(), b = expected.ToDouble().GetValue();
		same = std::memcmp(&a, &b, sizeof(a)) == 0 || (std::isnan(a) && std::isnan(b));
	}
	else
	{
		same = actual.Equals(expected);
	}
	if (!same)
	{
		return ::testing::AssertionFailure()
			<< "value " << *actual.ToString().GetValue() << " instead of " << *expected.ToString().GetValue();
	}
	return ::testing::AssertionSuccess();
}

// The key is only a borrowed pointer; the entries below use string literals, which live as long as
// the program.
struct Stored
{
	const char* key;
	PreferenceValue value;
};

std::vector<Stored> OneOfEveryKind()
{
	// The values sit where a text format tends to lose something: the 64-bit limits cannot all be
	// held exactly by a double, 0.1f and 0.1 need enough digits, and NaN and infinity have no JSON
	// number. The texts cover an embedded NUL, invalid UTF-8 and a string that itself looks like
	// an entry of the file.
	return {
		{"boolean", PreferenceValue(true)},
		{"int8", PreferenceValue(int8_t(-128))},
		{"int16", PreferenceValue(int16_t(32767))},
		{"int32", PreferenceValue(std::numeric_limits<int32_t>::min())},
		{"int64", PreferenceValue(std::numeric_limits<int64_t>::min())},
		{"uint8", PreferenceValue(uint8_t(255))},
		{"uint16", PreferenceValue(uint16_t(65535))},
		{"uint32", PreferenceValue(std::numeric_limits<uint32_t>::max())},
		{"uint64", PreferenceValue(std::numeric_limits<uint64_t>::max())},
		{"float", PreferenceValue(0.1f)},
		{"double", PreferenceValue(0.1)},
		{"text", Text("caf\xC3\xA9")},
		{"false", PreferenceValue(false)},
		{"negative zero", PreferenceValue(-0.0)},
		{"float NaN", PreferenceValue(std::numeric_limits<float>::quiet_NaN())},
		{"double infinity", PreferenceValue(-std::numeric_limits<double>::infinity())},
		{"smallest double", PreferenceValue(std::numeric_limits<double>::denorm_min())},
		{"empty text", Text("")},
		{"text with NUL", Text(std::string("a\0b", 3))},
		{"bytes that are not UTF-8", Text("\xFF\xFE\x80")},
		{"key \xE2\x9C\x93 in UTF-8", Text("{\"type\": 3}")},
	};
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder.
class LinuxPreferenceStoreTest : public ::testing::Test
{
protected:
	std::string StorePath() const { return fFolder.Path() + "/" + LinuxPreferenceStore::kFileName; }

	TemporaryFolder fFolder;
};

TEST_F(LinuxPreferenceStoreTest, EveryKindSurvivesARestart)
{
	const std::vector<Stored> values = OneOfEveryKind();
	{
		// The inner scope destroys this store before the next one is created, so the values
		// checked below can only come from the file.
		LinuxPreferenceStore store(fFolder.Path());
		PreferenceCollection collection;
		for (const Stored& stored : values)
		{
			ASSERT_TRUE(collection.Add(stored.key, stored.value));
		}
		const Vyr::OperationResult written = store.SetPreferences("app", collection);
		ASSERT_TRUE(written.HasSucceeded()) << written.GetMessage();
	}
	// rfind with position 0 matches at the start only, so this asks whether the file begins with
	// the header line.
	EXPECT_EQ(TemporaryFolder::Read(StorePath()).rfind("ORVANE-PREFERENCES 1\n", 0), 0u);

	LinuxPreferenceStore fresh(fFolder.Path());
	for (const Stored& stored : values)
	{
		SCOPED_TRACE(stored.key);
		const Vyr::PreferenceValueResult read = fresh.GetPreference("app", stored.key);
		ASSERT_TRUE(read.HasSucceeded()) << read.GetMessage();
		EXPECT_TRUE(SameValue(read.GetValue(), stored.value));
	}
	// Only the store file is left in the folder: no temporary files.
	EXPECT_EQ(fFolder.CountEntries(), 1u);
}

TEST_F(LinuxPreferenceStoreTest, LaterWritesKeepEarlierValues)
{
	{
		LinuxPreferenceStore store(fFolder.Path());
		PreferenceCollection first;
		first.Add("volume", PreferenceValue(0.5));
		first.Add("name", PreferenceValue("Ada"));
		ASSERT_TRUE(store.SetPreferences("app", first).HasSucceeded());
	}
	{
		LinuxPreferenceStore store(fFolder.Path());
		PreferenceCollection second;
		// Only "volume" is in this collection, so "name" survives only if the new store reads the
		// old file before it writes. The kind changes as well: the double 0.5 becomes the int32 7.
		second.Add("volume", PreferenceValue(int32_t(7)));
		ASSERT_TRUE(store.SetPreferences("app", second).HasSucceeded());
	}
	LinuxPreferenceStore store(fFolder.Path());
	EXPECT_TRUE(SameValue(store.GetPreference("app", "volume").GetValue(), PreferenceValue(int32_t(7))));
	EXPECT_TRUE(SameValue(store.GetPreference("app", "name").GetValue(), PreferenceValue("Ada")));
}

TEST_F(LinuxPreferenceStoreTest, MissingKeysAndUnsupportedCategories)
{
	LinuxPreferenceStore store(fFolder.Path());
	const Vyr::PreferenceValueResult missing = store.GetPreference("app", "nothing");
	EXPECT_TRUE(missing.HasFailed());
	EXPECT_TRUE(missing.IsNotFound());
	EXPECT_STREQ(missing.GetMessage(), "Preference not found.");

	// A null key is a misuse and not a missing preference, so IsNotFound must stay false here.
	const Vyr::PreferenceValueResult nullKey = store.GetPreference("app", nullptr);
	EXPECT_FALSE(nullKey.IsNotFound());
	EXPECT_STREQ(nullKey.GetMessage(), "Preference key name cannot be nil.");

	PreferenceCollection collection;
	collection.Add("volume", PreferenceValue(1.0));
	const Vyr::OperationResult ui = store.SetPreferences("ui", collection);
	EXPECT_TRUE(ui.HasFailed());
	EXPECT_STREQ(ui.GetMessage(), "Category name 'ui' is not supported on this platform.");
	// A null category is reported like an empty name.
	EXPECT_STREQ(
		store.GetPreference(nullptr, "volume").GetMessage(), "Category name '' is not supported on this platform.");
	const char* keys[] = {"volume"};
	// Category names are case sensitive: "App" is refused although "app" is accepted.
	EXPECT_STREQ(
		store.DeletePreferences("App", keys, 1).GetMessage(), "Category name 'App' is not supported on this platform.");
	// Neither looking up a missing key nor a refused call creates the store file.
	EXPECT_EQ(fFolder.CountEntries(), 0u);
}

TEST_F(LinuxPreferenceStoreTest, DeletionsSurviveARestart)
{
	{
		LinuxPreferenceStore store(fFolder.Path());
		PreferenceCollection collection;
		collection.Add("a", PreferenceValue(true));
		collection.Add("b", PreferenceValue(false));
		collection.Add("c", PreferenceValue("c"));
		ASSERT_TRUE(store.SetPreferences("app", collection).HasSucceeded());
		// The null entry and the unknown key are passed over without an error. "c" stands after
		// the null, which shows that the deletion does not stop there.
		const char* keys[] = {"a", nullptr, "c", "never stored"};
		const Vyr::OperationResult deleted = store.DeletePreferences("app", keys, 4);
		ASSERT_TRUE(deleted.HasSucceeded()) << deleted.GetMessage();
		EXPECT_STREQ(store.DeletePreferences("app", nullptr, 1).GetMessage(),
			"Preference key name array cannot be null or empty.");
		EXPECT_STREQ(
			store.DeletePreferences("app", keys, 0).GetMessage(), "Preference key name array cannot be null or empty.");
	}
	LinuxPreferenceStore store(fFolder.Path());
	EXPECT_TRUE(store.GetPreference("app", "a").IsNotFound());
	EXPECT_TRUE(store.GetPreference("app", "c").IsNotFound());
	// The stored value is false, yet the lookup succeeds: success tells that the key exists, not
	// what it holds.
	EXPECT_TRUE(store.GetPreference("app", "b").HasSucceeded());
}

TEST_F(LinuxPreferenceStoreTest, InstallIdentifierIsMadeOnceAndKept)
{
	std::string identifier;
	{
		LinuxPreferenceStore store(fFolder.Path());
		const auto made = store.GetInstallIdentifier();
		ASSERT_TRUE(made.HasSucceeded()) << made.GetMessage();
		identifier = *made.GetValue();
		// The second call must return the first identifier and not make another.
		EXPECT_EQ(*store.GetInstallIdentifier().GetValue(), identifier);
	}
	// This is the text form of a UUID: 8 + 4 + 4 + 4 + 12 digits and four dashes make 36
	// characters, with dashes at 8, 13, 18 and 23. Index 14 holds the version digit, and 4 marks a
	// random UUID.
	ASSERT_EQ(identifier.size(), 36u);
	for (size_t i : {8u, 13u, 18u, 23u})
	{
		EXPECT_EQ(identifier[i], '-');
	}
	EXPECT_EQ(identifier[14], '4');

	LinuxPreferenceStore fresh(fFolder.Path());
	EXPECT_EQ(*fresh.GetInstallIdentifier().GetValue(), identifier);
	// The identifier is an ordinary text preference in "app", so it can also be read under its
	// key.
	EXPECT_EQ(*fresh.GetPreference("app", "OrvaneID").GetValue().ToString().GetValue(), identifier);

	TemporaryFolder other;
	LinuxPreferenceStore otherInstall(other.Path());
	EXPECT_NE(*otherInstall.GetInstallIdentifier().GetValue(), identifier);
}

TEST_F(LinuxPreferenceStoreTest, AFailedSaveIsReported)
{
	// A file where the store's folder should be: no folder can be made there.
	const std::string blocker = fFolder.Path() + "/blocker";
	TemporaryFolder::Write(blocker, "in the way");
	LinuxPreferenceStore store(blocker + "/data");
	PreferenceCollection collection;
	collection.Add("volume", PreferenceValue(1.0));
	const Vyr::OperationResult written = store.SetPreferences("app", collection);
	EXPECT_TRUE(written.HasFailed());
	EXPECT_STREQ(written.GetMessage(), "Failed to save preferences to storage.");
	// An identifier that could not be saved is not handed out, since the next start would make a
	// different one.
	EXPECT_TRUE(store.GetInstallIdentifier().HasFailed());
	EXPECT_EQ(TemporaryFolder::Read(blocker), "in the way");
}

TEST_F(LinuxPreferenceStoreTest, AFailedSaveTakesItsChangesBack)
{
	const std::string blocker = fFolder.Path() + "/blocker";
	TemporaryFolder::Write(blocker, "in the way");
	const std::string folder = blocker + "/data";
	// The same store object lives through the failure, the repair and the second failure, so
	// values left in its memory by a failed call would show up below.
	LinuxPreferenceStore store(folder);
	PreferenceCollection failed;
	failed.Add("volume", PreferenceValue(1.0));
	ASSERT_TRUE(store.SetPreferences("app", failed).HasFailed());
	EXPECT_TRUE(store.GetPreference("app", "volume").IsNotFound()) << "a value that was not saved is not answered";

	// With the blocker gone, the same store can make its folder and save without being created
	// again.
	ASSERT_EQ(std::remove(blocker.c_str()), 0);
	PreferenceCollection saved;
	saved.Add("level", PreferenceValue(int32_t(3)));
	ASSERT_TRUE(store.SetPreferences("app", saved).HasSucceeded());

	// A folder in the file's place makes the next save fail.
	const std::string file = folder + "/" + LinuxPreferenceStore::kFileName;
	const std::string aside = file + ".aside";
	ASSERT_EQ(std::rename(file.c_str(), aside.c_str()), 0);
	std::filesystem::create_directory(file);
	// The entry inside keeps the folder from being removed as an empty one, so the store file
	// cannot take its place.
	TemporaryFolder::Write(file + "/occupied", "x");
	const char* keys[] = {"level"};
	EXPECT_STREQ(store.DeletePreferences("app", keys, 1).GetMessage(), "Failed to delete preferences from storage.");
	EXPECT_TRUE(store.GetPreference("app", "level").HasSucceeded()) << "a deletion that was not saved is not answered";
	std::filesystem::remove_all(file);
	ASSERT_EQ(std::rename(aside.c_str(), file.c_str()), 0);

	// Saving "level" succeeded after "volume" had failed. Had the failed value stayed in memory,
	// that save would have written it too, and a new store would find it here.
	LinuxPreferenceStore reopened(folder);
	EXPECT_TRUE(reopened.GetPreference("app", "volume").IsNotFound()) << "a later save does not write what failed before";
	EXPECT_TRUE(SameValue(reopened.GetPreference("app", "level").GetValue(), PreferenceValue(int32_t(3))));
}

// The user data must point to a live vector of strings, so the sink has to be taken off before
// that vector goes out of scope.
void CaptureLog(void* userData, Vyr_LogOutputMode, const char* text)
{
	static_cast<std::vector<std::string>*>(userData)->push_back(text);
}

TEST_F(LinuxPreferenceStoreTest, DamagedOrForeignFilesAreReportedAndLeftAlone)
{
	// The contents come from a real save in a separate folder, so the truncated case follows the
	// actual format and the fixture's folder stays empty.
	std::string valid;
	{
		TemporaryFolder source;
		LinuxPreferenceStore store(source.Path());
		PreferenceCollection collection;
		collection.Add("volume", PreferenceValue(0.5));
		collection.Add("name", PreferenceValue("A rather long name so that cutting the file in half breaks it"));
		ASSERT_TRUE(store.SetPreferences("app", collection).HasSucceeded());
		valid = TemporaryFolder::Read(store.GetFilePath());
	}
	struct Case
	{
		const char* name;
		std::string contents;
		const char* reason;
	};
	// Each reason is a part of the expected message and not the whole of it. The cases go from
	// outside inwards: first the header, then the version, then the structure, then single
	// entries. For example, type 1 refuses the value 300, and type 11 refuses the number 5.
	const Case cases[] = {
		{"truncated", valid.substr(0, valid.size() / 2), "truncated or damaged"},
		{"header only", "ORVANE-PREFERENCES 1", "truncated"},
		{"empty", "", "not a preference store"},
		{"someone else's text", "volume=0.5\n", "not a preference store"},
		{"JSON without our header", "{\"app\": []}\n", "not a preference store"},
		{"a later version", "ORVANE-PREFERENCES 2\n{}\n", "unsupported format version '2'"},
		{"unknown type code", "ORVANE-PREFERENCES 1\n{\"app\": [{\"key\": \"k\", \"type\": 12, \"value\": 1}]}\n",
			"invalid type or value"},
		{"value outside its type", "ORVANE-PREFERENCES 1\n{\"app\": [{\"key\": \"k\", \"type\": 1, \"value\": 300}]}\n",
			"invalid type or value"},
		{"value of another kind", "ORVANE-PREFERENCES 1\n{\"app\": [{\"key\": \"k\", \"type\": 11, \"value\": 5}]}\n",
			"invalid type or value"},
		{"a key twice",
			"ORVANE-PREFERENCES 1\n{\"app\": [{\"key\": \"k\", \"type\": 0, \"value\": true},"
			" {\"key\": \"k\", \"type\": 0, \"value\": false}]}\n",
			"appears twice"},
		{"entries that are no list", "ORVANE-PREFERENCES 1\n{\"app\": {}}\n", "not a list"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		TemporaryFolder::Write(StorePath(), c.contents);
		std::vector<std::string> log;
		// The sink is set before the store exists, so a report is caught whether it comes from the
		// constructor or from the first read.
		Vyr_LogSetSink(CaptureLog, &log);
		LinuxPreferenceStore store(fFolder.Path());
		const Vyr::PreferenceValueResult read = store.GetPreference("app", "volume");
		EXPECT_TRUE(read.HasFailed());
		// Damage must not look like a missing key, or a caller would fall back to defaults as if
		// nothing had been stored.
		EXPECT_FALSE(read.IsNotFound());
		EXPECT_NE(std::string(read.GetMessage()).find("Failed to access preference storage"), std::string::npos)
			<< read.GetMessage();
		EXPECT_NE(std::string(read.GetMessage()).find(c.reason), std::string::npos) << read.GetMessage();

		PreferenceCollection collection;
		collection.Add("volume", PreferenceValue(1.0));
		// Writing has to fail as well, because a save would replace contents that the store could
		// not read. The comparison of the file further down checks that no byte changed.
		EXPECT_TRUE(store.SetPreferences("app", collection).HasFailed());
		const char* keys[] = {"volume"};
		EXPECT_TRUE(store.DeletePreferences("app", keys, 1).HasFailed());
		EXPECT_TRUE(store.GetInstallIdentifier().HasFailed());
		// The log vector belongs to this round of the loop, so the sink must not keep pointing to
		// it.
		Vyr_LogSetSink(nullptr, nullptr);

		EXPECT_EQ(TemporaryFolder::Read(StorePath()), c.contents);
		EXPECT_EQ(fFolder.CountEntries(), 1u);
		// Reported once, not on every call.
		ASSERT_EQ(log.size(), 1u);
		EXPECT_EQ(log[0].rfind("ERROR: ", 0), 0u) << log[0];
	}
}

TEST_F(LinuxPreferenceStoreTest, ARepairedFileIsReadAgain)
{
	TemporaryFolder::Write(StorePath(), "garbage");
	LinuxPreferenceStore store(fFolder.Path());
	// A failed read is not final: the same store object looks at the file again on the next call.
	// There the entry of type 5 with value 9 comes back as a uint8.
	EXPECT_TRUE(store.GetPreference("app", "k").HasFailed());
	TemporaryFolder::Write(
		StorePath(), "ORVANE-PREFERENCES 1\n{\"app\": [{\"key\": \"k\", \"type\": 5, \"value\": 9}]}\n");
	EXPECT_TRUE(SameValue(store.GetPreference("app", "k").GetValue(), PreferenceValue(uint8_t(9))));
}

} // namespace

namespace
{

// An earlier run killed in the middle of a save left its temporary file; the next start
// removes it, but not one a running save holds, nor files that only look alike.
TEST_F(LinuxPreferenceStoreTest, TemporaryFilesOfInterruptedSavesGoAtTheNextStart)
{
	const std::string abandoned = StorePath() + ".a1B2c3";
	const std::string writing = StorePath() + ".Zz9Yy8";
	// A leftover is recognised by the store file's name, a dot and exactly six letters or digits.
	// These miss by one point each: five characters, seven characters, a dash among the six, and
	// another base name.
	const std::vector<std::string> others = {StorePath() + ".notes", StorePath() + ".a1B2c3d", StorePath() + ".a-B2c3",
		fFolder.Path() + "/other.orvane.a1B2c3"};
	TemporaryFolder::Write(abandoned, "half a fi");
	TemporaryFolder::Write(writing, "being written");
	for (const std::string& other : others)
	{
		TemporaryFolder::Write(other, "kept");
	}
	const int held = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
	ASSERT_GE(held, 0);
	// An flock lock belongs to the open file description, so it also holds against the store
	// opening the same file in this process. It stands in for another process in the middle of a
	// save.
	ASSERT_EQ(0, ::flock(held, LOCK_EX));

	LinuxPreferenceStore store(fFolder.Path());
	PreferenceCollection collection;
	collection.Add("k", PreferenceValue(1.0));
	EXPECT_TRUE(store.SetPreferences("app", collection).HasSucceeded());
	::close(held);

	// The check comes after a save, so it holds whether the cleaning is done by the constructor or
	// on first use.
	EXPECT_FALSE(std::filesystem::exists(abandoned));
	EXPECT_TRUE(std::filesystem::exists(writing)) << "a save in progress keeps its file";
	for (const std::string& other : others)
	{
		EXPECT_TRUE(std::filesystem::exists(other)) << other;
	}
	// The count is 2 + 4 = 6, so the save has left no temporary file of its own either.
	EXPECT_EQ(fFolder.CountEntries(), 2u + others.size()) << "the store file, the held file and the others";
}

} // namespace
