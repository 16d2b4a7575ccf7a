// Upload progress over a database stand-in that reports the fractions a test gives it.
#include "StoreFixture.h"

namespace {

// Records what it was asked to save and answers with scripted per-record progress.
class ScriptedDatabase final : public Cloud::PublicDatabase {
public:
    // modify plays these back in order. Each pair holds a record name and the fraction of that
    // record sent so far, not the step since the last report.
    std::vector<std::pair<std::string, double>> reports;
    std::vector<Cloud::Record> saved;
    // Starts at a value other than the one the test expects, so allKeys there can only come from a
    // modify call.
    Cloud::SavePolicy policy = Cloud::SavePolicy::ifServerRecordUnchanged;

    std::vector<Cloud::RecordResult> fetchRecords(const std::vector<Cloud::RecordID>&, const Cloud::DesiredKeys&,
        const Cloud::RecordProgress&, const Cloud::RecordResultHandler&) override
    {
        return {};
    }
    Cloud::Record fetchRecord(const Cloud::RecordID& id) override
    {
        // Answers as if the server held no such record.
        throw Cloud::CloudError(Cloud::ErrorCode::unknownItem, id.recordName);
    }
    Cloud::QueryPage query(const Cloud::Query&, const Cloud::DesiredKeys&, int) override { return {}; }
    Cloud::QueryPage continueQuery(const Cloud::QueryCursor&, const Cloud::DesiredKeys&, int) override { return {}; }
    Cloud::ModifyResult modify(const std::vector<Cloud::Record>& saves, const std::vector<Cloud::RecordID>&,
        Cloud::SavePolicy savePolicy, bool, const Cloud::RecordProgress& progress) override
    {
        saved = saves;
        policy = savePolicy;
        // A report whose name is not among the saves is dropped, so a script may name records the
        // upload does not contain. The rest are delivered before modify returns.
        for (const auto& report : reports) {
            const std::string& name = report.first;
            if (std::any_of(saves.begin(), saves.end(), [&](const auto& r) { return r.recordName() == name; })) {
                progress({ name }, report.second);
            }
        }
        return {};
    }
};

class UploadTest : public ::testing::Test, protected StoreTest::StoreFixture {
protected:
    void SetUp() override
    {
        // Built by hand because makeStore would put the fixture's folder database behind the store
        // instead of the scripted one.
        QDCloudKitResources::Environment environment;
        environment.database = database;
        environment.clock = clock;
        environment.mainQueue = &mainQueue;
        environment.pool = pool;
        store = QDCloudKitResources::make("iCloud.com.example.game", "Assets", environment);
    }

    std::shared_ptr<Asset> asset(const std::string& path, std::size_t bytes)
    {
        // Two assets with the same path share one local file, which the second call overwrites.
        const auto file = root / "up" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(bytes, 'u');
        return std::make_shared<Asset>(file, path, "Assets");
    }

    std::vector<double> upload(const Assets& assets)
    {
        std::vector<double> heard;
        store->uploadAssets(assets, [&](double fraction) { heard.push_back(fraction); });
        return heard;
    }

    std::shared_ptr<ScriptedDatabase> database = std::make_shared<ScriptedDatabase>();
};

} // namespace

TEST_F(UploadTest, ProgressIsTheUploadedShareOfAllBytes)
{
    // The total is 1000 bytes. Half of b gives 100, or 0.1; a adds 100 for 0.2; the second half of
    // b adds 100 for 0.3; c adds 700 for 1.0. A later report for b replaces its earlier one,
    // otherwise b would count 300 bytes.
    const Assets assets { asset("a", 100), asset("b", 200), asset("c", 700) };
    database->reports = { { "b", 0.5 }, { "a", 1.0 }, { "b", 1.0 }, { "c", 1.0 } };
    EXPECT_EQ(upload(assets), (std::vector<double> { 0.1, 0.2, 0.3, 1.0 }));
    EXPECT_EQ(database->saved.size(), 3u);
    EXPECT_EQ(database->policy, Cloud::SavePolicy::allKeys);
    EXPECT_DOUBLE_EQ(assets[1]->transferPercent(), 1.0);
}

TEST_F(UploadTest, DuplicatePathsAndEmptyOrZeroByteLists)
{
    // Both assets count towards the total of 200 bytes, but one report for the shared name credits
    // 100 of them, so the progress ends at 0.5.
    const Assets duplicate { asset("same", 100), asset("same", 100) };
    database->reports = { { "same", 1.0 } };
    EXPECT_EQ(upload(duplicate), std::vector<double> { 0.5 });

    database->reports = { { "x", 1.0 } };
    EXPECT_TRUE(upload({}).empty());

    // With a total of 0 bytes the share would be 0 / 0. Each report must give 0.0 instead of NaN,
    // even when the record itself is complete.
    const Assets empty { asset("e1", 0), asset("e2", 0) };
    database->reports = { { "e1", 1.0 }, { "e2", 1.0 } };
    EXPECT_EQ(upload(empty), (std::vector<double> { 0.0, 0.0 }));
}
