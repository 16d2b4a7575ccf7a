// Damage of the kind a power cut leaves in the cache: files cut short, emptied or rewritten, info
// files emptied, temporary files of interrupted writes. None of it is served; all of it is fetched again.
#include "KXReplaceFile.h"
#include "StoreFixture.h"

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const std::string assetPath = "Levels/9/tile-assets/pattern.png";
// 4003 bytes with a distinct end, so a file cut short differs in both length and content.
const std::string content = std::string(4000, 'p') + "end";

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class CacheDamageTest : public ::testing::Test, protected StoreTest::StoreFixture {
protected:
    void SetUp() override { makeStore(); }

    // The asset as a caller asks for it, with the store's timer driven until it is there.
    std::optional<Data> download(const std::string& path)
    {
        // asset waits for the download, so it runs in the pool while this thread drives the timer.
        // Called directly, it would block the thread that has to move the clock.
        auto task = pool->spawn([this, path] { return store->asset(path); });
        EXPECT_TRUE(pumpUntil([&] { return task.isReady(); }));
        return task.get();
    }

    std::string cached(const std::string& path) const { return readFile(cacheFile(path)); }

    // A later run: the caches and the store of this one are gone.
    void restart()
    {
        // Work in the pool may still own the store after the reset. The weak pointer shows when
        // the last owner is gone; making the next store earlier would let two runs overlap on one
        // cache.
        const std::weak_ptr<QDCloudKitResources> running = store;
        store.reset();
        for (int i = 0; i < 60000 && !running.expired(); ++i) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(running.expired());
        makeStore();
    }

    std::filesystem::path infoFolder() const { return *store->assetInfoProvider().fileManager().baseURL(); }
};

} // namespace

TEST_F(CacheDamageTest, AFileThatNoLongerMatchesItsInfoIsFetchedAgain)
{
    struct Case {
        const char* name;
        std::string damaged;
        bool afterRestart;
    };
    // The first two damages change the length, to 0 and 2001 of 4003 bytes, and the running store
    // has to notice them. The third zeroes the first 2001 bytes and keeps the length, so size
    // alone cannot tell; it is judged by a new store after a restart.
    const std::vector<Case> cases {
        { "emptied", "", false },
        { "cut to half", content.substr(0, content.size() / 2), false },
        { "half written over, same size", std::string(content.size() / 2, '\0') + content.substr(content.size() / 2), true },
    };
    seed({ { assetPath, content } });
    // Puts the file and its info into the cache. Each round below ends with the whole file in
    // place again, so the next damage starts from a good state.
    ASSERT_EQ(download(assetPath), Data(content.begin(), content.end()));
    for (const auto& c : cases) {
        writeFile(cacheFile(assetPath), c.damaged);
        if (c.afterRestart) {
            restart();
        }
        EXPECT_FALSE(store->isAssetAvailable(assetPath)) << c.name;
        // Taken before the download, so that a higher count afterwards proves a fetch and not a
        // read of the damaged file.
        const int fetches = storage->calls().fetchRecords;
        EXPECT_EQ(download(assetPath), Data(content.begin(), content.end())) << c.name;
        EXPECT_GT(storage->calls().fetchRecords, fetches) << c.name << ": the file came from the cloud again";
        EXPECT_EQ(cached(assetPath), content) << c.name;
        EXPECT_TRUE(store->isAssetAvailable(assetPath)) << c.name;
    }
}

TEST_F(CacheDamageTest, ADamagedFileOfAFolderMakesTheFolderDownloadAgain)
{
    seed({ { "Levels/4/a", "first file" }, { "Levels/4/b", "second file" } });
    auto first = pool->spawn([this] { store->requestAssets("Levels/4"); });
    ASSERT_TRUE(pumpUntil([&] { return first.isReady(); }));
    ASSERT_TRUE(store->isFolderAvailable("Levels/4"));

    // Leaves 3 of 11 bytes. One short file is enough to make the whole folder count as missing.
    std::filesystem::resize_file(cacheFile("Levels/4/b"), 3);
    EXPECT_FALSE(store->isFolderAvailable("Levels/4"));
    auto again = pool->spawn([this] { store->requestAssets("Levels/4"); });
    ASSERT_TRUE(pumpUntil([&] { return again.isReady(); }));
    EXPECT_EQ(cached("Levels/4/b"), "second file");
}

TEST_F(CacheDamageTest, AnEmptyOrUnreadableInfoFileIsAMissingOne)
{
    seed({ { "Levels/5/a", "aaa" }, { "Levels/5/b", "bbb" } });
    // This listing also writes one info file for each asset; the test then damages one of them.
    ASSERT_EQ(store->assetInfoProvider().infos("Levels/5", "Assets").size(), 2u);
    const auto infoFile = infoFolder() / "Assets" / "info" / "Levels/5/b";
    ASSERT_TRUE(std::filesystem::exists(infoFile));
    // An empty file and JSON that breaks off inside a string must both count as absent, without an
    // error for the caller.
    for (const std::string& damaged : { std::string(), std::string("{\"path\":\"Lev") }) {
        writeFile(infoFile, damaged);
        const int queries = storage->calls().query;
        const auto infos = store->assetInfoProvider().infos("Levels/5", "Assets");
        EXPECT_EQ(infos.size(), 2u) << "the asset is not hidden by its info file";
        EXPECT_GT(storage->calls().query, queries) << "the folder was listed again, fresh as its list was";
    }
    writeFile(infoFile, "");
    // The lookup of a single asset recovers from an emptied info file as well, with the right size
    // of 3 bytes.
    EXPECT_EQ(store->assetInfoProvider().info("Levels/5/b", "Assets")->bytes, 3u);
}

TEST_F(CacheDamageTest, TemporaryFilesOfInterruptedWritesGoAtTheNextStart)
{
    seed({ { assetPath, content } });
    ASSERT_TRUE(download(assetPath));
    const auto cacheFolder = cacheFile(assetPath).parent_path();
    // Temporary names are a dot, the target's name, .kxtmp- and 16 hex digits. The lookalike has
    // the prefix but no hex digits after it, so it has to survive.
    const auto abandonedFile = cacheFolder / ".pattern.png.kxtmp-0123456789abcdef";
    const auto abandonedInfo = infoFolder() / "Assets" / ".paths.kxtmp-fedcba9876543210";
    const auto stillWritten = cacheFolder / ".other.png.kxtmp-00000000000000aa";
    const auto lookalike = cacheFolder / ".pattern.png.kxtmp-notatemporary";
    for (const auto& file : { abandonedFile, abandonedInfo, stillWritten, lookalike }) {
        writeFile(file, "partial");
    }
    // A writer of this run still holds its temporary file.
    const int writer = ::open(stillWritten.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // A flock lock belongs to the open file and not to the process, so one process can play both
    // the writer and the next start.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    // The checks follow at once, so the leftovers must be gone by the time the new store has been
    // made.
    restart();
    EXPECT_FALSE(std::filesystem::exists(abandonedFile));
    EXPECT_FALSE(std::filesystem::exists(abandonedInfo));
    EXPECT_TRUE(std::filesystem::exists(stillWritten)) << "a write under way is left alone";
    EXPECT_TRUE(std::filesystem::exists(lookalike)) << "only the writer's own names are taken";
    EXPECT_EQ(cached(assetPath), content);
    ::close(writer);
}
