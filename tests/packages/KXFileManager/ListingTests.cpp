// Listings of folders too large for one read of directory entries, against the standard
// library's iterators on the same folders: the same names, in the same order.
#include "KXDirectoryListing.h"
#include "StoreFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace {

using ListingTests = StoreFixture;

// Long names, so that a folder's entries take several reads of the kernel's entry buffer.
std::string longName(int index)
{
    // Each name is at least 88 characters, so 1200 of them come to over 100 KB.
    return "entry-" + std::to_string(index) + "-" + std::string(80, 'n');
}

// Makes the files and, at every (files / subfolders)th index, a subfolder: 1200 and 4 give a step
// of 300 and so sub-0, sub-300, sub-600 and sub-900. The numbers should divide evenly, as 10 and 4
// would give a step of 2 and five folders. More subfolders than files would make the step zero.
void fill(const std::filesystem::path& folder, int files, int subfolders)
{
    std::filesystem::create_directories(folder);
    for (int index = 0; index < files; ++index) {
        std::ofstream(folder / longName(index));
        if (subfolders > 0 && index % (files / subfolders) == 0)
            std::filesystem::create_directory(folder / ("sub-" + std::to_string(index)));
    }
}

// The iterator reports a folder before its content and does not enter linked folders by default,
// which is the behaviour the store's walk is compared with.
std::vector<std::string> referenceWalk(const std::filesystem::path& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.push_back(entry.path().lexically_relative(folder).string());
    return paths;
}

TEST_F(ListingTests, LargeFoldersListAndWalkInThePlatformsOrder)
{
    fill(base / "big", 1200, 4);
    for (const auto& entry : std::filesystem::directory_iterator(base / "big")) {
        if (entry.is_directory())
            fill(entry.path(), 600, 0);
    }
    std::ofstream(base / "big/.hidden");
    // Made after the loop above, because is_directory() follows links and would have taken this
    // one for a subfolder to fill. It points back at its own parent, so a walk that followed it
    // would go round in circles.
    std::filesystem::create_directory_symlink(base / "big", base / "big/loop");

    std::vector<std::string> reference;
    for (const auto& entry : std::filesystem::directory_iterator(base / "big"))
        reference.push_back(entry.path().filename().string());
    // 1200 files, 4 subfolders, and the hidden file and the link.
    ASSERT_EQ(reference.size(), 1200u + 4u + 2u);
    EXPECT_EQ(store->contents("big"), reference);

    const std::vector<std::string> walk = store->enumerate("");
    // "big" itself, its 1206 entries and 600 files in each of the 4 subfolders; the link counts
    // once and adds nothing below it.
    ASSERT_EQ(walk.size(), 1u + 1206u + 4u * 600u);
    EXPECT_EQ(walk, referenceWalk(base));
    EXPECT_EQ(KXFileManager::enumerateURL(base / "big"), referenceWalk(base / "big"));

    // A link to a folder inside the store counts as a folder, as its target is one.
    std::vector<std::string> subfolders = store->subdirectories("big");
    std::sort(subfolders.begin(), subfolders.end());
    EXPECT_EQ(subfolders, (std::vector<std::string> { "loop", "sub-0", "sub-300", "sub-600", "sub-900" }));
}

TEST_F(ListingTests, AWalkSkipsFoldersItMayNotReadAndGoesOn)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    store->write("a/closed/inside", bytes("1"));
    store->write("a/open/inside", bytes("2"));
    ::chmod((base / "a/closed").c_str(), 0);
    // The mode is put back before anything is checked, so that the folder can be removed after the
    // test whatever the outcome.
    std::vector<std::string> walk = store->enumerate("a");
    ::chmod((base / "a/closed").c_str(), 0755);
    std::sort(walk.begin(), walk.end());
    // "closed" is listed because its name is read from "a"; what it holds cannot be read, and the
    // walk still reaches "open".
    EXPECT_EQ(walk, (std::vector<std::string> { "closed", "open", "open/inside" }));
}

TEST_F(ListingTests, ListingAFileOrAMissingFolderFails)
{
    store->write("file", bytes("x"));
    EXPECT_THROW(store->contents("file"), std::filesystem::filesystem_error);
    EXPECT_THROW(store->contents("missing/deeper"), std::filesystem::filesystem_error);
    // As with a missing folder, a walk of a plain file is empty where contents() throws.
    EXPECT_TRUE(store->enumerate("file").empty());
    EXPECT_TRUE(KXFileManager::enumerateURL(root / "nowhere").empty());
    EXPECT_EQ(store->contents(""), std::vector<std::string> { "file" });
}

TEST_F(ListingTests, WalkEntriesTellFoldersLinksAndFilesApart)
{
    fill(base / "tree", 300, 3);
    std::filesystem::create_directory_symlink(base / "tree", base / "tree/loop");
    // Links to a folder, to nothing and to a file must all be reported as links, whatever their
    // targets are.
    std::filesystem::create_symlink(base / "missing", base / "tree/broken");
    std::filesystem::create_symlink(base / "tree" / longName(1), base / "file-link");

    const auto entries = KXDirectoryListing::walkEntries(base);
    std::vector<std::string> paths;
    for (const auto& entry : entries) {
        paths.push_back(entry.path);
        // symlink_status() looks at the entry itself. status() would call the loop a folder and
        // the broken link missing.
        const auto status = std::filesystem::symlink_status(base / entry.path);
        const auto expected = std::filesystem::is_symlink(status) ? KXDirectoryListing::Kind::link
            : std::filesystem::is_directory(status)               ? KXDirectoryListing::Kind::folder
                                                                  : KXDirectoryListing::Kind::other;
        EXPECT_EQ(entry.kind, expected) << entry.path;
    }
    EXPECT_EQ(paths, KXDirectoryListing::walk(base));
    // The tree, its 300 files and 3 subfolders, the 2 links inside it and the file link beside it:
    // 307.
    EXPECT_EQ(paths.size(), 1u + 300u + 3u + 2u + 1u);
}

} // namespace
