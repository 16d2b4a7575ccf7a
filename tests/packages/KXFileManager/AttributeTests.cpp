/*
 * Checks extended attributes and plain file attributes of a KXFileManager store against real
 * files. AttributeTests prepares one file, "f", without attributes; its tests then set values
 * through the store and read them back, now and then using the system's own xattr calls to see or
 * place what is really on disk. The tests of stored files use the plain StoreFixture, since they
 * need no user attributes, and the tests of names and dictionaries touch no file at all.
 */
#include "StoreFixture.h"

#include <sys/xattr.h>
#include <unistd.h>

namespace {

class AttributeTests : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        requireUserAttributes();
        store->write("f", bytes("content"));
        // Writing stamps the file with its last access date, so the stamp is taken off again.
        // Without this the lists and counts below would hold one entry more.
        store->removeExtendedAttribute(KXFileManager::ExtendedAttribute { KXFileManager::ExtendedAttribute::lastAccessDate }, "f");
    }
};

TEST_F(AttributeTests, AFileWithoutAttributesListsNothing)
{
    EXPECT_TRUE(store->extendedAttributeList("f").empty());
    EXPECT_TRUE(store->extendedAttributes("f").empty());
    EXPECT_TRUE(store->extendedAttributeList("missing").empty());
    // Removing an attribute that does not exist, from a file that does not exist, must pass
    // quietly; an exception would fail the test.
    store->removeExtendedAttribute("nothing", "missing");
}

TEST_F(AttributeTests, ValuesRoundTripUnderTheUserNamespace)
{
    store->setExtendedAttribute("Info", std::string("{\"a\":1}"), "f");
    // The value contains zero bytes, so it would not survive being handled as a C string.
    store->setExtendedAttribute("PreservationPriority", Data { 0, 0, 0x80, 0x3F }, "f");
    store->setExtendedAttributeObject("Object", nlohmann::json { { "k", "v" } }, "f");

    char raw[16] = {};
    // On disk the name carries the prefix "user.", which callers of the store never see. The
    // length 7 is that of {"a":1} without a closing zero.
    EXPECT_EQ(getxattr((base / "f").c_str(), "user.Info", raw, sizeof raw), 7);
    EXPECT_EQ(store->extendedAttributeString("Info", "f"), "{\"a\":1}");
    EXPECT_EQ(store->extendedAttribute("PreservationPriority", "f"), (Data { 0, 0, 0x80, 0x3F }));
    EXPECT_EQ(store->extendedAttributeObject<nlohmann::json>("Object", "f"), (nlohmann::json { { "k", "v" } }));

    const auto all = store->extendedAttributes("f");
    // Exactly the three set above: reading attributes does not stamp the file, while reading its
    // content does.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at("Info"), bytes("{\"a\":1}"));

    store->removeExtendedAttribute("Info", "f");
    // Asking for one absent attribute is an error, unlike listing the attributes of a file that
    // has none.
    EXPECT_KX_ERROR(store->extendedAttribute("Info", "f"), invalidExtendedAttribute);
}

TEST_F(AttributeTests, OtherNamespacesStayHidden)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can set trusted attributes";
    // Set behind the store's back, because the store itself writes only under "user.".
    ASSERT_EQ(setxattr((base / "f").c_str(), "trusted.mark", "1", 1, 0), 0);
    store->setExtendedAttribute("Info", bytes("i"), "f");
    EXPECT_EQ(store->extendedAttributeList("f"), std::vector<std::string> { "Info" });
}

TEST_F(AttributeTests, AnEmptyValueCountsAsMissing)
{
    // An empty value is listed by name but cannot be read. An empty key therefore leaves the file
    // counted as plain, and its content is read without a provider.
    store->setExtendedAttribute(KXFileManager::ExtendedAttribute { KXFileManager::ExtendedAttribute::encryptionKey }, Data {}, "f");
    EXPECT_EQ(store->extendedAttributeList("f"), std::vector<std::string> { "EncryptionKey" });
    EXPECT_KX_ERROR(store->extendedAttribute("EncryptionKey", "f"), invalidExtendedAttribute);
    EXPECT_FALSE(store->isEncrypted("f"));
    EXPECT_FALSE(store->encryptionKey("f"));
    // Fetching all attributes fails as a whole when one of the listed values cannot be read.
    EXPECT_KX_ERROR(store->extendedAttributes("f"), invalidExtendedAttribute);
    EXPECT_EQ(store->read("f"), bytes("content"));
}

