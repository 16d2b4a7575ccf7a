// What only the HTTP back end has: the write token, body limits, transfer progress and lost servers.
#include "DatabaseFixture.h"

#include "ContentHash.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace Cloud;

namespace {

class HttpBackEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeTemporaryFolder("cloud-http");
        storage_ = std::make_shared<FolderDatabase>(folder_ / "container");
        CloudHttpServerOptions options;
        options.writeToken = "right-token";
        // Kept small so that short requests reach the limits. The 65536 bytes for reads still have
        // to hold the 1000 names (about 7 KB) and the 40000 brackets sent below; with a lower
        // limit those would be refused for their size and not for the reason under test.
        options.maximumJsonBytes = 4096;
        options.maximumReadBytes = 64 << 10;
        server_ = std::make_unique<CloudHttpServer>(storage_, options);
        port_ = server_->start();
    }

    void TearDown() override
    {
        // Stopped first, because the server works on the folder removed next.
        server_.reset();
        std::filesystem::remove_all(folder_);
    }

    // An empty token gives a client that may read but not write.
    HttpDatabase client(const std::string& token)
    {
        HttpDatabaseOptions options;
        options.baseURL = "http://127.0.0.1:" + std::to_string(port_);
        options.writeToken = token;
        return HttpDatabase(options);
    }

    Record record(const std::string& name, const std::string& content)
    {
        Record out("Assets", name);
        out.fields["hashpath"] = name;
        out.fields["asset"] = AssetFile { CloudTest::writeFile(folder_ / "local" / name, content), {}, 0 };
        return out;
    }

    // Sends raw bytes and gives the status line of the answer.
    std::string rawStatus(const std::string& request)
    {
        // MSG_NOSIGNAL below makes a send to a closed connection return an error, where SIGPIPE
        // would end the whole test program. Only the first piece of the answer is read. A closed
        // connection and a read that timed out both give an empty string.
        const int socket = connectRaw();
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[512] = {};
        const auto got = ::recv(socket, buffer, sizeof buffer - 1, 0);
        ::close(socket);
        const std::string answer(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        return answer.substr(0, answer.find("\r\n"));
    }

    // A connection to the server whose reads give up after ten seconds.
    int connectRaw()
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Without a limit, a server that does not answer would hang the test run instead of
        // failing one test.
        const timeval timeout { 10, 0 };
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        // port_ is read at each call, so a test can point the raw connections at another server by
        // changing it.
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns an int.
        EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return socket;
    }

    std::string post(const std::string& target, const std::string& body)
    {
        // The length is counted from the body, so a refusal is not due to wrong framing. No token
        // is sent: these requests are open reads.
        return rawStatus("POST " + target + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    std::filesystem::path folder_;
    std::shared_ptr<FolderDatabase> storage_;
    std::unique_ptr<CloudHttpServer> server_;
    std::uint16_t port_ = 0;
};

// internalError stands for a call that did not throw. No test here expects that code, so an
// unexpected success fails the comparison. Exceptions of other types pass through and fail the
// test.
ErrorCode codeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CloudError& error) {
        return error.code();
    }
    return ErrorCode::internalError;
}

} // namespace

TEST_F(HttpBackEndTest, WritesNeedTheServersTokenReadsDoNot)
{
    auto anonymous = client("");
    auto wrong = client("wrong-token");
    auto right = client("right-token");
    EXPECT_EQ(codeOf([&] { anonymous.modify({ record("a", "1") }, {}, SavePolicy::allKeys, true); }),
        ErrorCode::permissionFailure);
    // Nothing named a is stored yet, but the answer is still about the token and not about the
    // missing record.
    EXPECT_EQ(codeOf([&] { wrong.modify({}, { { "a" } }, SavePolicy::allKeys, true); }), ErrorCode::permissionFailure);
    EXPECT_NO_THROW(right.modify({ record("a", "1") }, {}, SavePolicy::allKeys, true));
    EXPECT_NO_THROW(anonymous.fetchRecord({ "a" }));
}

