// The cloud layer's parts for games: the key-value store's file, the record predicates, the typed
// records' JSON form, and the record databases on the folder store and on the cloud server, with
// the server's write token and its keeping of each user's private database to that user.
#include "DatabaseFixture.h"

#include "FolderRecordDatabase.h"
#include "HttpRecordDatabase.h"
#include "KeyValueStore.h"
#include "RecordPredicate.h"

#include <unistd.h>

namespace CloudTest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(KeyValueStoreFile, WrittenWholeOrNotAtAll)
{
    TemporaryFolder folder("cloud-kvs");
    const fs::path file = fs::path(folder.Path()) / "store" / "values.json";
    Cloud::KeyValueStore store(file);
    ASSERT_TRUE(store.set("kept", { { "boolean", false } }));
    ASSERT_TRUE(store.set("count", { { "number", 0 } }));
    // The key names the type and the value has to fit it: text under number is refused, and so is
    // 1 under boolean.
    EXPECT_FALSE(store.set("bad", { { "number", "not a number" } })) << "an untyped value is refused";
    EXPECT_FALSE(store.set("bad", { { "boolean", 1 } }));

    // A folder the temporary file cannot be made in makes the write fail: the old file stays.
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write whatever the mode bits say, so access() asks whether the change above took
    // effect. If the folder is still writable, the two checks are skipped.
    if (::access(file.parent_path().c_str(), W_OK) != 0) {
        EXPECT_FALSE(store.set("lost", { { "number", 1 } }));
        EXPECT_FALSE(store.get("lost")) << "a failed write changes nothing";
    }
    // Write permission has to be back before the later steps, which rewrite the file and expect a
    // damaged one to be moved aside in this folder.
    fs::permissions(file.parent_path(), fs::perms::owner_all);

    // A second store on the same path has to read the file, so these checks cover what reached the
    // disk and not what the first store holds in memory.
    Cloud::KeyValueStore reread(file);
    EXPECT_EQ(json({ { "boolean", false } }), reread.get("kept").value()) << "false stays a boolean";
    EXPECT_EQ(json({ { "number", 0 } }), reread.get("count").value()) << "0 stays a number";
    EXPECT_FALSE(reread.get("lost"));

    // The temporary stream closes at the end of the statement, so the next store finds the broken
    // text complete on disk.
    std::ofstream(file) << "{ damaged";
    Cloud::KeyValueStore damaged(file);
    EXPECT_TRUE(damaged.dictionary().empty());
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        // Only the start of the new name is fixed here, so the folder is searched by prefix
        // instead of asking for one exact path.
        keptAside = keptAside || entry.path().filename().string().starts_with("values.json.damaged-");
    }
    EXPECT_TRUE(keptAside) << "a damaged file is moved aside, not overwritten";
}

TEST(KeyValueStoreFile, SynchronizeAnnouncesOtherWriters)
{
    TemporaryFolder folder("cloud-kvs");
    const fs::path file = fs::path(folder.Path()) / "values.json";
    Cloud::KeyValueStore mine(file);
    // Both stores are opened before anything is set, so the key can reach theirs only through the
    // file, when it synchronizes.
    Cloud::KeyValueStore theirs(file);
    ASSERT_TRUE(mine.set("same", { { "string", "x" } }));
    std::vector<std::optional<Cloud::KeyValueChange>> heard;
    theirs.observe([&](const std::optional<Cloud::KeyValueChange>& change) { heard.push_back(change); });
    ASSERT_TRUE(theirs.synchronize());
    // This has to stop the test on failure, since heard[0] would be out of range if nothing was
    // announced.
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(Cloud::serverChange, heard[0]->reason.value());
    EXPECT_EQ(std::vector<std::string> { "same" }, heard[0]->keys.value());
    ASSERT_TRUE(theirs.synchronize());
    EXPECT_EQ(1u, heard.size()) << "nothing changed since";
}

