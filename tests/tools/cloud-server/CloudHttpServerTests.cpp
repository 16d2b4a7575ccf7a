// The server's HTTP under ordinary and hostile clients: framing the library now does, connections
// that cost no thread, slow heads and bodies cut at their deadline, heads under way closed before
// idle connections, spilled answers bounded in all and their slow readers dropped.
#include "CloudHttpServer.h"
#include "support/TemporaryFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace Cloud;
using namespace std::chrono_literals;

namespace
{

const std::string missingAsset = "/assets/" + std::string(64, 'c');

// One client connection with blocking reads that give up after ten seconds.
class Client
{
public:
	// A receive buffer other than 0 is set before connecting, so it bounds the window.
	explicit Client(std::uint16_t port, int receiveBuffer = 0) :
		socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
	{
		const timeval timeout{10, 0};
		::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
		if (receiveBuffer > 0)
		{
			::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
		}
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_port = htons(port);
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
	}
	~Client() { ::close(socket_); }
	Client(const Client&) = delete;
	Client& operator=(const Client&) = delete;

	bool connected() const { return connected_; }

	bool send(const std::string& bytes) { return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }

	// The status line of the next answer, its body read past; empty when the connection ends first.
	std::string answer()
	{
		std::size_t end;
		while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
		{
			if (!fill())
			{
				return {};
			}
		}
		const std::string head = buffer_.substr(0, end);
		buffer_.erase(0, end + 4);
		std::size_t length = 0;
		if (const auto at = head.find("Content-Length: "); at != std::string::npos)
		{
			length = std::stoul(head.substr(at + 16));
		}
		while (buffer_.size() < length)
		{
			if (!fill())
			{
				return {};
			}
		}
		body_ = buffer_.substr(0, length);
		buffer_.erase(0, length);
		return head.substr(0, head.find("\r\n"));
	}

	const std::string& body() const { return body_; }

	// The next answer's head alone; its body is left unread.
	std::string head()
	{
		std::size_t end;
		while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
		{
			if (!fill())
			{
				return {};
			}
		}
		const std::string head = buffer_.substr(0, end);
		buffer_.erase(0, end + 4);
		return head;
	}

	// Reads at most `most` bytes; 0 once the connection has ended.
	std::size_t readSome(std::size_t most)
	{
		std::string chunk(most, '\0');
		const ssize_t got = ::recv(socket_, chunk.data(), most, 0);
		return got > 0 ? static_cast<std::size_t>(got) : 0;
	}

	std::string request(const std::string& bytes) { return send(bytes) ? answer() : std::string(); }

	// Whether the server has closed the connection, without waiting.
	bool closedNow()
	{
		char byte;
		return ::recv(socket_, &byte, 1, MSG_DONTWAIT) == 0;
	}

	// Whether the server has closed the connection; waits at most the read time-out.
	bool closedByServer()
	{
		char byte;
		return ::recv(socket_, &byte, 1, 0) <= 0;
	}

private:
	bool fill()
	{
		char chunk[16384];
		const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
		if (got <= 0)
		{
			return false;
		}
		buffer_.append(chunk, static_cast<std::size_t>(got));
		return true;
	}

	int socket_;
	bool connected_ = false;
	std::string buffer_;
	std::string body_;
};

std::string get(const std::string& target)
{
	return "GET " + target + " HTTP/1.1\r\nHost: test\r\n\r\n";
}

std::string post(const std::string& target, const std::string& body)
{
	return "POST " + target + " HTTP/1.1\r\nHost: test\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class CloudHttpServerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		folder_ = MakeTemporaryFolder("cloud-http-server");
		storage_ = std::make_shared<FolderDatabase>(folder_ / "container");
	}

	void TearDown() override
	{
		server_.reset();
		std::filesystem::remove_all(folder_);
	}

	std::uint16_t start(CloudHttpServerOptions options = {})
	{
		options.writeToken = "token";
		server_ = std::make_unique<CloudHttpServer>(storage_, options);
		return server_->start();
	}

	std::filesystem::path folder_;
	std::shared_ptr<FolderDatabase> storage_;
	std::unique_ptr<CloudHttpServer> server_;
};

} // namespace

