// The cloud-server program: its help, its root folder, and requests refused before their bodies.
#include "HttpDatabase.h"
#include "HttpRecordDatabase.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

namespace
{

// Runs the server program as a process of its own and judges it from outside: by exit status and
// output, by answers read over loopback sockets, and by the memory figures the system keeps under
// /proc. SetUp makes a fresh folder with an empty container and a token file before a test starts
// a server on them. Raw sockets serve where a request must stop after its head or an answer must
// be counted without being kept; the client library only fills the store. The memory tests measure
// first, send their requests, then bound the growth, so that order must stay.
class CloudServerTool : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fFolder = MakeTemporaryFolder("cloud-server-tool");
		std::filesystem::create_directories(fFolder / "container");
		// The temporary stream closes at the end of this statement, so the file is complete before
		// a server reads it. The writers below send the token without the line feed, so the tests
		// rely on the server leaving it out.
		std::ofstream(fFolder / "token") << "tool-token\n";
	}
	void TearDown() override { std::filesystem::remove_all(fFolder); }

	std::filesystem::path fFolder;
};

// A figure of a process's memory ("VmRSS:" now, "VmHWM:" its peak), in kB.
long MemoryKilobytes(pid_t pid, const std::string& figure)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	for (std::string line; std::getline(status, line);)
	{
		if (line.starts_with(figure))
		{
			// From "VmRSS:   5120 kB" the six characters of the figure are cut; stol skips the
			// blanks and stops at the unit, giving 5120.
			return std::stol(line.substr(figure.size()));
		}
	}
	// Without such a process or line, -1 fails the ASSERT_GT(before, 0) of the tests.
	return -1;
}

long ResidentKilobytes(pid_t pid)
{
	return MemoryKilobytes(pid, "VmRSS:");
}

// Posts the body and reads the whole answer; gives its status line and counts its body bytes.
std::string PostCounting(int port, const std::string& target, const std::string& body, std::uint64_t& bodyBytes)
{
	const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
	// The limit holds for each read, not for the whole answer. A read that times out ends the loop
	// below like a closed connection, so a stalled answer shows as a short count.
	const timeval timeout{30, 0};
	::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
	// The read loop ends only when the connection does, since it never looks at the answer's
	// length; "Connection: close" makes the server end it.
	const std::string request = "POST " + target + " HTTP/1.1\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
	::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
	std::string head;
	bodyBytes = 0;
	std::vector<char> chunk(1 << 16);
	for (ssize_t got; (got = ::recv(socket, chunk.data(), chunk.size(), 0)) > 0;)
	{
		// The blank line may be split between two reads, so the head is gathered until it is
		// found. If 200 bytes are in and the blank line starts at 150, then 200 - 150 - 4 = 46 of
		// them are body. Later reads are counted and dropped, so the test itself never holds a
		// large answer.
		if (head.find("\r\n\r\n") == std::string::npos)
		{
			head.append(chunk.data(), static_cast<size_t>(got));
			if (const auto end = head.find("\r\n\r\n"); end != std::string::npos)
			{
				bodyBytes = head.size() - end - 4;
			}
			continue;
		}
		bodyBytes += static_cast<std::uint64_t>(got);
	}
	::close(socket);
	return head.substr(0, head.find("\r\n"));
}

// Sends a head announcing `length` body bytes and reads the answer's status line; then tries to send
// the body too. The answer must come while the body is still unsent.
std::string SendLargeBody(int port, const std::string& requestLine, std::size_t length)
{
	const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
	// Set for sending too: a server that neither reads nor closes would otherwise block the body
	// loop for good.
	const timeval timeout{10, 0};
	::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
	::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
	const std::string head = requestLine + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
	::send(socket, head.data(), head.size(), MSG_NOSIGNAL);
	char buffer[256] = {};
	// This read comes before any body byte is sent. A server that waited for the body would let it
	// time out, leaving an empty answer that matches no expected status.
	const auto got = ::recv(socket, buffer, sizeof buffer - 1, 0);
	const std::string chunk(1 << 20, 'x');
	for (std::size_t sent = 0; sent < length; sent += chunk.size())
	{
		// MSG_NOSIGNAL turns a write to a closed connection into an error; the signal sent
		// otherwise would end the test program.
		if (::send(socket, chunk.data(), std::min(chunk.size(), length - sent), MSG_NOSIGNAL) <= 0)
		{
			break; // the server has closed the connection
		}
	}
	::close(socket);
	const std::string answer(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
	return answer.substr(0, answer.find("\r\n"));
}

// A server whose freed memory the address sanitizer does not hold back, which would hide what the
// server itself keeps.
std::unique_ptr<ToolTest::ServerProcess> LeanServer(const std::filesystem::path& folder)
{
	const char* sanitizer = std::getenv("ASAN_OPTIONS");
	// Copied before setenv, which may invalidate the text getenv points to. Afterwards the pointer
	// only tells whether the variable was set.
	const std::string kept = sanitizer ? sanitizer : "";
	::setenv("ASAN_OPTIONS", (kept + ":quarantine_size_mb=4:thread_local_quarantine_size_kb=256").c_str(), 1);
	// A process inherits the environment it is started with, so the variable is changed just
	// before the start and put back just after it.
	auto server = std::make_unique<ToolTest::ServerProcess>(CLOUD_SERVER_PROGRAM, folder / "container", folder / "token");
	sanitizer ? ::setenv("ASAN_OPTIONS", kept.c_str(), 1) : ::unsetenv("ASAN_OPTIONS");
	return server;
}

// Saves public records of the type "Big", each with a text field of the size.
void SaveBigRecords(const ToolTest::ServerProcess& server, const std::vector<std::string>& names, std::size_t size)
{
	Cloud::HttpDatabaseOptions options;
	options.baseURL = server.Url();
	// Must match the content of the token file SetUp writes.
	options.writeToken = "tool-token";
	Cloud::HttpRecordDatabase writer(std::make_shared<Cloud::HttpDatabase>(options), Cloud::DatabaseScope::publicScope);
	for (const auto& name : names)
	{
		Cloud::TypedRecord record;
		record.recordType = "Big";
		record.recordID.recordName = name;
		record.fields["text"].value = std::string(size, 'x');
		writer.save(record);
	}
}

} // namespace

