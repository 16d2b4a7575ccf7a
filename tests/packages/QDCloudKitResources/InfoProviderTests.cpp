// The asset info provider's cache rules and folder queries, over the folder back end.
#include "QDCloudKitResourcesError.h"
#include "StoreFixture.h"

using namespace std::chrono_literals;

namespace {

class InfoProviderTest : public ::testing::Test, protected StoreTest::StoreFixture {
protected:
    void SetUp() override { makeStore(); }
    AssetInfoProvider& provider() { return store->assetInfoProvider(); }
};

} // namespace

TEST_F(InfoProviderTest, FreshInfoIsServedFromTheCacheAndStaleInfoFallsBack)
{
    seed({ { "Levels/a/pattern.png", "one" } });
    // The byte count tells which version was served: "one" has 3 bytes, "changed" has 7.
    EXPECT_EQ(provider().info("Levels/a/pattern.png", "Assets")->bytes, 3u);
    // Keeping the count lets the test prove that the second lookup made no fetch, not merely that
    // it gave the old answer.
    const int fetches = storage->calls().fetchRecords;

    seed({ { "Levels/a/pattern.png", "changed" } });
    EXPECT_EQ(provider().info("Levels/a/pattern.png/", "Assets")->bytes, 3u) << "a trailing / names the same file";
    EXPECT_EQ(storage->calls().fetchRecords, fetches);

    // One second past twelve hours makes the cached info stale, so the lookup fetches again and
    // sees the new size.
    clock->advance(12h + 1s);
    EXPECT_EQ(provider().info("Levels/a/pattern.png", "Assets")->bytes, 7u);

    // The info just fetched has to age again, or the lookup would be answered from the cache and
    // never meet the queued failure.
    clock->advance(12h + 1s);
    storage->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkUnavailable, "offline"));
    EXPECT_EQ(provider().info("Levels/a/pattern.png", "Assets")->bytes, 7u);
}

TEST_F(InfoProviderTest, UnknownPathIsNotAvailable)
{
    try {
        provider().info("Levels/none.png", "Assets");
        FAIL();
    } catch (const QDCloudKitResourcesError& error) {
        EXPECT_EQ(error, QDCloudKitResourcesError(QDCloudKitResourcesError::resourceNotAvailable, "Levels/none.png"));
    }
}

TEST_F(InfoProviderTest, FolderQueryGathersEveryPageAndOnlyWholeComponents)
{
    std::map<std::string, std::string> files;
    for (int i = 0; i < 7; ++i) {
        files["Levels/1/f" + std::to_string(i)] = "x";
    }
    files["Levels/10/other"] = "y";
    files["Levels/1"] = "the folder's own name";
    seed(files);
    storage->setPageSize(3);

    // Seven files and the record named Levels/1 itself make eight matches. At three to a page that
    // takes at least three pages, hence two or more continuations.
    const auto infos = store->fetchAssetInfos("Levels/1", "Assets");
    EXPECT_EQ(infos.size(), 8u);
    for (const auto& info : infos) {
        EXPECT_NE(info->path, "Levels/10/other");
    }
    EXPECT_GE(storage->calls().continueQuery, 2);
    EXPECT_EQ(store->fetchAssetInfos("Levels/1/", "Assets").size(), 7u) << "with the slash, only what lies inside";
}

TEST_F(InfoProviderTest, ModifiedAfterLimitsTheQueryAndTime0DoesNot)
{
    seed({ { "Menu/a.png", "a" } });
    const Date between = dateFromCloud(*storage->fetchRecord({ "Menu/a.png" }).modificationDate);
    // The first record's own date is the limit, so the second must get a strictly later one; the
    // pause keeps the two from sharing a timestamp.
    std::this_thread::sleep_for(5ms);
    seed({ { "Menu/b.png", "b" } });
    EXPECT_EQ(paths(store->fetchAssetInfos("Menu", "Assets", between)), std::vector<std::string> { "Menu/b.png" });
    EXPECT_EQ(store->fetchAssetInfos("Menu", "Assets", QDDate::jan1970()).size(), 2u);
}

TEST_F(InfoProviderTest, FolderListingsAreCachedAndAFailedQueryGivesTheStaleList)
{
    seed({ { "Levels/2/a", "a" }, { "Levels/2/b", "b" } });
    EXPECT_EQ(provider().infos("Levels/2", "Assets").size(), 2u);
    const int queries = storage->calls().query;
    EXPECT_EQ(provider().infos("Levels/2", "Assets").size(), 2u);
    EXPECT_EQ(storage->calls().query, queries);

    clock->advance(13h);
    storage->failNextCalls(Cloud::CloudError(Cloud::ErrorCode::networkFailure, "down"));
    EXPECT_EQ(provider().paths("Levels/2", "Assets"), (std::vector<std::string> { "Levels/2/a", "Levels/2/b" }));
    // The extra query shows that the stale list was given only after a real attempt failed.
    EXPECT_EQ(storage->calls().query, queries + 1);
    // A folder without files gives an empty list, whereas a single unknown path throws.
    EXPECT_TRUE(provider().infos("Levels/none", "Assets").empty());
}