TEST_F(HttpBackEndTest, MalformedAndOversizedRequestsAreRefused)
{
    // Only the length is announced and no body follows, so the answer has to come from the header
    // alone: 999999 is above the 65536 bytes allowed.
    EXPECT_EQ(rawStatus("POST /fetch HTTP/1.1\r\nContent-Length: 999999\r\n\r\n"), "HTTP/1.1 413 Content Too Large");
    // The five bytes match the announced length, so only their content is at fault.
    EXPECT_EQ(rawStatus("POST /fetch HTTP/1.1\r\nContent-Length: 5\r\n\r\nnope!"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(rawStatus("GET /assets/../records HTTP/1.1\r\n\r\n"), "HTTP/1.1 404 Not Found");
    // A request line that cannot be parsed gets no answer: the connection is closed.
    EXPECT_EQ(rawStatus("GARBAGE\r\n\r\n"), "");
    // The 64 letters have the form of a hash, so the route is valid and the missing token decides.
    EXPECT_EQ(rawStatus("PUT /assets/" + std::string(64, 'a') + " HTTP/1.1\r\nContent-Length: 1\r\n\r\nx"),
        "HTTP/1.1 403 Forbidden");
}

TEST_F(HttpBackEndTest, RoutesMethodsAndFramingAreCheckedBeforeAnyBody)
{
    const std::string hash(64, 'c');
    struct Case {
        std::string request;
        std::string status;
    };
    // An unknown path gives 404, a known one with the wrong method 405. The GET announces five
    // bytes that are never sent, so waiting for them would only end in a time-out. A repeated
    // Content-Length is refused even though both say 2.
    const std::vector<Case> cases {
        { "POST /nowhere HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404 Not Found" },
        { "GET /nowhere HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found" },
        { "GET /fetch HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed" },
        { "DELETE /assets/" + hash + " HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed" },
        { "GET /assets/" + hash + " HTTP/1.1\r\nContent-Length: 5\r\n\r\n", "HTTP/1.1 400 Bad Request" },
        { "POST /fetch HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}", "HTTP/1.1 400 Bad Request" },
        { "GET /assets/" + hash + " HTTP/1.1\r\nX-Padding: " + std::string(40000, 'p') + "\r\n\r\n",
            "HTTP/1.1 431 Request Header Fields Too Large" },
    };
    for (const auto& c : cases) {
        // Cut to 60 characters, since the padded request would fill the log with 40000 letters.
        EXPECT_EQ(rawStatus(c.request), c.status) << c.request.substr(0, 60);
    }
}

TEST_F(HttpBackEndTest, OpenReadsAreBoundedInNamesAndCursors)
{
    nlohmann::json names = nlohmann::json::array();
    // Makes n0 to n1000, one name more than is taken. Erasing the first leaves exactly 1000, which
    // is answered with 200 even though none of these records exists.
    for (int i = 0; i < 1001; ++i) {
        names.push_back("n" + std::to_string(i));
    }
    EXPECT_EQ(post("/fetch", nlohmann::json { { "recordNames", names } }.dump()), "HTTP/1.1 413 Content Too Large");
    names.erase(names.begin());
    EXPECT_EQ(post("/fetch", nlohmann::json { { "recordNames", names } }.dump()), "HTTP/1.1 200 OK");

    // The offset is the largest unsigned 64-bit number, so adding even 1 would wrap it to 0. A
    // cursor is JSON text inside a JSON string, hence the two dumps.
    const nlohmann::json forged = { { "recordType", "Assets" }, { "prefix", "" }, { "offset", 18446744073709551615ull } };
    EXPECT_EQ(post("/continue", nlohmann::json { { "cursor", forged.dump() } }.dump()), "HTTP/1.1 400 Bad Request");

    // Bodies and cursors nested deeper than any reader takes are refused, not copied level by level.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // The 40000 bytes are below the read limit, so the expected status is 400 for the nesting and
    // not 413 for the size.
    EXPECT_EQ(post("/fetch", deep), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(post("/continue", nlohmann::json { { "cursor", deep } }.dump()), "HTTP/1.1 400 Bad Request");
}

TEST_F(HttpBackEndTest, AHeadMustArriveWithinOneDeadline)
{
    CloudHttpServerOptions options;
    options.ioTimeoutSeconds = 1;
    CloudHttpServer strict(storage_, options);
    // From here on connectRaw reaches the strict server. The fixture is made anew for each test,
    // so the old port need not be restored.
    port_ = strict.start();
    const int socket = connectRaw();
    const auto started = std::chrono::steady_clock::now();
    // There is no blank line at the end, so the head is never complete. Its 87 bytes at 100 ms
    // each would take 8.7 seconds, far beyond the one-second limit.
    const std::string head = "GET /assets/" + std::string(64, 'd') + " HTTP/1.1\r\n";
    bool closed = false;
    // One byte at a time, each well within a read's time-out.
    for (const char c : head) {
        // The closing can show in either call: as a failed send here, or as a recv of 0 below. A
        // recv of -1 only means that nothing has arrived yet, and MSG_DONTWAIT keeps it from
        // waiting out the ten seconds.
        if (::send(socket, &c, 1, MSG_NOSIGNAL) <= 0) {
            closed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char ignored;
        if (::recv(socket, &ignored, 1, MSG_DONTWAIT) == 0) {
            closed = true;
            break;
        }
    }
    ::close(socket);
    EXPECT_TRUE(closed) << "a trickled head holds the connection no longer than the deadline";
    // Four seconds leave a slow machine some room over the one-second limit, yet are less than
    // half of what the full head would take.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

TEST_F(HttpBackEndTest, UploadWhoseBytesDoNotMatchTheHashIsRefused)
{
    const std::string body = "content";
    // The right token is sent, so the request passes the write check and is refused for its bytes.
    const std::string status = rawStatus("PUT /assets/" + std::string(64, 'b') + " HTTP/1.1\r\nAuthorization: Bearer right-token\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(status, "HTTP/1.1 400 Bad Request");
    EXPECT_FALSE(std::filesystem::exists(storage_->assetPath(std::string(64, 'b'))));
}

TEST_F(HttpBackEndTest, DownloadProgressRisesToOne)
{
    // Saved straight into the store, so the client under test only downloads.
    storage_->modify({ record("big", std::string(8 << 20, 'x')) }, {}, SavePolicy::allKeys, true);
    auto http = client("");
    std::vector<double> fractions;
    const auto results = http.fetchRecords({ { "big" } }, std::nullopt,
        [&](const RecordID&, double fraction) { fractions.push_back(fraction); });
    ASSERT_TRUE(results[0].record);
    const auto downloaded = results[0].record->asset("asset")->fileURL;
    EXPECT_EQ(std::filesystem::file_size(downloaded), 8u << 20);
    ASSERT_FALSE(fractions.empty());
    // Equal neighbours count as sorted, so a fraction may be reported twice but must not fall.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST_F(HttpBackEndTest, BytesThatDoNotMatchTheirHashFailTheDownload)
{
    const std::string content = "the stored bytes";
    storage_->modify({ record("a", content) }, {}, SavePolicy::allKeys, true);
    // Stored assets are found by the hash of their content, so computing it here leads to the file
    // to overwrite.
    const std::string hash = contentHash({ reinterpret_cast<const std::uint8_t*>(content.data()), content.size() });
    // The same length, so only the hash of what arrives can tell.
    CloudTest::writeFile(storage_->assetPath(hash), "the stoned bytes");
    auto http = client("");
    EXPECT_EQ(codeOf([&] { http.fetchRecords({ { "a" } }, std::nullopt); }), ErrorCode::networkFailure);
    // Carries the hash and size but no path. A successful download would fill in fileURL; after a
    // failed one it has to stay empty.
    AssetFile asset { {}, hash, content.size() };
    EXPECT_EQ(codeOf([&] { http.downloadAsset(asset, {}); }), ErrorCode::networkFailure);
    EXPECT_TRUE(asset.fileURL.empty());
}

TEST_F(HttpBackEndTest, ADownloadedFileGoesWithTheLastRecordThatCarriesIt)
{
    storage_->modify({ record("a", "same"), record("b", "same") }, {}, SavePolicy::allKeys, true);
    auto http = client("");
    std::vector<RecordResult> heard;
    auto results = http.fetchRecords({ { "a" }, { "b" } }, std::nullopt, {},
        [&](const RecordResult& result) { heard.push_back(result); });
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_TRUE(results[0].record && results[1].record);
    // These are copies of the paths, so they can still be checked once the records are gone.
    const auto a = results[0].record->asset("asset")->fileURL;
    const auto b = results[1].record->asset("asset")->fileURL;
    EXPECT_NE(a, b) << "the same content fetched twice is two files";
    EXPECT_EQ(CloudTest::readFile(a), "same");
    const auto folder = a.parent_path();
    results.clear();
    EXPECT_TRUE(std::filesystem::exists(a)) << "a copy of the record still carries it";
    heard.clear();
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(b));
    // The files lie in one download folder, which must be left with nothing in it, not even a
    // partial file.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(HttpBackEndTest, ServerLostMidDownloadIsANetworkFailure)
{
    // 32 MiB, so that progress is reported while a good part of the bytes is still to come.
    storage_->modify({ record("big", std::string(32 << 20, 'y')) }, {}, SavePolicy::allKeys, true);
    auto http = client("");
    bool stopped = false;
    const ErrorCode code = codeOf([&] {
        http.fetchRecords({ { "big" } }, std::nullopt, [&](const RecordID&, double fraction) {
            // The server is stopped from inside the transfer, at the first fraction strictly
            // between 0 and 1. The flag keeps later reports from stopping it again and proves
            // below that the loss came midway.
            if (!stopped && fraction > 0 && fraction < 1) {
                stopped = true;
                server_->stop();
            }
        });
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(code, ErrorCode::networkFailure);
    // A new request to the stopped server has to give the same code as the broken transfer.
    EXPECT_EQ(codeOf([&] { http.fetchRecord({ "big" }); }), ErrorCode::networkFailure);
}
