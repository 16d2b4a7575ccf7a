/*
 * Exercises a store on the fixture's temporary folder through a whole file's life: write, rewrite,
 * append, read, list, delete. Most cases act through the store and then look at the disk by
 * another route, such as onDisk(), a hard link or std::filesystem, so a store that merely agrees
 * with itself would still fail. The small Record type carries the object cases through the JSON
 * conversions found by nlohmann's lookup. Failures are checked together with what they leave
 * behind, since a refused call must not change the files.
 */
#include "StoreFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace {

using FileStoreTests = StoreFixture;

struct Record {
    std::string name;
    int count = 0;
    Date when;
};

// nlohmann finds this and from_json by argument-dependent lookup, so both must stay in the
// namespace of Record.
void to_json(nlohmann::json& json, const Record& record)
{
    json = { { "name", record.name }, { "count", record.count }, { "when", QDJSON::encodeDate(record.when) } };
}

// at() throws on a missing key and get() throws on a value of the wrong type, so a damaged record
// fails instead of yielding defaults.
void from_json(const nlohmann::json& json, Record& record)
{
    record.name = json.at("name").get<std::string>();
    record.count = json.at("count").get<int>();
    record.when = QDJSON::decodeDate(json.at("when"));
}

TEST_F(FileStoreTests, WritesCreateTheFoldersAboveAndStampTheFile)
{
    requireUserAttributes();
    // Floored to the second so that a stamp kept without its fraction still passes: a write at
    // 10.7 s stamped as 10 would otherwise compare as earlier than the start.
    const Date before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    store->write("one/two/file.bin", bytes("payload"));
    EXPECT_EQ(onDisk("one/two/file.bin"), "payload");
    const auto stamped = store->lastAccessDate("one/two/file.bin");
    ASSERT_TRUE(stamped);
    EXPECT_GE(*stamped, before);
    EXPECT_LE(*stamped, std::chrono::system_clock::now());
    EXPECT_EQ(store->readData("one/two/file.bin"), bytes("payload"));
}

TEST_F(FileStoreTests, TextsAndObjectsRoundTrip)
{
    // The bytes C3 A9 are one character in UTF-8. Read as Latin-1 they are two, U+00C3 and
    // U+00E9's second byte U+00A9, which come back as C3 83 and C2 A9. ASCII has no value above
    // 7F, so that read must fail.
    store->write("note.txt", std::string("h\xC3\xA9llo"), false);
    EXPECT_EQ(store->readString("note.txt"), "h\xC3\xA9llo");
    EXPECT_EQ(store->read("note.txt", KXFileManager::StringEncoding::isoLatin1), "h\xC3\x83\xC2\xA9llo");
    EXPECT_KX_ERROR(store->readString("note.txt", KXFileManager::StringEncoding::ascii), stringEncodingError);
    // FF cannot occur in UTF-8. The check has to come before the file is made, or an empty bad.txt
    // would remain.
    EXPECT_KX_ERROR(store->write("bad.txt", std::string("\xFF"), false), stringEncodingError);
    EXPECT_FALSE(store->fileExists("bad.txt"));

    const Record record { "level", 3, QDJSON::decodeDate(nlohmann::json(12.0)) };
    store->writeObject("data/record", record, false);
    // nlohmann's default object sorts its keys, hence count before name, and a floating-point 12
    // is printed as 12.0.
    EXPECT_EQ(onDisk("data/record"), R"({"count":3,"name":"level","when":12.0})");
    const Record back = store->readObject<Record>("data/record");
    EXPECT_EQ(back.name, "level");
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.when, record.when);
    // The name is a number here, so from_json throws inside the store, and the caller must see
    // that as a JSONDecodingError.
    store->write("data/broken", bytes("{\"name\":1}"));
    EXPECT_THROW(store->read<Record>("data/broken"), JSONDecodingError);
}