// The values are ones a conversion easily loses: a date of 0, bytes with NULs in them, a negative
// coordinate, a list of mixed types, and a reference into another zone with its delete flag set.
// expectSampleFields repeats these values and the predicate cases count on them, so a change here
// has to be made there too.
Cloud::TypedRecord sample(const std::string& name)
{
    Cloud::TypedRecord record;
    record.recordType = "Score";
    record.recordID = { name, {} };
    record.fields["points"] = { 7.0 };
    record.fields["text"] = { std::string("plain") };
    record.fields["when"] = { Cloud::dateFromUnixSeconds(0) };
    // The length is given because a plain literal would end at the first NUL. The four bytes are
    // a, NUL, b, NUL.
    record.fields["blob"] = { Cloud::Bytes { std::string("a\0b\0", 4) } };
    record.fields["place"] = { Cloud::Location { 48.5, -2.25 } };
    record.fields["strong"] = { Cloud::Reference { { "other", { "Saves", Cloud::defaultOwnerName } }, true } };
    record.fields["tags"] = { Cloud::TypedList { { std::string("a") }, { 2.0 } } };
    return record;
}

// A missing field makes at() throw and a field of another type makes std::get throw, so either
// fails the calling test even without a comparison.
void expectSampleFields(const Cloud::TypedRecord& record)
{
    EXPECT_EQ(7.0, std::get<double>(record.fields.at("points").value));
    EXPECT_EQ("plain", std::get<std::string>(record.fields.at("text").value));
    EXPECT_EQ(0.0, Cloud::unixSeconds(std::get<Cloud::Date>(record.fields.at("when").value)));
    EXPECT_EQ(std::string("a\0b\0", 4), std::get<Cloud::Bytes>(record.fields.at("blob").value).bytes);
    // The outer parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Cloud::Location { 48.5, -2.25 }), std::get<Cloud::Location>(record.fields.at("place").value));
    const auto& reference = std::get<Cloud::Reference>(record.fields.at("strong").value);
    EXPECT_TRUE(reference.deleteSelf);
    EXPECT_EQ("Saves", reference.recordID.zone.zoneName);
    EXPECT_EQ(2u, std::get<Cloud::TypedList>(record.fields.at("tags").value).size());
}

TEST(TypedRecordJson, RoundTripAndRefusals)
{
    // Going through dump and parse makes the record pass through real text. Comparing the JSON
    // objects alone would not show whether the NUL bytes or the date survive being written out.
    expectSampleFields(Cloud::typedRecordFromJson(json::parse(Cloud::typedRecordToJson(sample("r")).dump())));
    // Each entry has one fault in an otherwise complete record: an empty record name, a list
    // within a list, data made of percent signs, a boolean field, and an asset hash that is a
    // relative path.
    const json malformed[] = {
        json::parse(R"({"recordType":"T","recordID":{"recordName":"","zone":{"zoneName":"z","ownerName":"o"}},"fields":{}})"),
        json::parse(R"({"recordType":"T","recordID":{"recordName":"r","zone":{"zoneName":"z","ownerName":"o"}},"fields":{"f":{"list":[{"list":[]}]}}})"),
        json::parse(R"({"recordType":"T","recordID":{"recordName":"r","zone":{"zoneName":"z","ownerName":"o"}},"fields":{"f":{"data":"%%%%"}}})"),
        json::parse(R"({"recordType":"T","recordID":{"recordName":"r","zone":{"zoneName":"z","ownerName":"o"}},"fields":{"f":{"boolean":true}}})"),
        json::parse(R"({"recordType":"T","recordID":{"recordName":"r","zone":{"zoneName":"z","ownerName":"o"}},"fields":{"f":{"asset":{"hash":"../x","size":1}}}})"),
    };
    for (const auto& in : malformed) {
        EXPECT_THROW(Cloud::typedRecordFromJson(in), Cloud::CloudError) << in.dump();
    }
}

