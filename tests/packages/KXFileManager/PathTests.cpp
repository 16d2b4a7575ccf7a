/*
 * Checks how names and folders given to a store become paths, and which are refused. Accepted
 * names are compared with the exact path below the base. Refused ones go through fullUrl() and
 * then through calls that read, write or delete, since each of these must apply the same rule. The
 * last cases cover where the base comes from: none at all, or a well-known folder whose root is
 * set for the test.
 */
#include "StoreFixture.h"

namespace {

using PathTests = StoreFixture;

TEST_F(PathTests, NamesResolveBelowTheBase)
{
    // Two dots lead upwards just when they are a whole path component, so "..." and "..hidden" are
    // ordinary names. A "./" and doubled slashes drop out of the result.
    const struct {
        std::string file;
        std::optional<std::string> directory;
        std::filesystem::path expected;
    } cases[] = {
        { "", std::nullopt, "" },
        { "", "", "" },
        { "a.txt", std::nullopt, "a.txt" },
        { "a/b/c.json", std::nullopt, "a/b/c.json" },
        { "c.json", "a/b", "a/b/c.json" },
        { "./x", "a//", "a/x" },
        { "...", std::nullopt, "..." },
        { "..hidden", std::nullopt, "..hidden" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Appending an empty path would add a trailing slash, and std::filesystem::path treats
        // "base/" and "base" as different, so the empty case compares with the base itself.
        EXPECT_EQ(store->fullUrl(c.file, c.directory), c.expected.empty() ? base : base / c.expected);
    }
}

TEST_F(PathTests, NamesLeadingOutAreRefused)
{
    std::filesystem::create_directories(root / "outside");
    std::filesystem::create_directory_symlink(root / "outside", base / "escape");
    // This link stays inside the base and must keep working. Its target is made on the next line,
    // before the store sees it.
    std::filesystem::create_directory_symlink(base / "inner", base / "alias");
    std::filesystem::create_directories(base / "inner");

    // "a/.." is refused although it would end at the base itself. The string with a zero byte
    // needs its explicit length, as it would otherwise stop at "a" and be a valid name.
    const std::string refusedFiles[] = {
        "..",
        "../x",
        "a/../../x",
        "a/..",
        "/abs",
        "/",
        std::string("a\0b", 3),
        "escape/x",
        "escape",
    };
    for (const std::string& file : refusedFiles) {
        SCOPED_TRACE(file);
        EXPECT_KX_ERROR(store->fullUrl(file), invalidURL);
        EXPECT_KX_ERROR(store->write(file, bytes("x")), invalidURL);
        EXPECT_KX_ERROR(store->append(file, bytes("x")), invalidURL);
        EXPECT_KX_ERROR(store->read(file), invalidURL);
        EXPECT_KX_ERROR(store->deleteFile(file), invalidURL);
        EXPECT_KX_ERROR(store->setExtendedAttribute("n", bytes("v"), file), invalidURL);
        EXPECT_FALSE(store->fileExists(file));
    }
    const std::string refusedDirectories[] = { "..", "a/../..", "/etc", "escape", std::string("\0", 1) };
    for (const std::string& directory : refusedDirectories) {
        SCOPED_TRACE(directory);
        EXPECT_KX_ERROR(store->fullUrl("x", directory), invalidURL);
        EXPECT_KX_ERROR(store->create(directory), invalidURL);
        EXPECT_KX_ERROR(store->contents(directory), invalidURL);
        EXPECT_KX_ERROR(store->enumerate(directory), invalidURL);
        // The folder question answers false for a bad directory, where the calls above throw.
        EXPECT_FALSE(store->isDirectory("", directory));
    }
    // Shows that the writes and appends through "escape" were refused before anything was created.
    EXPECT_TRUE(std::filesystem::is_empty(root / "outside"));
    // The link is checked but not resolved in the result, which keeps the name the caller gave.
    EXPECT_EQ(store->fullUrl("x", "alias"), base / "alias/x");
}

TEST_F(PathTests, AStoreWithoutABaseFailsWithInvalidURL)
{
    // With no base there is nothing to resolve against, so calls that need a path throw
    // invalidURL, while the questions at the end answer false, empty or no date.
    KXFileManager none(std::nullopt, false);
    EXPECT_KX_ERROR(none.fullUrl("a"), invalidURL);
    EXPECT_KX_ERROR(none.create("a"), invalidURL);
    EXPECT_KX_ERROR(none.contents(""), invalidURL);
    EXPECT_KX_ERROR(none.enumerate(""), invalidURL);
    EXPECT_KX_ERROR(none.write("a", bytes("x")), invalidURL);
    EXPECT_KX_ERROR(none.append("a", bytes("x")), invalidURL);
    EXPECT_KX_ERROR(none.read("a"), invalidURL);
    EXPECT_KX_ERROR(none.readString("a"), invalidURL);
    EXPECT_KX_ERROR(none.deleteFile("a"), invalidURL);
    EXPECT_KX_ERROR(none.excludeFromBackup("a"), invalidURL);
    EXPECT_KX_ERROR(none.setExtendedAttribute("n", bytes("v"), "a"), invalidURL);
    EXPECT_KX_ERROR(none.extendedAttribute("n", "a"), invalidURL);
    EXPECT_KX_ERROR(none.removeExtendedAttribute("n", "a"), invalidURL);
    EXPECT_KX_ERROR(none.attributes("a"), invalidURL);
    EXPECT_FALSE(none.fileExists("a"));
    EXPECT_FALSE(none.isDirectory("a", ""));
    EXPECT_TRUE(none.tags("a").empty());
    EXPECT_FALSE(none.lastAccessDate("a"));
    EXPECT_FALSE(none.isEncrypted("a"));
}

TEST_F(PathTests, WellKnownFoldersFollowTheConfiguredRoot)
{
    KXSearchPath::setRoot(KXSearchPathDirectory::documents, root / "Documents");
    // An empty name gives the root itself, with no trailing slash.
    EXPECT_EQ(KXFileManager(KXSearchPathDirectory::documents, "", false).baseURL(), root / "Documents");
    EXPECT_EQ(KXFileManager(KXSearchPathDirectory::documents, "LevelsJson", true).baseURL(), root / "Documents/LevelsJson");
    // The root is set on KXSearchPath and not on a store, so it is cleared here to keep later
    // tests from seeing it.
    KXSearchPath::setRoot(KXSearchPathDirectory::documents, std::nullopt);
    // An empty string or one that climbs with ".." must leave the store without a base, not with
    // one somewhere else.
    EXPECT_FALSE(KXFileManager("", "x", false).baseURL());
    EXPECT_FALSE(KXFileManager("../group", "x", false).baseURL());
}

} // namespace
