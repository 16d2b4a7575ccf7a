// Sends the input as raw bytes to the cloud server over a loopback socket, as any client may, then
// ends its side and reads whatever the server answers until it closes. The server runs for the
// whole campaign over a folder store of one record and one asset; its writes take the token
// "fuzz token", and its deadlines are short so that an input that stalls costs a second.
#include "CloudHttpServer.h"
#include "ContentHash.h"
#include "FolderDatabase.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::uint16_t serverPort()
{
	static const std::uint16_t port = []
	{
		const auto root = std::filesystem::path(P_tmpdir) / ("vyr-fuzz-http-" + std::to_string(::getpid()));
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root);
		auto database = std::make_shared<Cloud::FolderDatabase>(root);
		const std::string bytes = "an asset";
		const std::string hash = Cloud::contentHash({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
		std::filesystem::create_directories(database->assetPath(hash).parent_path());
		std::ofstream(database->assetPath(hash), std::ios::binary) << bytes;
		Cloud::Record record("Level", "first");
		record.fields["title"] = std::string("One");
		database->modify({record}, {}, Cloud::SavePolicy::allKeys, true);
		Cloud::CloudHttpServerOptions options;
		options.writeToken = "fuzz token";
		options.userTokens = {{"alice token", "alice"}};
		options.ioTimeoutSeconds = 1;
		options.maximumConnections = 64;
		options.workers = 2;
		options.eventThreads = 1;
		options.maximumJsonBytes = 1 << 20;
		options.maximumAssetBytes = 1 << 20;
		// Kept for the life of the process, as the server is.
		auto* server = new Cloud::CloudHttpServer(database, options);
		return server->start();
	}();
	return port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::uint16_t port = serverPort();
	const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	const timeval timeout{3, 0};
	::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
	::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(port);
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
	{
		__builtin_trap();
	}
	for (std::size_t sent = 0; sent < size;)
	{
		const ssize_t put = ::send(client, data + sent, size - sent, MSG_NOSIGNAL);
		if (put <= 0)
		{
			break;
		}
		sent += static_cast<std::size_t>(put);
	}
	::shutdown(client, SHUT_WR);
	char buffer[16384];
	while (::recv(client, buffer, sizeof buffer, 0) > 0)
	{
	}
	::close(client);
	return 0;
}