TEST(RecordPredicate, MatchesAndRefusals)
{
    const Cloud::TypedRecord record = sample("r");
    const std::vector<Cloud::TypedValue> none;
    struct Case {
        const char* text;
        std::vector<Cloud::TypedValue> arguments;
        bool matches;
    };
    // The sample has points 7, text plain and tags a and 2. So points > 7 already fails the sixth
    // case although its text matches. The last two show that a missing field or a comparison with
    // another type is simply no match, not an error.
    const Case cases[] = {
        { "TRUEPREDICATE", {}, true },
        { "points == 7", {}, true },
        { "points = %@", { { 7.0 } }, true },
        { "points != 7", {}, false },
        { "points >= 7 AND points < 8", {}, true },
        { "points > 7 && text == 'plain'", {}, false },
        { "text BEGINSWITH \"pla\"", {}, true },
        { "text beginswith 'x'", {}, false },
        { "tags CONTAINS 'a'", {}, true },
        { "tags CONTAINS 3", {}, false },
        { "points IN {1, 7}", {}, true },
        { "points IN {}", {}, false },
        { "when < %@", { { Cloud::dateFromUnixSeconds(1) } }, true },
        { "%K == 'plain'", { { std::string("text") } }, true },
        { "missing == 1", {}, false },
        { "text > 5", {}, false },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.matches, Cloud::RecordPredicate::parse(test.text, test.arguments).matches(record)) << test.text;
    }
    // The last member is not read for these. Placeholders and arguments have to agree in number,
    // so %@ without an argument and an argument without a placeholder are both refused. The field
    // stands on the left, and %K takes a text, not a number.
    const Case refused[] = {
        { "", {}, false },
        { "points >>> 'x", {}, false },
        { "points == %@", {}, false },
        { "points == 1", { { 1.0 } }, false },
        { "points == 'open", {}, false },
        { "points IN 3", {}, false },
        { "points == 1 OR points == 2", {}, false },
        { "7 == points", {}, false },
        { "%K == 1", { { 1.0 } }, false },
        { "TRUEPREDICATE extra", {}, false },
    };
    for (const auto& test : refused) {
        try {
            // Called inside a try instead of EXPECT_THROW, because the error's code matters as
            // well as its type.
            Cloud::RecordPredicate::parse(test.text, test.arguments);
            ADD_FAILURE() << "parsed: " << test.text;
        } catch (const Cloud::CloudError& error) {
            EXPECT_EQ(Cloud::ErrorCode::invalidArguments, error.code()) << test.text;
        }
    }
}

// The same record databases over the folder store and over the cloud server (users alice and
// bob, each with a token of their own).
class RecordDatabaseTest : public ::testing::TestWithParam<BackEnd> {
protected:
    void SetUp() override
    {
        folder_ = MakeTemporaryFolder("cloud-records");
        container_ = folder_ / "container";
        if (GetParam() == BackEnd::http) {
            Cloud::CloudHttpServerOptions options { token };
            options.userTokens = { { "alice-token", "alice" }, { "bob-token", "bob" } };
            // The server gets a folder store of its own over container_, which the fixture does
            // not keep. start() gives the port, so the address can only be put together
            // afterwards.
            server_ = std::make_unique<Cloud::CloudHttpServer>(std::make_shared<Cloud::FolderDatabase>(container_), options);
            url_ = "http://127.0.0.1:" + std::to_string(server_->start());
        }
    }

