// Asset records, their JSON forms, the request's progress arithmetic and grouping.
#include "Asset.h"
#include "AssetInfo.h"
#include "QDCloudRequest.h"
#include "QDJSONCoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unordered_set>

namespace {

// Builds an info with fixed hash, type, date and hashpath, so tests vary only path, size and
// progress. Progress is no constructor argument and is set afterwards.
std::shared_ptr<AssetInfo> info(const std::string& path, std::uint64_t bytes, double progress = 0)
{
    auto out = std::make_shared<AssetInfo>(path, "H", bytes, "Assets", QDJSON::decodeDate(100.0), "hp");
    out->setProgress(progress);
    return out;
}

} // namespace

TEST(AssetInfo, MadeFromARecordWithDefaultsForMissingFields)
{
    // The record name decides the path, even when a "path" field disagrees.
    Cloud::Record record("Assets", "Levels/a.png");
    record.fields["path"] = std::string("something else");
    // A field of the wrong type counts as missing, so the size falls back to 0 instead of
    // throwing.
    record.fields["bytes"] = std::string("not a number");
    const auto made = AssetInfo::fromRecord(record);
    EXPECT_EQ(made->path, "Levels/a.png");
    EXPECT_EQ(made->hash, "");
    EXPECT_EQ(made->bytes, 0u);
    EXPECT_EQ(made->hashpath, "");
    EXPECT_EQ(made->type, "Assets");
    EXPECT_EQ(made->cloudModificationDate, AssetInfo::distantPast());
}

TEST(AssetInfo, JsonRoundTripKeepsSixFieldsAndDropsProgress)
{
    // Progress starts at 0.5 so that the 0.0 after decoding shows it was left out of the JSON.
    const auto original = info("p", 42, 0.5);
    const auto decoded = assetInfoFromJson(QDJSON::parse(QDJSON::encodeObject(*original)));
    EXPECT_EQ(decoded->path, "p");
    EXPECT_EQ(decoded->hash, "H");
    EXPECT_EQ(decoded->bytes, 42u);
    EXPECT_EQ(decoded->type, "Assets");
    EXPECT_EQ(decoded->hashpath, "hp");
    EXPECT_EQ(decoded->cloudModificationDate, original->cloudModificationDate);
    EXPECT_EQ(decoded->progress(), 0.0);

    // The default date is an extreme value, so it gets its own check that encoding and decoding
    // return exactly the same date.
    const auto distant = std::make_shared<AssetInfo>("d", "", 0, "", AssetInfo::distantPast(), "");
    EXPECT_EQ(assetInfoFromJson(nlohmann::json(*distant))->cloudModificationDate, AssetInfo::distantPast());
}

TEST(AssetInfo, DecodingIsStrict)
{
    const nlohmann::json good = *info("p", 1);
    // Each key is tried both absent and null, since a decoder could reject one and quietly accept
    // the other. This is stricter than building from a record, which fills in defaults.
    for (const char* key : { "path", "hash", "bytes", "type", "hashpath", "cloudModificationDate" }) {
        nlohmann::json missing = good;
        missing.erase(key);
        EXPECT_THROW(assetInfoFromJson(missing), JSONDecodingError) << key;
        nlohmann::json null = good;
        null[key] = nullptr;
        EXPECT_THROW(assetInfoFromJson(null), JSONDecodingError) << key;
    }
    // The size is unsigned, so a -1 let through would turn into a huge byte count.
    nlohmann::json negative = good;
    negative["bytes"] = -1;
    EXPECT_THROW(assetInfoFromJson(negative), JSONDecodingError);
}

TEST(AssetInfo, EqualByPathAlone)
{
    const auto a = std::make_shared<AssetInfo>("same", "H1", 1, "", AssetInfo::distantPast(), "");
    const auto b = std::make_shared<AssetInfo>("same", "H2", 2, "", AssetInfo::distantPast(), "");
    EXPECT_EQ(*a, *b);
    // The set holds pointers, whose default hash and equality would keep both objects. The
    // path-based pair compares what they point to and must agree with each other, so the second
    // insert is dropped.
    std::unordered_set<std::shared_ptr<AssetInfo>, AssetInfoPathHash, AssetInfoPathEqual> set { a, b };
    EXPECT_EQ(set.size(), 1u);
}

TEST(AssetInfoLists, SumsPathsAndLatestDate)
{
    // The path "a" appears twice on purpose: the sums and the path list count each entry and do
    // not merge duplicates, so the total is 3 + 10 + 5 = 18.
    const AssetInfos infos { info("a", 3, 0.5), info("b", 10, 1.0), info("a", 5) };
    EXPECT_EQ(totalBytes(infos), 18u);
    EXPECT_EQ(totalProgressBytes(infos), 11u) << "each term is truncated: 1 + 10 + 0";
    EXPECT_EQ(paths(infos), (std::vector<std::string> { "a", "b", "a" }));
    EXPECT_EQ(latestCloudModificationDate({}), AssetInfo::distantPast());
    EXPECT_EQ(totalBytes(AssetInfos {}), 0u);
}

