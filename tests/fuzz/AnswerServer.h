// A loopback HTTP server of the fuzzing process that answers every request with the status and
// body set last, for the targets that read the cloud server's answers as a client does.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace VyrFuzz
{

namespace AnswerServer
{

inline std::mutex answerMutex;
inline std::string answerStatus = "200 OK";
inline std::string answerBody;

// Reads one request (head and Content-Length body), then answers it and closes.
inline void serve(int client)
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

inline std::uint16_t startServer()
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

// The status line's text and the body of every answer from now on.
inline void setAnswer(const std::string& status, const std::string& body)
{
	const std::lock_guard lock(answerMutex);
	answerStatus = status;
	answerBody = body;
}

// The statuses the first bytes of the inputs pick from.
inline const char* statusFor(std::uint8_t byte)
{
	static const char* const statuses[] = {"200 OK", "201 Created", "400 Bad Request", "404 Not Found", "413 Payload Too Large",
		"500 Internal Server Error", "503 Service Unavailable"};
	return statuses[byte % (sizeof statuses / sizeof *statuses)];
}

} // namespace AnswerServer

} // namespace VyrFuzz