TEST_F(CloudHttpServerTest, HeadsAndBodiesAreFramedOneWayOnly)
{
	CloudHttpServerOptions options;
	options.maximumReadBytes = 1024;
	const auto port = start(options);
	const std::string names = R"({"recordNames":[]})";
	struct Case
	{
		const char* name;
		std::string request;
		std::string status;
	};
	const std::vector<Case> cases{
		{"bare line feeds", "GET " + missingAsset + " HTTP/1.1\nHost: test\n\n", "HTTP/1.1 404 Not Found"},
		{"a spaced field name", "POST /fetch HTTP/1.1\r\nTransfer-Encoding : chunked\r\nContent-Length: 2\r\n\r\n{}",
			"HTTP/1.1 400 Bad Request"},
		{"a chunked body",
			"POST /fetch HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"rec\r\nd\r\n" + names.substr(5) + "\r\n0\r\n\r\n",
			"HTTP/1.1 200 OK"},
		{"a chunked body past the limit",
			"POST /fetch HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n800\r\n" + std::string(2048, ' ') + "\r\n0\r\n\r\n",
			"HTTP/1.1 413 Content Too Large"},
		{"a chunked body far past the limit",
			"POST /fetch HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n" + std::string(1 << 20, ' ') + "\r\n0\r\n\r\n",
			""},
	};
	for (const auto& c : cases)
	{
		Client client(port);
		EXPECT_EQ(client.request(c.request), c.status) << c.name;
	}

	Client pipelined(port);
	ASSERT_TRUE(pipelined.send(post("/fetch", names) + get(missingAsset) + post("/fetch", names)));
	EXPECT_EQ(pipelined.answer(), "HTTP/1.1 200 OK");
	EXPECT_EQ(pipelined.body(), R"({"results":[]})");
	EXPECT_EQ(pipelined.answer(), "HTTP/1.1 404 Not Found");
	EXPECT_EQ(pipelined.answer(), "HTTP/1.1 200 OK") << "pipelined requests are answered in order";
}

TEST_F(CloudHttpServerTest, ASmallRefusedBodyStillGetsItsAnswer)
{
	const auto port = start();
	// Head and body arrive together; the refusal must not turn into a reset.
	for (int i = 0; i < 50; ++i)
	{
		Client client(port);
		const std::string body(30000, 'x');
		EXPECT_EQ(client.request("PUT /assets/" + std::string(64, 'a') + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body),
			"HTTP/1.1 403 Forbidden");
	}
}

TEST_F(CloudHttpServerTest, AThousandConnectionsCostNoThreadAndTheNextClientIsServed)
{
	rlimit files{};
	getrlimit(RLIMIT_NOFILE, &files);
	files.rlim_cur = files.rlim_max;
	setrlimit(RLIMIT_NOFILE, &files);
	if (files.rlim_cur < 2600)
	{
		GTEST_SKIP() << "needs 2,600 descriptors";
	}
	const auto port = start();
	std::vector<std::unique_ptr<Client>> held;
	for (int i = 0; i < 1000; ++i)
	{
		held.push_back(std::make_unique<Client>(port));
		ASSERT_TRUE(held.back()->connected());
		// Every fifth one is kept alive after an answer; the others say nothing.
		if (i % 5 == 0)
		{
			ASSERT_EQ(held.back()->request(get(missingAsset)), "HTTP/1.1 404 Not Found") << i;
		}
	}
	Client next(port);
	EXPECT_EQ(next.request(post("/fetch", R"({"recordNames":["none"]})")), "HTTP/1.1 200 OK");
	EXPECT_EQ(held.front()->request(get(missingAsset)), "HTTP/1.1 404 Not Found") << "a kept-alive one still works";
}

TEST_F(CloudHttpServerTest, HeadsUnderWayAreClosedBeforeIdleConnectionsWhenConnectionsRunShort)
{
	CloudHttpServerOptions options;
	options.maximumConnections = 16;
	options.eventThreads = 1;
	const auto port = start(options);
	std::vector<std::unique_ptr<Client>> idle;
	for (int i = 0; i < 6; ++i)
	{
		idle.push_back(std::make_unique<Client>(port));
		ASSERT_EQ(idle.back()->request(get(missingAsset)), "HTTP/1.1 404 Not Found") << "client " << i << " is served";
	}
	// Far more connections than fit, each in the middle of a head.
	std::vector<std::unique_ptr<Client>> trickling;
	for (int i = 0; i < 40; ++i)
	{
		trickling.push_back(std::make_unique<Client>(port));
		ASSERT_TRUE(trickling.back()->send("GET " + missingAsset));
		std::this_thread::sleep_for(2ms);
	}
	EXPECT_TRUE(trickling.front()->closedByServer()) << "the oldest head under way made room";
	for (std::size_t i = 0; i < idle.size(); ++i)
	{
		EXPECT_EQ(idle[i]->request(get(missingAsset)), "HTTP/1.1 404 Not Found") << "kept-alive client " << i << " still works";
	}
	Client next(port);
	EXPECT_EQ(next.request(get(missingAsset)), "HTTP/1.1 404 Not Found") << "a new client is served";
	EXPECT_EQ(trickling.back()->request(" HTTP/1.1\r\n\r\n"), "HTTP/1.1 404 Not Found") << "the newest head goes on";
}

// A client that reads with a small window, a few kilobytes at a time.
std::unique_ptr<Client> SlowReader(std::uint16_t port)
{
	return std::make_unique<Client>(port, 4096);
}

