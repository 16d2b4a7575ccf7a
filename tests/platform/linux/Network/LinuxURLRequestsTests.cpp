// The host's URL requests against a loopback server started by the test: answers, a 404,
// downloads into a file, time-outs with and without a body, and refused headers.
#include "linux/Network/Vyr_LinuxURLRequests.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

// Answers "/hello" with 200, "/slow" never, everything else with 404; it records the last request.
class LoopbackServer
{
public:
	// The port stays 0 in the zeroed address, so the system picks a free one and getsockname reads
	// it back for URL. The thread starts last, when the socket already listens.
	LoopbackServer()
	{
		fSocket = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in address = {};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		socklen_t length = sizeof(address);
		getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length);
		fPort = ntohs(address.sin_port);
		listen(fSocket, 8);
		fThread = std::thread([this]
			{ Serve(); });
	}
	// The flag goes up before the shutdown, which makes a blocked accept fail and lets Serve
	// return. The join comes last, as a joinable std::thread must not be destroyed.
	~LoopbackServer()
	{
		fStopping = true;
		shutdown(fSocket, SHUT_RDWR);
		close(fSocket);
		fThread.join();
	}

	std::string URL(const char* path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }

	// Stored before the answer goes out, so a test looks at it after Perform has returned.
	std::string lastRequest;

private:
	// Clients are served one after another on a single thread, so a held "/slow" request keeps the
	// next one waiting until its client disconnects.
	void Serve()
	{
		while (!fStopping)
		{
			const int client = accept(fSocket, nullptr, nullptr);
			if (client < 0)
			{
				return;
			}
			char buffer[4096];
			const ssize_t count = recv(client, buffer, sizeof(buffer) - 1, 0);
			// A failed or empty read gives an empty request, which matches no path and falls
			// through to the 404.
			const std::string request(buffer, count > 0 ? size_t(count) : 0);
			lastRequest = request;
			if (request.find(" /slow ") != std::string::npos)
			{
				// Held open without an answer until the client gives up.
				while (!fStopping && recv(client, buffer, sizeof(buffer), 0) > 0)
				{
				}
				close(client);
				continue;
			}
			// The spaces on both sides match the whole path of the request line, so "/hello2"
			// would not be found.
			const bool found = request.find(" /hello ") != std::string::npos;
			const std::string body = found ? std::string("hello\0world", 11) : "not here";
			// The length is taken from the body, 11 for the greeting with its zero byte and 8 for
			// "not here".
			const std::string answer = std::string("HTTP/1.1 ") + (found ? "200 OK" : "404 Not Found") +
				"\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
			// MSG_NOSIGNAL turns a write to a client that has gone into an error return; otherwise
			// SIGPIPE could end the test process.
			send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
			close(client);
		}
	}

	int fSocket = -1;
	int fPort = 0;
	// Atomic because the destructor sets it on the test's thread while Serve reads it on its own.
	std::atomic<bool> fStopping{false};
	std::thread fThread;
};

// Makes a blocking call out of a callback: it polls about every 5 ms until the callback has stored
// the response, and fails the test if that takes 20 seconds. The time handed back runs from before
// Start to the end of the loop.
Vyr::LinuxURLRequests::Response Perform(Vyr::LinuxURLRequests& requests, const Vyr::LinuxURLRequests::Request& request,
	double& seconds)
{
	Vyr::LinuxURLRequests::Response answer;
	bool done = false;
	const auto start = std::chrono::steady_clock::now();
	// An empty string from Start means the request was accepted; a refusal returns its reason.
	EXPECT_EQ("", requests.Start(request, [&](const Vyr::LinuxURLRequests::Response& response)
					  {
		answer = response;
		done = true; }));
	while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
	{
		requests.Poll();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	EXPECT_TRUE(done);
	return answer;
}

TEST(LinuxURLRequests, AnswersErrorsAndDownloads)
{
	LoopbackServer server;
	Vyr::LinuxURLRequests requests;
	double seconds = 0;

	Vyr::LinuxURLRequests::Request hello;
	hello.url = server.URL("/hello");
	hello.headers = {{"X-Game", "tests"}};
	auto response = Perform(requests, hello, seconds);
	EXPECT_EQ(200, response.status);
	EXPECT_FALSE(response.isError);
	EXPECT_EQ(std::string("hello\0world", 11), response.text);
	EXPECT_NE(std::string::npos, server.lastRequest.find("X-Game: tests\r\n"));

	Vyr::LinuxURLRequests::Request missing;
	missing.url = server.URL("/missing");
	response = Perform(requests, missing, seconds);
	EXPECT_EQ(404, response.status) << "a 404 is an answer, not an error";
	EXPECT_FALSE(response.isError);
	EXPECT_EQ("not here", response.text);

	const TemporaryFolder folder("vyr-download");
	// Copied from hello, so only the file path differs from the first request.
	Vyr::LinuxURLRequests::Request download = hello;
	download.filePath = folder.PathFor("saved.bin");
	response = Perform(requests, download, seconds);
	// With a file path set, the response's text is that path, and the body is found in the file.
	EXPECT_EQ(download.filePath, response.text);
	std::ifstream saved(download.filePath, std::ios::binary);
	EXPECT_EQ(std::string("hello\0world", 11), std::string(std::istreambuf_iterator<char>(saved), {}));
	EXPECT_EQ(0, requests.GetActiveCount());
}

TEST(LinuxURLRequests, RequestsTimeOutWithOrWithoutABody)
{
	LoopbackServer server;
	Vyr::LinuxURLRequests requests;
	for (const bool withBody : {true, false})
	{
		Vyr::LinuxURLRequests::Request slow;
		slow.url = server.URL("/slow");
		slow.method = withBody ? "POST" : "GET";
		// The body is filled in for the GET too; hasBody alone tells the two rounds apart.
		slow.body = "payload";
		slow.hasBody = withBody;
		slow.timeoutSeconds = 1;
		double seconds = 0;
		const auto response = Perform(requests, slow, seconds);
		EXPECT_TRUE(response.isError) << slow.method;
		// No HTTP answer arrived, so the status is -1, unlike the 404 above, which is a real
		// status and no error.
		EXPECT_EQ(-1, response.status);
		EXPECT_EQ(Vyr::LinuxURLRequests::kTimedOutMessage, response.text);
		EXPECT_GT(seconds, 0.9);
		// Well under Perform's limit of 20 seconds, so it is the request's own one-second time-out
		// that ended the wait.
		EXPECT_LT(seconds, 10.0);
	}
}

TEST(LinuxURLRequests, HeadersWithLineBreaksAreRefused)
{
	Vyr::LinuxURLRequests requests;
	// A line break in a value or name would start another header line, and a colon in a name would
	// move the point where the value begins.
	const std::pair<std::string, std::string> kBad[] = {
		{"X-Evil", "a\r\nInjected: yes"},
		{"X-Evil\n", "a"},
		{"X-Evil: b", "a"},
	};
	for (const auto& header : kBad)
	{
		Vyr::LinuxURLRequests::Request request;
		request.url = "http://127.0.0.1:9/";
		request.headers = {header};
		// The refusal comes from Start itself, so no callback is needed and nothing is polled.
		EXPECT_NE("", requests.Start(request, nullptr)) << header.first;
	}
	// A refused request must not stay behind among the active ones.
	EXPECT_EQ(0, requests.GetActiveCount());
}

} // namespace