TEST_F(CloudServerTool, HelpNamesTheRoutesAndTheTokensForm)
{
	const auto help = ToolTest::Run({CLOUD_SERVER_PROGRAM, "--help"});
	EXPECT_EQ(help.status, 0);
	for (const char* part : {"GET  /assets/<sha-256>", "PUT  /assets/<sha-256>", "POST /fetch", "POST /query",
			 "POST /continue", "POST /modify", "Authorization: Bearer <token>", "--token-file"})
	{
		EXPECT_NE(help.output.find(part), std::string::npos) << part << "\n"
															 << help.output;
	}
	// An option without its value is a command line error and gives 2; the missing root below is
	// failed work and gives 1.
	EXPECT_EQ(ToolTest::Run({CLOUD_SERVER_PROGRAM, "--port"}).status, 2);
}

TEST_F(CloudServerTool, ARootThatDoesNotExistIsAnErrorAndIsNotMade)
{
	const auto missing = fFolder / "no such container";
	// The token file is a good one, so the root is the only thing wrong.
	const auto run = ToolTest::Run({CLOUD_SERVER_PROGRAM, "--root", missing.string(), "--token-file", (fFolder / "token").string()});
	EXPECT_EQ(run.status, 1);
	EXPECT_NE(run.output.find("does not exist"), std::string::npos) << run.output;
	EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(CloudServerTool, BodiesThatNoRouteTakesAreRefusedUnread)
{
	ToolTest::ServerProcess server(CLOUD_SERVER_PROGRAM, fFolder / "container", fFolder / "token");
	// Taken once the server is up but before its first request, so what it needs merely to run is
	// not counted as growth.
	const long before = ResidentKilobytes(server.Pid());
	ASSERT_GT(before, 0);
	// Has the length and digits of a SHA-256, so the asset requests are not refused for a
	// malformed name. SendLargeBody sends no Authorization header, which is why the PUT gets 403.
	const std::string hash(64, 'a');
	struct Case
	{
		std::string requestLine;
		std::string status;
	};
	const std::vector<Case> cases{
		{"GET /assets/" + hash + " HTTP/1.1", "HTTP/1.1 400 Bad Request"},
		{"PUT /assets/" + hash + " HTTP/1.1", "HTTP/1.1 403 Forbidden"},
		{"DELETE /assets/" + hash + " HTTP/1.1", "HTTP/1.1 405 Method Not Allowed"},
		{"POST /fetch HTTP/1.1", "HTTP/1.1 413 Content Too Large"},
		{"POST /elsewhere HTTP/1.1", "HTTP/1.1 404 Not Found"},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(SendLargeBody(server.Port(), c.requestLine, 99u << 20), c.status) << c.requestLine;
	}
	// The figures are in kB, so the bound is 16 MB; a single kept body of 99 MB would break it.
	EXPECT_LT(ResidentKilobytes(server.Pid()) - before, 16 * 1024) << "no refused body was kept in memory";
}

TEST_F(CloudServerTool, FetchesOfManyLargeRecordsHoldOneRecordAtATime)
{
	// Freed memory that the address sanitizer holds back would hide what the server itself keeps.
	const char* sanitizer = std::getenv("ASAN_OPTIONS");
	const std::string kept = sanitizer ? sanitizer : "";
	::setenv("ASAN_OPTIONS", (kept + ":quarantine_size_mb=4:thread_local_quarantine_size_kb=256").c_str(), 1);
	ToolTest::ServerProcess server(CLOUD_SERVER_PROGRAM, fFolder / "container", fFolder / "token");
	sanitizer ? ::setenv("ASAN_OPTIONS", kept.c_str(), 1) : ::unsetenv("ASAN_OPTIONS");

	Cloud::HttpDatabaseOptions options;
	options.baseURL = server.Url();
	options.writeToken = "tool-token";
	Cloud::HttpDatabase writer(options);
	Cloud::Record large("Assets", "large");
	large.fields["text"] = std::string(600 << 10, 'x');
	writer.modify({large}, {}, Cloud::SavePolicy::allKeys, true);
	// The peak never falls, so even a copy freed at once would show. It is taken after the save,
	// which puts the upload's own memory into the starting figure.
	const long before = MemoryKilobytes(server.Pid(), "VmHWM:");
	ASSERT_GT(before, 0);

	struct Case
	{
		int names;
		std::string status;
		std::uint64_t leastBytes;
	};
	// 1,000 copies would pass the answer's limit; 90 make an answer of about 54 MB.
	for (const Case& c : {Case{1000, "HTTP/1.1 413 Content Too Large", 0}, Case{90, "HTTP/1.1 200 OK", 90ull * (600 << 10)}})
	{
		// Repeating one name makes a large answer from a single stored record: 90 times 614,400
		// bytes is 55,296,000, the least the body may count, as the JSON around the texts only
		// adds to it.
		const std::string body = nlohmann::json{{"recordNames", std::vector<std::string>(c.names, "large")}}.dump();
		std::uint64_t bytes = 0;
		EXPECT_EQ(PostCounting(server.Port(), "/fetch", body, bytes), c.status) << c.names;
		EXPECT_GE(bytes, c.leastBytes) << c.names;
	}
	EXPECT_LT(MemoryKilobytes(server.Pid(), "VmHWM:") - before, 64 * 1024) << "no answer was held whole";
}

TEST_F(CloudServerTool, RecordFetchesAndQueriesHoldOneRecordAtATime)
{
	const auto server = LeanServer(fFolder);
	SaveBigRecords(*server, {"big"}, 4 << 20);
	const long before = MemoryKilobytes(server->Pid(), "VmHWM:");
	ASSERT_GT(before, 0);
	struct Case
	{
		int names;
		std::string status;
		std::uint64_t leastBytes;
	};
	// 100 copies of 4 MB pass the answer's limit; 12 make an answer of about 48 MB.
	const nlohmann::json id = Cloud::typedRecordIDToJson({"big", {}});
	// 12ull << 22 is 12 times 4 MB, the texts alone.
	for (const Case& c : {Case{100, "HTTP/1.1 413 Content Too Large", 0}, Case{12, "HTTP/1.1 200 OK", 12ull << 22}})
	{
		const std::string body = nlohmann::json{{"database", "public"}, {"recordIDs", std::vector<nlohmann::json>(c.names, id)}}.dump();
		std::uint64_t bytes = 0;
		EXPECT_EQ(PostCounting(server->Port(), "/records/fetch", body, bytes), c.status) << c.names;
		EXPECT_GE(bytes, c.leastBytes) << c.names;
	}
	// The answer of about 48 MB, held whole, would pass this bound of 40 MB.
	EXPECT_LT(MemoryKilobytes(server->Pid(), "VmHWM:") - before, 40 * 1024) << "no fetch answer was held whole";

	std::vector<std::string> names;
	for (int i = 0; i < 12; ++i)
	{
		// A query gives each stored record once, so its large answer needs distinct records,
		// unlike the repeated IDs above.
		names.push_back("many" + std::to_string(i));
	}
	SaveBigRecords(*server, names, 3 << 20);
	// Measured again because the peak already contains the fetches and the saves; what it grows by
	// from here belongs to the query.
	const long beforeQuery = MemoryKilobytes(server->Pid(), "VmHWM:");
	const std::string query = nlohmann::json{{"database", "public"}, {"recordType", "Big"},
		{"predicate", "TRUEPREDICATE"}, {"arguments", nlohmann::json::array()},
		{"zone", Cloud::zoneToJson({})}}
								  .dump();
	std::uint64_t bytes = 0;
	EXPECT_EQ(PostCounting(server->Port(), "/records/query", query, bytes), "HTTP/1.1 200 OK");
	// Twelve records of 3 MB and "big" with 4 MB make 40 MB. An answer that stopped after a first
	// part of the records would fall short.
	EXPECT_GE(bytes, (12ull * 3 + 4) << 20) << "every record, the first one's too";
	EXPECT_LT(MemoryKilobytes(server->Pid(), "VmHWM:") - beforeQuery, 24 * 1024) << "no query answer was held whole";
}
