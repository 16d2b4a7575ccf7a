// The public-database contract, run against both back ends.
#include "DatabaseFixture.h"

#include <algorithm>
#include <thread>

using namespace Cloud;
using CloudTest::BackEnd;
using CloudTest::DatabaseTest;

namespace {

// Keeps the order of the page, so a test can check the sorting by comparing whole lists. It reads
// recordID and never record, so a result that carried only an error would be listed too.
std::vector<std::string> names(const QueryPage& page)
{
    std::vector<std::string> out;
    for (const auto& result : page.results) {
        out.push_back(result.recordID.recordName);
    }
    return out;
}

} // namespace

TEST_P(DatabaseTest, SavedRecordComesBackWithFieldsDateAndReadableAsset)
{
    save({ assetRecord("Levels/a/pattern.png", "XXXX/a/pattern", "PNGDATA") });

    const Record record = database->fetchRecord({ "Levels/a/pattern.png" });
    EXPECT_EQ(record.recordType, "Assets");
    ASSERT_TRUE(record.modificationDate.has_value());
    ASSERT_NE(record.string("hashpath"), nullptr);
    EXPECT_EQ(*record.string("hashpath"), "XXXX/a/pattern");
    ASSERT_NE(record.integer("bytes"), nullptr);
    // "PNGDATA" is seven bytes long, so both the "bytes" field and the asset's own size must say
    // 7.
    EXPECT_EQ(*record.integer("bytes"), 7);
    const AssetFile* asset = record.asset("asset");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->size, 7u);
    // The asset comes back as a file, so its content is checked by reading what fileURL points to.
    EXPECT_EQ(CloudTest::readFile(asset->fileURL), "PNGDATA");
}

TEST_P(DatabaseTest, FetchGivesOneResultPerNameWithUnknownItemForMissingOnes)
{
    // "b" is left unsaved on purpose and asked for between two names that exist: a miss must keep
    // its place in the results and not shift "c" forward.
    save({ assetRecord("a", "a", "1"), assetRecord("c", "c", "3") });
    std::vector<std::pair<std::string, double>> reports;
    const auto results = database->fetchRecords({ { "a" }, { "b" }, { "c" } }, std::nullopt,
        [&](const RecordID& id, double f) { reports.emplace_back(id.recordName, f); });
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].record.has_value());
    ASSERT_TRUE(results[1].error.has_value());
    EXPECT_EQ(results[1].error->codeNumber(), 11);
    EXPECT_TRUE(results[2].record.has_value());
    // Assets arrive in parallel, so only each record's own reports are in order.
    const auto reported = [&](const std::string& name) {
        std::vector<double> fractions;
        for (const auto& [id, fraction] : reports) {
            if (id == name) {
                fractions.push_back(fraction);
            }
        }
        return fractions;
    };
    for (const char* name : { "a", "c" }) {
        const auto fractions = reported(name);
        // A fatal check, because back() on an empty vector is undefined.
        ASSERT_FALSE(fractions.empty()) << name;
        EXPECT_EQ(fractions.back(), 1.0) << name;
        // Equal neighbours pass as sorted, so a fraction may be repeated but must not fall.
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end())) << name;
    }
    EXPECT_TRUE(reported("b").empty());

    // The same miss that is a per-record error in fetchRecords is an exception from fetchRecord,
    // which has no result to put it in.
    try {
        database->fetchRecord({ "b" });
        // Without this line a call that throws nothing would pass the test.
        FAIL() << "a missing record must fail";
    } catch (const CloudError& error) {
        EXPECT_EQ(error.code(), ErrorCode::unknownItem);
    }
}

TEST_P(DatabaseTest, DesiredKeysLeaveOtherFieldsOut)
{
    save({ assetRecord("a", "a", "1") });
    // Names two of the saved fields. The checks below expect the unnamed ones, "asset" and
    // "hashpath", to read as null although the record has them.
    const auto results = database->fetchRecords({ { "a" } }, std::vector<std::string> { "path", "bytes" });
    ASSERT_TRUE(results[0].record);
    EXPECT_NE(results[0].record->string("path"), nullptr);
    EXPECT_EQ(results[0].record->asset("asset"), nullptr);
    EXPECT_EQ(results[0].record->string("hashpath"), nullptr);
}