TEST(QDCloudRequest, ProgressIsTruncatedBytesOverTotal)
{
    const auto now = std::chrono::system_clock::now();
    // Half of 200 plus all of 200 is 300 of 400 bytes, which gives 0.75.
    EXPECT_DOUBLE_EQ(QDCloudRequest("x", { info("a", 200, 0.5), info("b", 200, 1.0) }, 0.5f, 0.5f, now).progress(), 0.75);
    // Half of 3 bytes is 1.5, cut to 1, so the result is 1 of 4. Without truncation it would be
    // 0.375.
    EXPECT_DOUBLE_EQ(QDCloudRequest("x", { info("a", 3, 0.5), info("b", 1, 0) }, 0.5f, 0.5f, now).progress(), 0.25);
    // A total of zero bytes gives 0 even for a finished item, which avoids dividing by zero.
    EXPECT_EQ(QDCloudRequest("x", { info("a", 0, 1.0) }, 0.5f, 0.5f, now).progress(), 0.0);

    const QDCloudRequest empty("e", {}, 0.5f, 0.5f, now);
    const QDCloudRequest::Update update(empty);
    EXPECT_EQ(update.items, 0);
    EXPECT_TRUE(update.paths.empty());
    EXPECT_EQ(update.progress, 0.0);
    EXPECT_EQ(update.state.value, QDCloudRequest::State::waiting);
}

TEST(QDCloudRequest, ProgressSetThroughTheRequestKeepsItsSum)
{
    const auto a = info("a", 3);
    const auto b = info("b", 1, 1.0);
    QDCloudRequest request("x", { a, b }, 0.5f, 0.5f, std::chrono::system_clock::now());
    EXPECT_DOUBLE_EQ(request.progress(), 0.25);
    // Progress is changed through the request rather than on the info, so the request's sum and
    // the info move together. Here a gives 1 byte and b gives 1, so 2 of 4.
    request.setProgress(*a, 0.5);
    EXPECT_DOUBLE_EQ(request.progress(), 0.5) << "one truncated byte of a, and b";
    request.setProgress(*a, 1.0);
    EXPECT_DOUBLE_EQ(request.progress(), 1.0);
    request.setProgress(*a, 0.0);
    EXPECT_DOUBLE_EQ(request.progress(), 0.25) << "a lower fraction takes its bytes back";
    // The new fraction is also stored in the shared info object, not just in the request.
    EXPECT_EQ(a->progress(), 0.0);

    const QDCloudRequest::Update update(request);
    // The cast picks the plain vector view of the paths, so the comparison is between two vectors.
    EXPECT_EQ(static_cast<const std::vector<std::string>&>(update.paths), (std::vector<std::string> { "a", "b" }));
    EXPECT_DOUBLE_EQ(update.progress, 0.25);
}

TEST(QDCloudRequest, InfoByPathGivesTheFirstMatch)
{
    const auto first = info("p", 1);
    const QDCloudRequest request("x", { first, info("p", 2) }, 0.5f, 0.5f, std::chrono::system_clock::now());
    // This compares pointers, which matters because infos with the same path are equal by value
    // and could not be told apart.
    EXPECT_EQ(request.info("p"), first);
    EXPECT_EQ(request.info("q"), nullptr);
}

TEST(QDCloudRequest, StateTextsReadLeniently)
{
    // Matching is exact and case-sensitive. Unknown text, numbers and null all become none instead
    // of throwing, so an unfamiliar state does not stop a request from being decoded.
    const std::pair<nlohmann::json, QDCloudRequest::State::Case> cases[] = {
        { "waiting", QDCloudRequest::State::waiting },
        { "downloading", QDCloudRequest::State::downloading },
        { "Downloading", QDCloudRequest::State::none },
        { 3, QDCloudRequest::State::none },
        { nullptr, QDCloudRequest::State::none },
        { "error", QDCloudRequest::State::error },
        { "canceled", QDCloudRequest::State::canceled },
        { "", QDCloudRequest::State::none },
    };
    for (const auto& [json, expected] : cases) {
        const auto state = stateFromJson(json);
        EXPECT_EQ(state.value, expected) << json;
        // Text cannot carry an exception, so even "error" is read back without a failure attached.
        EXPECT_FALSE(state.failure);
    }
}