TEST_F(FileStoreTests, ARewriteReplacesTheFileAndKeepsItsAttributes)
{
    requireUserAttributes();
    store->write("f", bytes("old content that is long"));
    store->setExtendedAttribute("Info", std::string("{\"path\":\"f\"}"), "f");
    ::chmod((base / "f").c_str(), 0640);
    // A second name for the same inode. If the store wrote into the existing file, the new bytes
    // would show up through this name too. It sits in root, outside the base, so the listing at
    // the end does not see it.
    std::filesystem::create_hard_link(base / "f", root / "old-link");

    store->write("f", bytes("new"));
    EXPECT_EQ(onDisk("f"), "new");
    // The old inode was never truncated: a crash mid-write leaves either version whole.
    std::ifstream old(root / "old-link");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old content that is long");
    EXPECT_EQ(store->extendedAttributeString("Info", "f"), "{\"path\":\"f\"}");
    // Mode 0640 is read and write for the owner and read for the group, which a freshly made file
    // would not have by default.
    EXPECT_EQ(std::filesystem::status(base / "f").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    // A temporary file left behind by the replacement would appear here as a second name.
    EXPECT_EQ(store->contents(""), std::vector<std::string> { "f" });
}

TEST_F(FileStoreTests, WritingThroughALinkInsideTheBaseReplacesItsTarget)
{
    store->write("real", bytes("a"));
    std::filesystem::create_symlink(base / "real", base / "link");
    // Replacing the name itself would turn the link into a plain file and leave "real" at "a", so
    // the write has to land on the link's target.
    store->write("link", bytes("b"));
    EXPECT_TRUE(std::filesystem::is_symlink(base / "link"));
    EXPECT_EQ(onDisk("real"), "b");
}

TEST_F(FileStoreTests, AFailedWriteLeavesTheOldFile)
{
    store->write("kept", bytes("old"));
    std::filesystem::create_directories(base / "folder");
    // A file cannot take the place of a folder, so this write fails at the file system and not at
    // the name check.
    EXPECT_THROW(store->write("folder", bytes("x")), std::filesystem::filesystem_error);
    EXPECT_EQ(onDisk("kept"), "old");
    // The two entries are "kept" and "folder"; a third would be a leftover of the failed write.
    EXPECT_EQ(store->contents("").size(), 2u);
}

TEST_F(FileStoreTests, AppendsToMissingAndExistingFiles)
{
    store->append("logs/day.txt", std::string("first;"));
    EXPECT_EQ(onDisk("logs/day.txt"), "first;");
    store->append("logs/day.txt", bytes("second"));
    EXPECT_EQ(onDisk("logs/day.txt"), "first;second");
    // C3 opens a two-byte sequence whose second byte is absent. The text must be checked before
    // the file is touched, as the unchanged content below shows.
    EXPECT_KX_ERROR(store->append("logs/day.txt", std::string("\xC3")), stringEncodingError);
    EXPECT_EQ(onDisk("logs/day.txt"), "first;second");
}

TEST_F(FileStoreTests, WriteDisabledStoresRefuseWritesButStillDeleteAndRead)
{
    requireUserAttributes();
    // Everything that needs writing is set up before the switch is turned off. The fixed date
    // follows the write, because a write stamps the file with the current time.
    store->write("f", bytes("x"));
    store->setLastAccessDate(QDJSON::decodeDate(nlohmann::json(0)), "f");
    store->setExtendedAttribute("Info", bytes("i"), "f");
    store->setWriteEnabled(false);

    EXPECT_KX_ERROR(store->write("f", bytes("y")), writeNotEnabled);
    // The text is invalid as well, but the disabled store must be reported first. The string
    // attribute further down goes the other way round: its encoding error wins over the disabled
    // store.
    EXPECT_KX_ERROR(store->write("g", std::string("\xFF"), false), writeNotEnabled);
    EXPECT_KX_ERROR(store->writeObject("g", Record {}, false), writeNotEnabled);
    EXPECT_KX_ERROR(store->append("f", bytes("y")), writeNotEnabled);
    EXPECT_KX_ERROR(store->append("f", std::string("y")), writeNotEnabled);
    EXPECT_KX_ERROR(store->setExtendedAttribute("n", bytes("v"), "f"), writeNotEnabled);
    EXPECT_KX_ERROR(store->setExtendedAttribute("n", std::string("v"), "f"), writeNotEnabled);
    EXPECT_KX_ERROR(store->setExtendedAttribute("n", std::string("\xFF"), "f"), utf8EncodingError);
    EXPECT_KX_ERROR(store->setExtendedAttributeObject("n", Record {}, "f"), writeNotEnabled);
    EXPECT_KX_ERROR(store->setLastAccessDate(std::nullopt, "f"), writeNotEnabled);

    EXPECT_EQ(store->read("f"), bytes("x"));
    EXPECT_EQ(store->readString("f"), "x");
    // Still the date set above, so neither of the two reads has moved the stamp.
    EXPECT_EQ(store->lastAccessDate("f"), QDJSON::decodeDate(nlohmann::json(0)));

    // Removing attributes, creating folders, excluding from backup and deleting stay allowed while
    // writes are off.
    store->removeExtendedAttribute("Info", "f");
    EXPECT_KX_ERROR(store->extendedAttribute("Info", "f"), invalidExtendedAttribute);
    store->create("made/here");
    EXPECT_TRUE(store->isDirectory("here", "made"));
    store->excludeFromBackup("f");
    store->deleteFile("f");
    EXPECT_FALSE(store->fileExists("f"));
}

TEST_F(FileStoreTests, FoldersListAndWalk)
{
    store->write("a/x.png", bytes("1"));
    store->write("a/b/.hidden", bytes("2"));
    store->write("top", bytes("3"));

    std::vector<std::string> names = store->contents("a");
    // The order of directory entries is unspecified, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "b", "x.png" }));
    EXPECT_EQ(store->subdirectories("a"), std::vector<std::string> { "b" });

    const std::vector<std::string> walk = store->enumerate("");
    const std::vector<std::string> expected { "a", "a/b", "a/b/.hidden", "a/x.png", "top" };
    // Equal size plus every expected path found proves the same set without fixing an order among
    // siblings.
    EXPECT_EQ(std::vector<std::string>(walk.begin(), walk.end()).size(), expected.size());
    for (const std::string& path : expected)
        EXPECT_NE(std::find(walk.begin(), walk.end(), path), walk.end()) << path;
    // Index of a path in the walk. A folder has to come before what it holds, so that a caller can
    // recreate a tree in walk order.
    const auto position = [&](const std::string& path) { return std::find(walk.begin(), walk.end(), path) - walk.begin(); };
    EXPECT_LT(position("a"), position("a/b"));
    EXPECT_LT(position("a/b"), position("a/b/.hidden"));

    // The two listings differ on a missing folder: the walk is empty, while contents() throws.
    EXPECT_TRUE(store->enumerate("missing").empty());
    EXPECT_THROW(store->contents("missing"), std::filesystem::filesystem_error);
    EXPECT_TRUE(store->isDirectory("a", ""));
    EXPECT_FALSE(store->isDirectory("top", ""));
    EXPECT_FALSE(store->isDirectory("missing", ""));
    EXPECT_TRUE(KXFileManager::isHidden(base / "a/b/.hidden"));
    EXPECT_FALSE(KXFileManager::isHidden(base / "top"));
    EXPECT_TRUE(store->tags("top").empty());
}

TEST_F(FileStoreTests, DeleteRemovesFoldersAndReportsMissingTargets)
{
    store->write("a/b/c", bytes("1"));
    store->deleteFile("a");
    EXPECT_FALSE(store->fileExists("a"));
    // Deleting is not idempotent: the second call must report that nothing is there.
    EXPECT_THROW(store->deleteFile("a"), std::filesystem::filesystem_error);
    EXPECT_THROW(store->read("a"), std::filesystem::filesystem_error);
}

TEST_F(FileStoreTests, BackupExclusionNeedsAnExistingItem)
{
    store->setDoNotBackUp(true);
    store->write("f", bytes("x"));
    store->excludeFromBackup("f");
    // A missing item must raise an error, so a caller cannot take it for excluded.
    EXPECT_THROW(store->excludeFromBackup("missing"), std::filesystem::filesystem_error);
}

} // namespace