TEST_P(DatabaseTest, QueryMatchesTypeAndPrefixAcrossPagesInNameOrder)
{
    // Five records match, so pages of two make 2 + 2 + 1, the three pages expected below.
    storage->setPageSize(2);
    std::vector<Record> records;
    // Saved in reverse, so a back end that answered in the order of saving would fail the final
    // comparison.
    for (const std::string name : { "e", "d", "c", "b", "a" }) {
        records.push_back(assetRecord("L/" + name, "ABCD/" + name, name));
    }
    // Two records that must not match: this one has the right type and a wrong hash path, and
    // "L/z" below has a right path and the wrong type.
    records.push_back(assetRecord("other", "WXYZ/o", "o"));
    Record wrongType = assetRecord("L/z", "ABCD/z", "z");
    wrongType.recordType = "Other";
    records.push_back(wrongType);
    save(records);

    std::vector<std::string> all;
    QueryPage page = database->query({ "Assets", "ABCD/", std::nullopt }, std::nullopt, maximumResults);
    int pages = 1;
    all = names(page);
    // A page without a cursor is the last one. Each cursor is used once, and the next comes from
    // the page it fetched.
    while (page.cursor) {
        page = database->continueQuery(*page.cursor, std::nullopt, maximumResults);
        const auto more = names(page);
        all.insert(all.end(), more.begin(), more.end());
        ++pages;
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(all, (std::vector<std::string> { "L/a", "L/b", "L/c", "L/d", "L/e" }));
}

TEST_P(DatabaseTest, QueryWithModifiedAfterKeepsOnlyLaterChanges)
{
    save({ assetRecord("old", "P/old", "1") });
    // The cut is the stored date of "old" itself, so the query also shows that the bound is
    // exclusive: a record changed exactly at the cut is left out.
    const Date cut = *database->fetchRecord({ "old" }).modificationDate;
    // Puts some milliseconds between the two saves, so that "new" gets a later date even if dates
    // are kept coarsely.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    save({ assetRecord("new", "P/new", "2") });

    const auto page = database->query({ "Assets", "P/", cut }, std::nullopt, maximumResults);
    EXPECT_EQ(names(page), std::vector<std::string> { "new" });
}

TEST_P(DatabaseTest, BadCursorAndBadTypeAreInvalidArguments)
{
    EXPECT_THROW(database->continueQuery({ "not a cursor" }, std::nullopt, 0), CloudError);
    try {
        // A record type that looks like a path must be refused with an error, not answered with an
        // empty page.
        database->query({ "../etc", "", std::nullopt }, std::nullopt, 0);
        FAIL();
    } catch (const CloudError& error) {
        EXPECT_EQ(error.code(), ErrorCode::invalidArguments);
    }
}

TEST_P(DatabaseTest, SavePoliciesOverwriteOrRefuse)
{
    Record first = assetRecord("r", "r", "one");
    // Only the first version has this field, so its absence after the second save tells replacing
    // from merging.
    first.fields["extra"] = std::string("kept?");
    save({ first });
    save({ assetRecord("r", "r", "two") });
    Record current = database->fetchRecord({ "r" });
    EXPECT_EQ(CloudTest::readFile(current.asset("asset")->fileURL), "two");
    EXPECT_EQ(current.string("extra"), nullptr) << "allKeys replaces the whole record";

    Record stale = assetRecord("r", "r", "three");
    // One second after the Unix epoch is far older than the stored date, so the record counts as
    // changed since this copy was read, and the save is refused.
    stale.modificationDate = dateFromUnixSeconds(1.0);
    EXPECT_THROW(database->modify({ stale }, {}, SavePolicy::ifServerRecordUnchanged, true), CloudError);
    // The refusal must also leave the stored content alone: still "two", not "three".
    EXPECT_EQ(CloudTest::readFile(database->fetchRecord({ "r" }).asset("asset")->fileURL), "two");
}

TEST_P(DatabaseTest, AtomicSaveWithOneBadRecordSavesNothing)
{
    Record good = assetRecord("good", "g", "1");
    Record bad("Assets", "bad");
    // The file does not exist, so this record's asset cannot be read when it is saved.
    bad.fields["asset"] = AssetFile { "/nonexistent/file", {}, 0 };
    // The good record stands first, so a back end that wrote records one by one would have stored
    // it before meeting the bad one. The next check would then find it.
    EXPECT_THROW(database->modify({ good, bad }, {}, SavePolicy::allKeys, true), CloudError);
    EXPECT_THROW(database->fetchRecord({ "good" }), CloudError);
}

TEST_P(DatabaseTest, DeleteRemovesRecordsAndIgnoresMissingOnes)
{
    save({ assetRecord("a", "a", "1"), assetRecord("b", "b", "2") });
    const auto result = database->modify({}, { { "a" }, { "never" } }, SavePolicy::ifServerRecordUnchanged, true);
    // "never" was not saved and still counts as deleted, which makes 2 and lets a caller repeat a
    // delete.
    EXPECT_EQ(result.deleted.size(), 2u);
    EXPECT_THROW(database->fetchRecord({ "a" }), CloudError);
    EXPECT_NO_THROW(database->fetchRecord({ "b" }));
}

TEST_P(DatabaseTest, RecordNamesAreDataNotPaths)
{
    // Parent steps, a slash, a backslash and a letter outside ASCII must all come back unchanged
    // in the record's name.
    const std::string name = "../../outside/évil\\name";
    save({ assetRecord(name, "x", "payload") });
    EXPECT_EQ(database->fetchRecord({ name }).recordName(), name);
    // This is where the name would lead if it were joined to the storage root as a path.
    EXPECT_FALSE(std::filesystem::exists(storage->root() / ".." / ".." / "outside"));
}

TEST_P(DatabaseTest, InjectedFaultsReachTheCaller)
{
    save({ assetRecord("a", "a", "1"), assetRecord("b", "b", "2") });
    // The fault is spent on one call: the first fetch throws and the same fetch after it succeeds.
    storage->failNextCalls(CloudError(ErrorCode::networkUnavailable, "offline"));
    EXPECT_THROW(database->fetchRecords({ { "a" } }, std::nullopt), CloudError);
    EXPECT_NO_THROW(database->fetchRecords({ { "a" } }, std::nullopt));

    // A fault on one record does not throw. It comes back as that record's error, and "a" is still
    // delivered.
    storage->failRecord("b", CloudError(ErrorCode::serverRejectedRequest, "refused"));
    const auto results = database->fetchRecords({ { "a" }, { "b" } }, std::nullopt);
    EXPECT_TRUE(results[0].record);
    ASSERT_TRUE(results[1].error);
    EXPECT_EQ(results[1].error->code(), ErrorCode::serverRejectedRequest);
    // The fetch that failed is counted as well: one failed, one repeated, one with the refused
    // record.
    EXPECT_EQ(storage->calls().fetchRecords, 3);
}

TEST_P(DatabaseTest, DelayedCallEndsWhenReleased)
{
    save({ assetRecord("a", "a", "1") });
    // So long that the fetch can only end in reasonable time through the release.
    storage->setDelay(std::chrono::hours(1));
    std::thread release([&] {
        // Waits until the fetch has been counted, so that the release does not come before there
        // is a delay to end. This needs a back end that counts a call before delaying it.
        while (storage->calls().fetchRecords == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        storage->releaseDelays();
    });
    EXPECT_TRUE(database->fetchRecords({ { "a" } }, std::nullopt)[0].record);
    // Must come before the thread object goes out of scope, since destroying a joinable
    // std::thread ends the program.
    release.join();
}

// Runs each TEST_P above once per back end, so a new test in this suite has to hold for both.
INSTANTIATE_TEST_SUITE_P(BackEnds, DatabaseTest, ::testing::Values(BackEnd::folder, BackEnd::http),
    CloudTest::backEndName);