    void TearDown() override
    {
        // The server has to be gone before the folder it serves is removed.
        server_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Every call makes a new object, so two users in one test share only what lies in the
    // container or behind the server. An empty writeToken stands for the right one; the folder
    // back end takes no token and ignores it.
    std::shared_ptr<Cloud::RecordDatabase> database(Cloud::DatabaseScope scope, const std::optional<std::string>& user,
        const std::string& writeToken = "")
    {
        if (GetParam() == BackEnd::folder) {
            return std::make_shared<Cloud::FolderRecordDatabase>(container_, scope, user);
        }
        Cloud::HttpDatabaseOptions options;
        options.baseURL = url_;
        options.writeToken = writeToken.empty() ? token : writeToken;
        // Gives alice-token for alice, which is the key SetUp registers for her. Without a user
        // the token is empty.
        options.userToken = user ? *user + "-token" : "";
        return std::make_shared<Cloud::HttpRecordDatabase>(std::make_shared<Cloud::HttpDatabase>(options), scope);
    }

    const std::string token = "records-token-" + std::to_string(std::random_device {}());
    fs::path folder_;
    fs::path container_;
    std::unique_ptr<Cloud::CloudHttpServer> server_;
    std::string url_;
};

TEST_P(RecordDatabaseTest, SavedFieldsComeBack)
{
    const auto alice = database(Cloud::DatabaseScope::privateScope, "alice");
    // The length 11 counts the NUL between the two words: 5 + 1 + 5.
    const fs::path file = writeFile(folder_ / "local" / "asset.bin", std::string("asset\0bytes", 11));
    Cloud::TypedRecord record = sample("r1");
    record.fields["file"] = { Cloud::AssetFile { file, {}, 0 } };
    const Cloud::TypedRecord saved = alice->save(record);
    ASSERT_TRUE(saved.changeTag && saved.creationDate && saved.creatorUserRecordID);

    std::vector<double> progress;
    // Results come in the order of the IDs asked for. The unknown record fills its own place with
    // an error and does not make the whole fetch throw, so r1 is still delivered.
    const auto results = alice->fetch({ { "r1", {} }, { "nobody", {} } }, std::nullopt,
        [&](const Cloud::TypedRecordID&, double fraction) { progress.push_back(fraction); });
    ASSERT_TRUE(results[0].record);
    expectSampleFields(*results[0].record);
    const auto& asset = std::get<Cloud::AssetFile>(results[0].record->fields.at("file").value);
    EXPECT_EQ(std::string("asset\0bytes", 11), readFile(asset.fileURL));
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(1.0, progress.back());
    ASSERT_TRUE(results[1].error);
    EXPECT_EQ(Cloud::ErrorCode::unknownItem, results[1].error->code());

    // A new record cannot overwrite the stored one unseen; the fetched one can be saved again.
    try {
        // sample() sets no change tag, so this save has nothing to show that it knows the stored
        // version.
        alice->save(sample("r1"));
        ADD_FAILURE() << "a second new record replaced the first";
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(Cloud::ErrorCode::serverRecordChanged, error.code());
    }
    // The fetched copy stands for the stored version, so its save is accepted. The query then
    // finds one record with 8 points, the changed one.
    Cloud::TypedRecord fetched = *results[0].record;
    fetched.fields["points"] = { 8.0 };
    alice->save(fetched);
    EXPECT_EQ(1u, alice->query("Score", "points == 8", {}, {}).size());
}

TEST_P(RecordDatabaseTest, PrivateDatabasesBelongToTheirUsers)
{
    const auto alice = database(Cloud::DatabaseScope::privateScope, "alice");
    const auto bob = database(Cloud::DatabaseScope::privateScope, "bob");
    alice->save(sample("secret"));
    alice->saveZone({ "Saves", Cloud::defaultOwnerName });

    // Bob gets the same error as for a record that does not exist, so the answer does not tell him
    // that alice has one of that name.
    const auto seen = bob->fetch({ { "secret", {} } }, std::nullopt);
    ASSERT_TRUE(seen[0].error);
    EXPECT_EQ(Cloud::ErrorCode::unknownItem, seen[0].error->code()) << "bob cannot read alice's record";
    EXPECT_TRUE(bob->query("Score", "TRUEPREDICATE", {}, {}).empty());
    // A zone bob does not have is an error, unlike his default zone above, which exists and is
    // just empty.
    EXPECT_THROW(bob->query("Score", "TRUEPREDICATE", {}, { "Saves", Cloud::defaultOwnerName }), Cloud::CloudError)
        << "nor alice's zone";
    try {
        bob->remove({ "secret", {} });
        ADD_FAILURE() << "bob deleted alice's record";
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(Cloud::ErrorCode::unknownItem, error.code());
    }
    EXPECT_EQ(1u, alice->query("Score", "TRUEPREDICATE", {}, {}).size()) << "alice's record is still there";

    // Making the database object works without a user; the refusal comes with the first request.
    const auto nobody = database(Cloud::DatabaseScope::privateScope, std::nullopt);
    try {
        nobody->query("Score", "TRUEPREDICATE", {}, {});
        ADD_FAILURE() << "a private database without a user answered";
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(Cloud::ErrorCode::notAuthenticated, error.code());
    }
}

TEST_P(RecordDatabaseTest, PublicRecordsAreSharedAndQueriesChecked)
{
    // Saved and queried through separate objects for different users, so the record has to come
    // from the shared store.
    database(Cloud::DatabaseScope::publicScope, "alice")->save(sample("board"));
    EXPECT_EQ(1u, database(Cloud::DatabaseScope::publicScope, "bob")->query("Score", "text == %@", { { std::string("plain") } }, {}).size());
    EXPECT_EQ(1u, database(Cloud::DatabaseScope::publicScope, std::nullopt)->fetch({ { "board", {} } }, std::nullopt).size());
    try {
        database(Cloud::DatabaseScope::publicScope, std::nullopt)->query("Score", "points >>", {}, {});
        ADD_FAILURE() << "a malformed query answered";
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(Cloud::ErrorCode::invalidArguments, error.code());
    }
}

// The suite runs once for each back end, with names such as
// BackEnds/RecordDatabaseTest.SavedFieldsComeBack/Folder. Both runs expect the same error codes,
// so an error has to keep its code on its way through HTTP.
INSTANTIATE_TEST_SUITE_P(BackEnds, RecordDatabaseTest, ::testing::Values(BackEnd::folder, BackEnd::http), backEndName);

// The server alone: writes need its token, and a user token names the one user it belongs to.
class RecordServerTest : public RecordDatabaseTest {
};

TEST_P(RecordServerTest, WritesNeedTheTokenAndUsersTheirOwn)
{
    // Alice's user token is right and only the write token is wrong, so a refusal can come only
    // from the latter.
    const auto forged = database(Cloud::DatabaseScope::privateScope, "alice", "not-the-token");
    // The record x does not exist, yet its removal has to fail with permissionFailure and not
    // unknownItem: the token counts before the lookup. The last call covers the public database,
    // where no user is given.
    for (const auto& write : std::vector<std::function<void()>> {
             [&] { forged->save(sample("x")); },
             [&] { forged->remove({ "x", {} }); },
             [&] { forged->saveZone({ "Saves", Cloud::defaultOwnerName }); },
             [&] { database(Cloud::DatabaseScope::publicScope, std::nullopt, "not-the-token")->save(sample("x")); },
         }) {
        try {
            write();
            ADD_FAILURE() << "a write without the token was taken";
        } catch (const Cloud::CloudError& error) {
            EXPECT_EQ(Cloud::ErrorCode::permissionFailure, error.code());
        }
    }
    // A refusal must also leave nothing behind, so alice's records are read back with the right
    // token.
    EXPECT_TRUE(database(Cloud::DatabaseScope::privateScope, "alice")->query("Score", "TRUEPREDICATE", {}, {}).empty());

    Cloud::HttpDatabaseOptions options;
    options.baseURL = url_;
    options.writeToken = token;
    // Now the other way round: the write token is right, but the server has no user for this
    // token. The expected code changes to notAuthenticated.
    options.userToken = "mallory-token";
    const auto http = std::make_shared<Cloud::HttpDatabase>(options);
    try {
        Cloud::HttpRecordDatabase(http, Cloud::DatabaseScope::privateScope).save(sample("x"));
        ADD_FAILURE() << "an unknown user token was taken";
    } catch (const Cloud::CloudError& error) {
        EXPECT_EQ(Cloud::ErrorCode::notAuthenticated, error.code());
    }
    EXPECT_THROW(http->call("/account", json::object(), false), Cloud::CloudError);
    // The next line builds a new client from the changed options. Only the user token differs from
    // the refused one, so it alone decides the answer.
    options.userToken = "bob-token";
    EXPECT_EQ("available", Cloud::HttpDatabase(options).call("/account", json::object(), false).value("status", ""));
}

// Runs for the HTTP back end only, as the folder back end has no tokens to check. The tests of the
// base fixture are registered under its own name and are not repeated here.
INSTANTIATE_TEST_SUITE_P(Server, RecordServerTest, ::testing::Values(BackEnd::http), backEndName);

} // namespace
} // namespace CloudTest