TEST_F(CloudHttpServerTest, SpilledAnswersAreBoundedInAllAndSlowReadersAreDropped)
{
	Record large("Assets", "large");
	large.fields["text"] = std::string(2 << 20, 'x');
	storage_->modify({large}, {}, SavePolicy::allKeys, true);
	// About 24 MB, well past what the sockets' buffers take.
	const std::string fetch = post("/fetch", nlohmann::json{{"recordNames", std::vector<std::string>(12, "large")}}.dump());

	CloudHttpServerOptions options;
	options.eventThreads = 1;
	options.maximumSpilledBytes = 40u << 20;
	options.minimumReadBytesPerSecond = 2u << 20;
	// Long enough for the refused answer below to be written in a slow (sanitizer) build while
	// the holder, which reads nothing yet, still holds its room.
	options.slowReaderGraceSeconds = 4.0;
	const auto port = start(options);

	auto holding = SlowReader(port);
	ASSERT_TRUE(holding->send(fetch));
	ASSERT_TRUE(holding->head().starts_with("HTTP/1.1 200 OK"));
	Client refused(port);
	EXPECT_EQ(refused.request(fetch), "HTTP/1.1 503 Service Unavailable") << "the spilled answers' room is taken";
	Client small(port);
	EXPECT_EQ(small.request(post("/fetch", R"({"recordNames":["none"]})")), "HTTP/1.1 200 OK") << "an answer in memory is still made";

	// The holder reads at about 256 KB/s, under the floor: it is dropped long before its answer ends,
	// and the room its answer held is given back while it still reads.
	const auto started = std::chrono::steady_clock::now();
	std::size_t read = 0;
	std::string status;
	while (status != "HTTP/1.1 200 OK" && std::chrono::steady_clock::now() - started < 20s)
	{
		for (int i = 0; i < 4; ++i)
		{
			read += holding->readSome(16 << 10);
			std::this_thread::sleep_for(60ms);
		}
		Client again(port);
		status = again.request(fetch);
		if (status == "HTTP/1.1 200 OK")
		{
			EXPECT_GT(again.body().size(), std::size_t(24) << 20) << "a reader that keeps up reads it whole";
		}
	}
	EXPECT_EQ(status, "HTTP/1.1 200 OK");
	for (std::size_t got; (got = holding->readSome(1 << 20)) > 0;)
	{
		read += got;
	}
	EXPECT_LT(read, std::size_t(12) << 20) << "the slow reader was dropped";
}

TEST_F(CloudHttpServerTest, ATrickledJsonBodyIsCutAtItsDeadline)
{
	CloudHttpServerOptions options;
	options.ioTimeoutSeconds = 1;
	const auto port = start(options);
	Client client(port);
	ASSERT_TRUE(client.send("POST /fetch HTTP/1.1\r\nContent-Length: 200\r\n\r\n{"));
	const auto started = std::chrono::steady_clock::now();
	bool closed = false;
	// One byte at a time, each well within the connection's time-out.
	for (int i = 0; i < 30 && !closed; ++i)
	{
		std::this_thread::sleep_for(100ms);
		closed = !client.send(" ") || client.closedNow();
	}
	EXPECT_TRUE(closed) << "a trickled body holds the connection no longer than the deadline";
	EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
}

TEST_F(CloudHttpServerTest, ASlowStoreHoldsUpOnlyTheRequestsThatWaitForIt)
{
	const std::string fetch = post("/fetch", R"({"recordNames":["none"]})");
	// One loop, so every connection shares the one whose answer is slow.
	struct Case
	{
		int slowAnswers;
		bool laterFetchWaits;
	};
	for (const Case c : {Case{1, true}, Case{2, false}})
	{
		SCOPED_TRACE(c.slowAnswers);
		CloudHttpServerOptions options;
		options.eventThreads = 1;
		options.workers = c.slowAnswers;
		const auto port = start(options);
		const int fetchesBefore = storage_->calls().fetchRecords;
		storage_->setDelay(24h);
		Client slow(port);
		ASSERT_TRUE(slow.send(fetch));
		for (int i = 0; i < 1000 && storage_->calls().fetchRecords == fetchesBefore; ++i)
		{
			std::this_thread::sleep_for(5ms);
		}
		ASSERT_GT(storage_->calls().fetchRecords, fetchesBefore);
		storage_->setDelay(0ms);

		Client other(port);
		for (int i = 0; i < 20; ++i)
		{
			const auto asked = std::chrono::steady_clock::now();
			ASSERT_EQ(other.request(get(missingAsset)), "HTTP/1.1 404 Not Found") << i;
			EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "assets are served while the store is slow";
		}
		Client later(port);
		ASSERT_TRUE(later.send(fetch));
		std::this_thread::sleep_for(300ms);
		if (c.laterFetchWaits)
		{
			EXPECT_FALSE(later.closedNow());
			EXPECT_EQ(other.request(get(missingAsset)), "HTTP/1.1 404 Not Found") << "the loop serves while fetches wait";
		}
		else
		{
			EXPECT_EQ(later.answer(), "HTTP/1.1 200 OK") << "a second answer's place is free";
		}
		storage_->releaseDelays();
		EXPECT_EQ(slow.answer(), "HTTP/1.1 200 OK");
		EXPECT_NE(slow.body().find("Record not found: none"), std::string::npos) << slow.body();
		if (c.laterFetchWaits)
		{
			EXPECT_EQ(later.answer(), "HTTP/1.1 200 OK");
		}
		EXPECT_EQ(slow.request(fetch), "HTTP/1.1 200 OK") << "the connection of the slow answer goes on";
		server_.reset();
	}
}