TEST_F(AttributeTests, TextValuesMustBeUtf8)
{
    // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it. As raw bytes the value is
    // stored unchecked and fails only when read as text; as a string it is refused when set.
    store->setExtendedAttribute("bad", Data { 0xC3, 0x28 }, "f");
    EXPECT_KX_ERROR(store->extendedAttributeString("bad", "f"), utf8EncodingError);
    EXPECT_KX_ERROR(store->setExtendedAttribute("text", std::string("\xC3\x28"), "f"), utf8EncodingError);
}

TEST_F(AttributeTests, LastAccessDateIsKeptToTheSecond)
{
    const Date when = QDJSON::decodeDate(nlohmann::json(731340429.75)); // 2024-03-05T14:07:09.75Z
    store->setLastAccessDate(when, "f");
    // The fraction is cut off, not rounded: 9.75 seconds becomes 09, where rounding would give 10.
    EXPECT_EQ(store->extendedAttributeString("LastAccessDate", "f"), "2024-03-05T14:07:09Z");
    EXPECT_EQ(store->lastAccessDate("f"), std::chrono::floor<std::chrono::seconds>(when));

    // Cut to the second like the stored date. A stamp made at 9.75 seconds is kept as 9 and would
    // otherwise seem to lie before its own start.
    const Date before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // No date means the current time.
    store->setLastAccessDate(std::nullopt, "f");
    const auto now = store->lastAccessDate("f");
    ASSERT_TRUE(now);
    EXPECT_GE(*now, before);
    EXPECT_LE(*now, std::chrono::system_clock::now());

    // Each text breaks the accepted form in one way: a fraction, no zone, a space for the T, a day
    // that does not exist, and an offset instead of Z. Such a value reads as no date and does not
    // throw.
    for (const char* text : { "2024-03-05T14:07:09.500Z", "2024-03-05T14:07:09", "2024-03-05 14:07:09Z", "2024-02-30T14:07:09Z", "2024-03-05T14:07:09+01:00" }) {
        store->setExtendedAttribute("LastAccessDate", std::string(text), "f");
        EXPECT_FALSE(store->lastAccessDate("f")) << text;
    }
    EXPECT_FALSE(store->lastAccessDate("missing"));
}

TEST_F(AttributeTests, ReadsAndWritesStampTheFile)
{
    EXPECT_FALSE(store->lastAccessDate("f"));
    store->read("f");
    EXPECT_TRUE(store->lastAccessDate("f"));
}

TEST_F(AttributeTests, OversizedValuesAreRefusedAsWriteErrors)
{
    // Linux limits an attribute value to 65536 bytes, so this one is refused whatever the file
    // system.
    const Data huge(70000, 'x');
    try {
        store->setExtendedAttribute("Info", huge, "f");
        // Reached only if nothing was thrown. The try block stands in for EXPECT_KX_ERROR because
        // the message is checked as well.
        ADD_FAILURE() << "a 70000-byte attribute was accepted";
    } catch (const KXFileManagerError& error) {
        EXPECT_EQ(error.kind(), KXFileManagerError::writeExtendedAttributeError);
        EXPECT_NE(std::string(error.what()).find("no room"), std::string::npos) << error.what();
    }
    EXPECT_KX_ERROR(store->setExtendedAttribute("Info", bytes("x"), "missing"), writeExtendedAttributeError);
}