TEST(QDCloudRequest, JsonFormRoundTripsAndNeedsState)
{
    QDCloudRequest request("Levels/1", { info("a", 5) }, 1.0f, 0.5f, QDJSON::decodeDate(10.0));
    // A real exception is attached to show that only the state's name survives the round trip.
    request.setState(QDCloudRequest::State::failed(std::make_exception_ptr(std::runtime_error("x"))));
    nlohmann::json json = request;
    EXPECT_EQ(json["state"], "error");
    const auto decoded = QDCloudRequest::fromJson(json);
    EXPECT_EQ(decoded->id, "Levels/1");
    EXPECT_EQ(decoded->totalBytes(), 5u);
    EXPECT_EQ(decoded->downloadPriority, 1.0f);
    EXPECT_EQ(decoded->state().value, QDCloudRequest::State::error);
    EXPECT_FALSE(decoded->state().failure);

    // A null state is read as none, but a missing key is an error: leniency covers the value, not
    // its presence.
    json["state"] = nullptr;
    EXPECT_EQ(QDCloudRequest::fromJson(json)->state().value, QDCloudRequest::State::none);
    json.erase("state");
    EXPECT_THROW(QDCloudRequest::fromJson(json), JSONDecodingError);
}

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time from sharing,
        // or deleting, each other's file.
        file_ = std::filesystem::temp_directory_path() / ("asset-" + std::to_string(::getpid()));
        // The temporary stream closes at the end of the statement, so all 1001 bytes are on disk
        // before an asset reads them.
        std::ofstream(file_, std::ios::binary) << std::string(1001, 'z');
    }
    void TearDown() override { std::filesystem::remove(file_); }

    Assets make(int count)
    {
        Assets out;
        for (int i = 0; i < count; ++i) {
            // All assets share one file and differ only in path, which is enough for tests of
            // order and grouping.
            out.push_back(std::make_shared<Asset>(file_, "p" + std::to_string(i), "Assets"));
        }
        return out;
    }

    std::filesystem::path file_;
};

TEST_F(AssetsTest, DescribesTheFileAndBuildsItsRecord)
{
    Asset asset(file_, "Levels/x/pattern.png", "Assets");
    EXPECT_EQ(asset.bytes, 1001u);
    EXPECT_EQ(asset.hash.size(), 64u);
    EXPECT_EQ(asset.hash, "55CB6FA3E379C820C9AF19D657B18F93C5C9D3F31E8E70A0F990F885BB6E277F");
    // Three quarters of 1001 is 750.75, and the fraction is dropped, giving 750.
    asset.setTransferPercent(0.75);
    EXPECT_EQ(asset.transferBytes(), 750u);

    const Cloud::Record record = asset.ckRecord();
    EXPECT_EQ(record.recordType, "Assets");
    EXPECT_EQ(record.recordName(), "Levels/x/pattern.png");
    // The record's hashpath follows the path hashing rule: "Levels" and "pattern.png" are hashed,
    // while "x" is short enough to stay.
    EXPECT_EQ(*record.string("hashpath"), "sUgh/x/6fNN");
    EXPECT_EQ(*record.integer("bytes"), 1001);
    EXPECT_EQ(*record.string("hash"), asset.hash);
    EXPECT_EQ(record.asset("asset")->fileURL, file_);
    // Without an icon the field is left out altogether rather than stored empty.
    EXPECT_EQ(record.fields.count("icon"), 0u);
}

TEST_F(AssetsTest, MissingFileFailsToMakeAnAsset)
{
    // The file is read while the asset is constructed, so a missing one fails here and not later
    // during upload.
    EXPECT_THROW(Asset(file_.string() + ".missing", "p", "Assets"), std::filesystem::filesystem_error);
}

TEST_F(AssetsTest, SplitIntoGroups)
{
    struct Case {
        int count;
        int size;
        std::vector<std::size_t> groups;
    };
    // Edge cases callers must expect: no assets still give one empty group, size 0 gives an empty
    // group followed by everything, and a negative size puts everything in one group.
    for (const Case& c : { Case { 5, 2, { 2, 2, 1 } }, Case { 4, 2, { 2, 2 } }, Case { 0, 2, { 0 } }, Case { 3, 0, { 0, 3 } },
             Case { 3, -1, { 3 } } }) {
        const Assets assets = make(c.count);
        const auto groups = splitAssets(assets, c.size);
        std::vector<std::size_t> sizes;
        std::vector<std::string> order;
        for (const auto& group : groups) {
            sizes.push_back(group.size());
            for (const auto& asset : group) {
                order.push_back(asset->path);
            }
        }
        EXPECT_EQ(sizes, c.groups) << c.count << " by " << c.size;
        std::vector<std::string> expected;
        for (const auto& asset : assets) {
            expected.push_back(asset->path);
        }
        // Joining the groups must restore the input order, so nothing is lost, repeated or moved.
        EXPECT_EQ(order, expected);
    }
}

TEST_F(AssetsTest, ByPathTheLaterWins)
{
    const auto first = std::make_shared<Asset>(file_, "same", "Assets");
    const auto second = std::make_shared<Asset>(file_, "same", "Assets");
    const auto table = assetsByPath({ first, second });
    EXPECT_EQ(table.size(), 1u);
    // Both assets have the same path and content, so only pointer identity can show which one the
    // table kept.
    EXPECT_EQ(table.at("same"), second);
    // The list total does not merge equal paths: 2 × 1001 = 2002.
    EXPECT_EQ(totalBytes(Assets { first, second }), 2002u);
}
