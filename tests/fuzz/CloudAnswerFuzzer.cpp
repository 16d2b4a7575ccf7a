// Reads the input as the cloud client reads the server's answers: a loopback server of this
// process answers every request with the input's body, and the client fetches, queries, continues
// and modifies against it. The first byte picks the call, the second the HTTP status.
#include "HttpDatabase.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{

std::mutex answerMutex;
std::string answerStatus = "200 OK";
std::string answerBody;

// Reads one request (head and Content-Length body), then answers it and closes.
void serve(int client)
{
	std::string request;
	char buffer[4096];
	std::size_t headEnd = std::string::npos;
	while (headEnd == std::string::npos)
	{
		const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
		if (got <= 0)
		{
			::close(client);
			return;
		}
		request.append(buffer, static_cast<std::size_t>(got));
		headEnd = request.find("\r\n\r\n");
	}
	std::size_t length = 0;
	if (const auto field = request.find("Content-Length: "); field != std::string::npos && field < headEnd)
	{
		length = std::stoul(request.substr(field + 16));
	}
	while (request.size() < headEnd + 4 + length)
	{
		const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
		if (got <= 0)
		{
			break;
		}
		request.append(buffer, static_cast<std::size_t>(got));
	}
	std::string answer;
	{
		const std::lock_guard lock(answerMutex);
		answer = "HTTP/1.1 " + answerStatus + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
			std::to_string(answerBody.size()) + "\r\n\r\n" + answerBody;
	}
	for (std::size_t sent = 0; sent < answer.size();)
	{
		const ssize_t put = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
		if (put <= 0)
		{
			break;
		}
		sent += static_cast<std::size_t>(put);
	}
	::close(client);
}

std::uint16_t startServer()
{
	const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t size = sizeof address;
	if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 64) != 0 ||
		::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
	{
		__builtin_trap();
	}
	std::thread([listener]
		{
			for (;;)
			{
				const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
				if (client >= 0)
				{
					std::thread(serve, client).detach();
				}
			} })
		.detach();
	return ntohs(address.sin_port);
}

Cloud::HttpDatabase& database()
{
	static Cloud::HttpDatabase instance([]
		{
			Cloud::HttpDatabaseOptions options;
			options.baseURL = "http://127.0.0.1:" + std::to_string(startServer());
			options.writeToken = "fuzz token";
			options.requestTimeout = std::chrono::seconds(5);
			options.stallTimeout = std::chrono::seconds(5);
			options.maximumJsonBytes = 1 << 20;
			return options; }());
	return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
	{
		return 0;
	}
	static const char* const statuses[] = {"200 OK", "201 Created", "400 Bad Request", "404 Not Found", "413 Payload Too Large",
		"500 Internal Server Error", "503 Service Unavailable"};
	{
		const std::lock_guard lock(answerMutex);
		answerStatus = statuses[data[1] % (sizeof statuses / sizeof *statuses)];
		answerBody.assign(reinterpret_cast<const char*>(data + 2), size - 2);
	}
	Cloud::HttpDatabase& cloud = database();
	try
	{
		switch (data[0] % 5)
		{
		case 0:
			cloud.fetchRecords({{"first"}, {"second"}}, std::nullopt);
			break;
		case 1:
			cloud.fetchRecord({"first"});
			break;
		case 2:
			cloud.query({"Level", "", std::nullopt}, std::nullopt, 10);
			break;
		case 3:
			cloud.continueQuery({"cursor"}, std::nullopt, 10);
			break;
		default:
		{
			Cloud::Record record("Level", "first");
			record.fields["title"] = std::string("fuzz");
			cloud.modify({record}, {{"second"}}, Cloud::SavePolicy::changedKeys, false);
			break;
		}
		}
	}
	catch (const Cloud::CloudError&)
	{
	}
	return 0;
}
