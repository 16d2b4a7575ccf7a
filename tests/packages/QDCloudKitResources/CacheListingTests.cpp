// The cache's listing, kept in memory after its first walk, against a fresh walk of the folder
// after each change: the store's own writes and removals, downloads, a second store on the same
// folder, links, and files that others remove or place.
#include "StoreFixture.h"

#include <algorithm>
#include <functional>

namespace {

using Paths = std::vector<std::string>;

// Compares the listing that the store keeps with what is on disk. Content and order are checked
// apart: both lists are sorted before they are compared, because the store's own order need not be
// alphabetical, and a second check asks that folders precede their contents.
class CacheListingTest : public ::testing::Test, protected StoreTest::StoreFixture {
protected:
    void SetUp() override
    {
        makeStore();
        store->allFilePaths(); // the walk is made here, so every later answer comes from memory
    }

    std::filesystem::path cacheFolder() const { return root / "Documents" / store->containerTypeHash(); }

    // What a walk of the folder finds now, in order.
    Paths onDisk() const
    {
        // The file manager is made anew for each call, so it cannot carry an earlier listing over.
        Paths paths = KXFileManager(cacheFolder(), false).enumerate("");
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    static Paths sorted(Paths paths)
    {
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    // Every folder comes before what it holds.
    static bool foldersFirst(const Paths& paths)
    {
        // Each slash ends the name of a parent folder, which must be listed at a smaller index:
        // Levels/a/x.png needs both Levels and Levels/a before it. A path whose parent is not
        // listed at all fails too.
        for (std::size_t i = 0; i < paths.size(); ++i) {
            for (std::size_t slash = paths[i].find('/'); slash != std::string::npos; slash = paths[i].find('/', slash + 1)) {
                const auto folder = std::find(paths.begin(), paths.end(), paths[i].substr(0, slash));
                if (folder == paths.end() || folder - paths.begin() > static_cast<std::ptrdiff_t>(i))
                    return false;
            }
        }
        return true;
    }

    // step names the change just made, since one test calls this many times.
    void expectExact(const std::string& step)
    {
        const Paths listed = store->allFilePaths();
        EXPECT_EQ(sorted(listed), onDisk()) << step;
        EXPECT_TRUE(foldersFirst(listed)) << step;
    }
};

} // namespace

TEST_F(CacheListingTest, OwnWritesAndRemovalsKeepItExact)
{
    const Data bytes = { 'p', 'n', 'g' };
    // The steps run in this order on one folder, and each starts from what the earlier ones left,
    // so moving one changes what others test. Those that fail or are refused must leave disk and
    // listing as they were, and must not throw. Levels/a-b.png matters because '-' sorts before
    // '/': it stands between Levels/a and Levels/a/A--One, where removing a run of neighbouring
    // names would take it along.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        { "a first file makes its folders", [&] { store->addAsset(bytes, "Levels/a/A--One/tile-assets/pattern.png"); } },
        { "a sibling", [&] { store->addAsset(bytes, "Levels/a/A--One/thumbnail-assets/thumbnail.png"); } },
        { "a rewrite", [&] { store->addAsset(Data { 'x' }, "Levels/a/A--One/tile-assets/pattern.png"); } },
        { "a name with empty and dot components", [&] { store->addAsset(bytes, "Levels//b/./B--Two/tile-assets/pattern.png"); } },
        { "a file at the top", [&] { store->addAsset(bytes, ".hidden"); } },
        { "a write onto a folder fails", [&] { store->addAsset(bytes, "Levels/b"); } },
        { "a write below a file fails", [&] { store->addAsset(bytes, ".hidden/inside.png"); } },
        { "a name leading out is refused", [&] { store->addAsset(bytes, "../outside.png"); } },
        { "removing a file leaves its folders", [&] { store->clearCacheAsset("Levels/a/A--One/tile-assets/pattern.png"); } },
        { "removing a missing file", [&] { store->clearCacheAsset("Levels/a/none.png"); } },
        { "removing a folder takes what it holds", [&] { store->clearCacheAsset("Levels/b/"); } },
        { "a name that sorts between a folder and its files", [&] { store->addAsset(bytes, "Levels/a-b.png"); } },
        { "removing a folder spares its look-alike neighbour", [&] { store->clearCacheAsset("Levels/a"); } },
        { "writing again after removals", [&] { store->addAsset(bytes, "Levels/a/A--One/tile-assets/pattern.png"); } },
        { "removing everything", [&] { store->clearCacheAsset(""); } },
        { "writing into a cache folder that is gone", [&] { store->addAsset(bytes, "Levels/c/C--Three/tile-assets/pattern.png"); } },
    };
    for (const auto& [step, change] : steps) {
        change();
        // Checked after every step, so that a later change cannot hide an earlier difference.
        expectExact(step);
    }
    // Only the last write is left after everything was removed. The unsorted comparison is allowed
    // here because in a single chain of folders parents-first leaves just one order.
    EXPECT_EQ(store->allFilePaths(),
        (Paths { "Levels", "Levels/c", "Levels/c/C--Three", "Levels/c/C--Three/tile-assets",
            "Levels/c/C--Three/tile-assets/pattern.png" }));
}

TEST_F(CacheListingTest, DownloadsAndASecondStoreOnTheFolderKeepItExact)
{
    seed({ { "Levels/k/K--Reef/tile-assets/pattern.png", "P" }, { "Levels/k/K--Reef/thumbnail-assets/thumbnail.png", "T" } });
    auto task = pool->spawn([this] { store->requestAssets("Levels/k/K--Reef"); });
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    task.get();
    expectExact("after a folder download");
    const Paths downloaded = store->allFilePaths();
    // Makes sure that the download arrived; two lists without it would have matched as well.
    EXPECT_NE(std::find(downloaded.begin(), downloaded.end(), "Levels/k/K--Reef/tile-assets/pattern.png"), downloaded.end());

    // Another store of the same container and type works on the same folder.
    QDCloudKitResources::Environment environment;
    // The second store shares the cloud, clock, queue and pool of the first, so the two differ
    // only in being separate objects.
    environment.database = storage;
    environment.clock = clock;
    environment.mainQueue = &mainQueue;
    environment.pool = pool;
    const auto other = QDCloudKitResources::make("iCloud.com.example.game", "Assets", environment);
    other->addAsset(Data { 'o' }, "Levels/k/K--Reef/extra.png");
    expectExact("after the other store's write");
    store->clearCacheAsset("Levels/k");
    // The other store sees the removal without a probe of its own. Levels stays, because a removal
    // takes the named folder and its contents but not the parent.
    EXPECT_EQ(other->allFilePaths(), (Paths { "Levels" }));
}

TEST_F(CacheListingTest, WritesThroughALinkAreSeenWhereTheyLand)
{
    std::filesystem::create_directories(cacheFolder() / "Levels/real");
    // The target is relative to the link's own folder, so alias leads to Levels/real.
    std::filesystem::create_directory_symlink("real", cacheFolder() / "Levels/alias");
    // Folder and link were made behind the store's back, after its first walk; this probe is what
    // brings them into the listing.
    EXPECT_TRUE(store->isAssetAvailable("Levels/alias"));
    ASSERT_EQ(store->allFilePaths(), (Paths { "Levels", "Levels/alias", "Levels/real" }));

    store->addAsset(Data { 'l' }, "Levels/alias/through.png");
    expectExact("a write through the link");
    // The bytes land in the real folder, so an entry kept only under the name that was asked for
    // would differ from the disk.
    EXPECT_TRUE(std::filesystem::exists(cacheFolder() / "Levels/real/through.png"));
    store->clearCacheAsset("Levels/alias/through.png");
    expectExact("a removal through the link");
    store->clearCacheAsset("Levels/alias");
    expectExact("removing the link itself");
    // Removing the link must not follow it and take the folder it points to.
    EXPECT_TRUE(std::filesystem::exists(cacheFolder() / "Levels/real"));
}

TEST_F(CacheListingTest, ItemsRemovedOrPlacedByOthersAreSeenWhenTheStoreLooksAtThem)
{
    const Data bytes = { 'p' };
    store->addAsset(bytes, "Levels/a/A--One/tile-assets/pattern.png");
    store->addAsset(bytes, "Levels/b/B--Two/tile-assets/pattern.png");
    store->addAsset(bytes, "Levels/b/B--Two/thumbnail-assets/thumbnail.png");

    // Until the store looks, the listing keeps what it wrote.
    std::filesystem::remove(cacheFolder() / "Levels/a/A--One/tile-assets/pattern.png");
    // Levels, four entries below it for a and six for b make 11. The removed file is still
    // counted, because no call has looked at it yet.
    EXPECT_EQ(store->allFilePaths().size(), 11u);
    EXPECT_FALSE(store->isAssetAvailable("Levels/a/A--One/tile-assets/pattern.png"));
    expectExact("a file removed by others, then probed");

    std::filesystem::remove_all(cacheFolder() / "Levels/b");
    // Probing the missing folder has to drop all six of its entries, not just the folder's own.
    EXPECT_FALSE(store->isAssetAvailable("Levels/b"));
    expectExact("a folder removed by others, then probed");

    std::filesystem::create_directories(cacheFolder() / "Levels/c/C--Three/tile-assets");
    std::ofstream(cacheFolder() / "Levels/c/C--Three/tile-assets/pattern.png") << "placed";
    // Backslashes count as separators. One probe of the file must also list the three folders
    // above it that the store has not seen.
    EXPECT_TRUE(store->isAssetAvailable("Levels\\c\\C--Three\\tile-assets\\pattern.png"));
    expectExact("a file placed by others, then probed");

    // A removal the store is asked for of an item others already removed.
    std::filesystem::remove(cacheFolder() / "Levels/c/C--Three/tile-assets/pattern.png");
    // The listing still holds the file at this point. Finding nothing to delete on disk must not
    // keep the entry alive.
    store->clearCacheAsset("Levels/c/C--Three/tile-assets/pattern.png");
    expectExact("a removal of what others removed");
}