TEST_F(AttributeTests, AFileSystemWithoutUserAttributesIsNamed)
{
    if (!std::filesystem::exists("/proc/self/comm"))
        GTEST_SKIP() << "no /proc";
    KXFileManager proc(std::filesystem::path("/proc/self"), false);
    try {
        proc.setExtendedAttribute("Info", bytes("x"), "comm");
        ADD_FAILURE() << "/proc accepted a user attribute";
    } catch (const KXFileManagerError& error) {
        EXPECT_EQ(error.kind(), KXFileManagerError::writeExtendedAttributeError);
        // The same kind of error as for an oversized value, so only the message tells the two
        // causes apart.
        EXPECT_NE(std::string(error.what()).find("does not support user extended attributes"), std::string::npos) << error.what();
    }
}

TEST(ExtendedAttributeNames, OnlyTheExactNamesAreCases)
{
    using Name = KXFileManager::ExtendedAttribute;
    // Names match by exact case. The enumerators begin with a small letter and the stored names
    // with a capital, so the enumerator's own spelling is rejected.
    EXPECT_EQ(Name::fromRawValue("EncryptionKey"), Name { Name::encryptionKey });
    EXPECT_EQ(Name::fromRawValue("LastAccessDate"), Name { Name::lastAccessDate });
    EXPECT_FALSE(Name::fromRawValue("encryptionKey"));
    EXPECT_FALSE(Name::fromRawValue("lastaccessdate"));
    EXPECT_EQ(Name { Name::lastAccessDate }.rawValue(), "LastAccessDate");
}

using FileAttributeTests = StoreFixture;

TEST_F(FileAttributeTests, AttributesOfAStoredFile)
{
    store->write("a/f", bytes("12345"));
    const KXFileManager::FileAttributes attributes = store->attributes("a/f");
    EXPECT_EQ(attributes.size, 5u);
    EXPECT_EQ(attributes.type, KXFileType::regular);
    EXPECT_EQ(attributes.referenceCount, 1u);
    EXPECT_EQ(attributes.ownerAccountID, geteuid());
    EXPECT_LE(std::chrono::system_clock::now() - attributes.modificationDate, std::chrono::minutes(1));
    EXPECT_EQ(store->attributes("a").type, KXFileType::directory);
    // The static function takes a full path, while the store's method takes one relative to its
    // base.
    EXPECT_EQ(KXFileManager::attributesAtPath((base / "a/f").string()).size, 5u);
    // A missing file gives the standard library's exception here, not a KXFileManagerError.
    EXPECT_THROW(store->attributes("missing"), std::filesystem::filesystem_error);
    EXPECT_THROW(KXFileManager::attributesAtPath((base / "missing").string()), std::filesystem::filesystem_error);
}

TEST(FileAttributesDictionary, MissingOrMistypedEntriesGiveDefaults)
{
    const KXFileAttributes empty { KXFileAttributeDictionary {} };
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.systemFileNumber, 0u);
    EXPECT_EQ(empty.type, "");
    EXPECT_EQ(empty.ownerAccountName, "");
    EXPECT_FALSE(empty.extensionHidden);
    EXPECT_EQ(empty.modificationDate, Date {});
    EXPECT_EQ(empty.creationDate, Date {});

    // Wrong entries fall back to defaults one by one without spoiling the others. The size -1
    // becomes 0 instead of wrapping to a huge number, and "0644" is not parsed. The reference
    // count 2 is accepted although it is held as a signed number.
    const KXFileAttributes mixed { KXFileAttributeDictionary {
        { KXFileAttributeKey::systemFileNumber, std::uint64_t(1) << 33 },
        { KXFileAttributeKey::size, std::int64_t(-1) },
        { KXFileAttributeKey::posixPermissions, std::string("0644") },
        { KXFileAttributeKey::referenceCount, std::int64_t(2) },
        { KXFileAttributeKey::extensionHidden, true },
        { KXFileAttributeKey::type, std::uint64_t(1) },
    } };
    EXPECT_EQ(mixed.systemFileNumber, 0u);
    EXPECT_EQ(mixed.size, 0u);
    EXPECT_EQ(mixed.posixPermissions, 0u);
    EXPECT_EQ(mixed.referenceCount, 2u);
    EXPECT_TRUE(mixed.extensionHidden);
    EXPECT_EQ(mixed.type, "");
}

} // namespace
