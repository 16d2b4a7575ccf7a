// What only the HTTP back end has: the write token, body limits, transfer progress and lost servers.
#include "DatabaseFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Cloud;

namespace {

class HttpBackEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = CloudTest::makeTemporaryFolder("cloud-http");
        storage_ = std::make_shared<FolderDatabase>(folder_ / "container");
        CloudHttpServerOptions options;
        options.writeToken = "right-token";
        options.maximumJsonBytes = 4096;
        server_ = std::make_unique<CloudHttpServer>(storage_, options);
        port_ = server_->start();
    }

    void TearDown() override
    {
        server_.reset();
        std::filesystem::remove_all(folder_);
    }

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
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[512] = {};
        const auto got = ::recv(socket, buffer, sizeof buffer - 1, 0);
        ::close(socket);
        const std::string answer(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
        return answer.substr(0, answer.find("\r\n"));
    }

    std::filesystem::path folder_;
    std::shared_ptr<FolderDatabase> storage_;
    std::unique_ptr<CloudHttpServer> server_;
    std::uint16_t port_ = 0;
};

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
    EXPECT_EQ(codeOf([&] { wrong.modify({}, { { "a" } }, SavePolicy::allKeys, true); }), ErrorCode::permissionFailure);
    EXPECT_NO_THROW(right.modify({ record("a", "1") }, {}, SavePolicy::allKeys, true));
    EXPECT_NO_THROW(anonymous.fetchRecord({ "a" }));
}

TEST_F(HttpBackEndTest, MalformedAndOversizedRequestsAreRefused)
{
    EXPECT_EQ(rawStatus("POST /fetch HTTP/1.1\r\nContent-Length: 999999\r\n\r\n"), "HTTP/1.1 413 Payload Too Large");
    EXPECT_EQ(rawStatus("POST /fetch HTTP/1.1\r\nContent-Length: 5\r\n\r\nnope!"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(rawStatus("GET /assets/../records HTTP/1.1\r\n\r\n"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(rawStatus("GARBAGE\r\n\r\n"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(rawStatus("PUT /assets/" + std::string(64, 'a') + " HTTP/1.1\r\nContent-Length: 1\r\n\r\nx"),
        "HTTP/1.1 403 Forbidden");
}

TEST_F(HttpBackEndTest, UploadWhoseBytesDoNotMatchTheHashIsRefused)
{
    const std::string body = "content";
    const std::string status = rawStatus("PUT /assets/" + std::string(64, 'b') + " HTTP/1.1\r\nAuthorization: Bearer right-token\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(status, "HTTP/1.1 400 Bad Request");
    EXPECT_FALSE(std::filesystem::exists(storage_->assetPath(std::string(64, 'b'))));
}

TEST_F(HttpBackEndTest, DownloadProgressRisesToOne)
{
    storage_->modify({ record("big", std::string(8 << 20, 'x')) }, {}, SavePolicy::allKeys, true);
    auto http = client("");
    std::vector<double> fractions;
    const auto results = http.fetchRecords({ { "big" } }, std::nullopt,
        [&](const RecordID&, double fraction) { fractions.push_back(fraction); });
    ASSERT_TRUE(results[0].record);
    EXPECT_EQ(std::filesystem::file_size(results[0].record->asset("asset")->fileURL), 8u << 20);
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST_F(HttpBackEndTest, ServerLostMidDownloadIsANetworkFailure)
{
    storage_->modify({ record("big", std::string(32 << 20, 'y')) }, {}, SavePolicy::allKeys, true);
    auto http = client("");
    bool stopped = false;
    const ErrorCode code = codeOf([&] {
        http.fetchRecords({ { "big" } }, std::nullopt, [&](const RecordID&, double fraction) {
            if (!stopped && fraction > 0 && fraction < 1) {
                stopped = true;
                server_->stop();
            }
        });
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(code, ErrorCode::networkFailure);
    EXPECT_EQ(codeOf([&] { http.fetchRecord({ "big" }); }), ErrorCode::networkFailure);
}
