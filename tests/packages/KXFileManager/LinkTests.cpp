// Links inside the store: those that lead out stay refused wherever they sit on a name, and
// a link swapped in after the store has used a folder is refused from then on.
#include "StoreFixture.h"

#include <algorithm>
#include <fstream>

namespace {

using LinkTests = StoreFixture;

// Runs one name through the calls that take a file. Those that return data or change something
// must throw invalidURL, while the two yes-or-no questions must answer false without throwing. The
// trace adds the name to a failure, as the callers pass several.
void expectRefusedEverywhere(KXFileManager& store, const std::string& file)
{
    SCOPED_TRACE(file);
    EXPECT_KX_ERROR(store.fullUrl(file), invalidURL);
    EXPECT_KX_ERROR(store.read(file), invalidURL);
    EXPECT_KX_ERROR(store.readString(file), invalidURL);
    EXPECT_KX_ERROR(store.write(file, Data { 'x' }), invalidURL);
    EXPECT_KX_ERROR(store.append(file, Data { 'x' }), invalidURL);
    EXPECT_KX_ERROR(store.deleteFile(file), invalidURL);
    EXPECT_KX_ERROR(store.attributes(file), invalidURL);
    EXPECT_KX_ERROR(store.extendedAttribute("Info", file), invalidURL);
    EXPECT_KX_ERROR(store.setExtendedAttribute("Info", Data { 'x' }, file), invalidURL);
    EXPECT_KX_ERROR(store.removeExtendedAttribute("Info", file), invalidURL);
    EXPECT_FALSE(store.fileExists(file));
    EXPECT_FALSE(store.isDirectory(file, ""));
}

TEST_F(LinkTests, LinksDeepInsideTheStoreThatLeadOutAreRefused)
{
    std::filesystem::create_directories(root / "outside/inner");
    std::ofstream(root / "outside/secret.txt") << "secret";
    std::ofstream(root / "outside/inner/deep.txt") << "deep";
    std::filesystem::create_directories(base / "a/b");
    std::filesystem::create_directory_symlink(root / "outside", base / "a/b/escape");
    std::filesystem::create_symlink(root / "outside/secret.txt", base / "a/secret");
    // A relative target is resolved from the folder that holds the link: from a/b, the three steps
    // up pass a and base and reach root, so this also leads to root/outside.
    std::filesystem::create_directory_symlink("../../../outside", base / "a/b/relative");

    // The names put the link last, in the middle and above a file that does not exist. The missing
    // one matters because a write could create it outside.
    for (const std::string file : { "a/b/escape", "a/b/escape/secret.txt", "a/b/escape/inner/deep.txt", "a/b/escape/missing",
             "a/secret", "a/b/relative/secret.txt" }) {
        expectRefusedEverywhere(*store, file);
    }
    // The same links given through the directory argument, which must be checked like the file
    // name.
    EXPECT_KX_ERROR(store->fullUrl("secret.txt", "a/b/escape"), invalidURL);
    EXPECT_KX_ERROR(store->contents("a/b/escape"), invalidURL);
    EXPECT_KX_ERROR(store->enumerate("a/b/escape/inner"), invalidURL);
    EXPECT_KX_ERROR(store->create("a/b/escape/new"), invalidURL);
    EXPECT_FALSE(store->isDirectory("inner", "a/b/escape"));

    // The walk lists a link but never follows it.
    std::vector<std::string> walk = store->enumerate("");
    std::sort(walk.begin(), walk.end());
    // Both folder links are listed, but nothing below them, such as a/b/escape/inner, appears.
    EXPECT_EQ(walk, (std::vector<std::string> { "a", "a/b", "a/b/escape", "a/b/relative", "a/secret" }));

    // The refused calls included writes, appends and deletes, so the outside file must still exist
    // with its old text, and neither "missing" nor "new" may have been made.
    std::ifstream secret(root / "outside/secret.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");
    EXPECT_FALSE(std::filesystem::exists(root / "outside/missing"));
    EXPECT_FALSE(std::filesystem::exists(root / "outside/new"));
}

TEST_F(LinkTests, ADanglingLinkThatPointsOutIsReplacedInsideNotFollowed)
{
    std::filesystem::create_directories(root / "outside");
    // The folder exists but "planted" does not, so an ordinary open for writing would follow the
    // link and create the file outside.
    std::filesystem::create_symlink(root / "outside/planted", base / "dangling");
    EXPECT_FALSE(store->fileExists("dangling"));
    store->write("dangling", bytes("kept inside"));
    EXPECT_FALSE(std::filesystem::exists(root / "outside/planted"));
    // The write replaced the link itself with a plain file. This differs from a link to an
    // existing file inside the base, which is kept and written through.
    EXPECT_FALSE(std::filesystem::is_symlink(base / "dangling"));
    EXPECT_EQ(onDisk("dangling"), "kept inside");
}

TEST_F(LinkTests, AFolderSwappedForALinkAfterUseIsRefused)
{
    // Uses the folder in several ways while it is still genuine. A store that remembered its
    // verdict on "cache" from here would miss the swap below.
    store->write("cache/x", bytes("mine"));
    ASSERT_TRUE(store->fileExists("cache/x"));
    ASSERT_TRUE(store->isDirectory("cache", ""));
    ASSERT_EQ(store->contents("cache"), std::vector<std::string> { "x" });

    std::filesystem::create_directories(root / "outside");
    std::ofstream(root / "outside/x") << "theirs";
    // Moving the real folder away frees its name for the link. The outside folder has its own "x",
    // so a followed link would find a file and the mistake would show as a wrong read or changed
    // text.
    std::filesystem::rename(base / "cache", root / "moved");
    std::filesystem::create_directory_symlink(root / "outside", base / "cache");

    expectRefusedEverywhere(*store, "cache/x");
    EXPECT_FALSE(store->isDirectory("cache", ""));
    EXPECT_KX_ERROR(store->contents("cache"), invalidURL);
    EXPECT_KX_ERROR(store->enumerate("cache"), invalidURL);
    // "y" exists on neither side, so this covers creating a new file through the swapped folder.
    EXPECT_KX_ERROR(store->write("cache/y", bytes("z")), invalidURL);
    std::ifstream theirs(root / "outside/x");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "theirs");
    EXPECT_FALSE(std::filesystem::exists(root / "outside/y"));
}

TEST_F(LinkTests, ABaseReachedThroughALinkFollowsTheLinkAsItIsNow)
{
    std::filesystem::create_directories(root / "first");
    std::filesystem::create_directories(root / "second");
    std::filesystem::create_directory_symlink(root / "first", root / "current");
    // The store is given the path of the link, not of the folder behind it, so links in the base
    // path itself are allowed.
    KXFileManager linked(root / "current", false);
    linked.write("f", bytes("one"));
    EXPECT_TRUE(linked.fileExists("f"));

    // remove() takes away the link and leaves the folder it points to, so first/f survives for the
    // check at the end.
    std::filesystem::remove(root / "current");
    std::filesystem::create_directory_symlink(root / "second", root / "current");
    // Looks in the second folder, which is still empty. A base resolved once at construction would
    // still find the file in the first.
    EXPECT_FALSE(linked.fileExists("f"));
    linked.write("f", bytes("two"));
    EXPECT_EQ(linked.readData("f"), bytes("two"));
    EXPECT_EQ(linked.contents(""), std::vector<std::string> { "f" });
    std::ifstream first(root / "first/f");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "one");
    std::ifstream second(root / "second/f");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "two");
}

} // namespace
