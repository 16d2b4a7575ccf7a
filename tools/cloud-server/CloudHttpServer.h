// A loopback HTTP front for a container folder: reads are open, saves and deletes need the token
// given at start. The HTTP itself is GNU libmicrohttpd's, on a few event loops, so connections cost
// an event, not a thread; a loop's thread writes its JSON answers itself, and a loop whose answer
// takes long goes on with another thread.
#pragma once

#include "FolderDatabase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Cloud
{

// The routes: GET /assets/<sha-256 hex> (an asset's bytes), PUT /assets/<sha-256 hex> (stores them;
// needs the token), POST /fetch, /query and /continue (JSON reads), POST /modify (JSON saves and
// deletes; needs the token), and the games' record routes (RecordRoutes.h). The token is sent as
// "Authorization: Bearer <token>".
struct CloudHttpServerOptions
{
	// Empty: every save and delete is refused.
	std::string writeToken;
	// The users' tokens, each to its user: a record route's private database is the one of the user
	// whose token the request sends as "X-Cloud-User: <token>".
	std::map<std::string, std::string> userTokens;
	// The body of an authorised /modify; the open JSON routes take at most maximumReadBytes.
	std::size_t maximumJsonBytes = 16u << 20;
	std::size_t maximumReadBytes = 1u << 20;
	// The answer of any JSON route.
	std::size_t maximumAnswerBytes = 64u << 20;
	std::size_t maximumFetchNames = 1000;
	// What the answers that passed 1 MB and went to disk may hold in all while their clients read
	// them; past it a JSON request whose answer would spill is refused with 503.
	std::uint64_t maximumSpilledBytes = 1ull << 30;
	// A client reading a spilled answer slower than this, on average after its first
	// slowReaderGraceSeconds, is dropped, so a slow reader cannot hold the disk it takes.
	std::uint64_t minimumReadBytesPerSecond = 256u << 10;
	double slowReaderGraceSeconds = 1.0;
	// The body of an authorised asset PUT.
	std::size_t maximumAssetBytes = 256u << 20;
	// A request's head, and a JSON body, must each arrive within this; any other read or send may
	// stall this long.
	int ioTimeoutSeconds = 30;
	// Open connections; as they near it, connections whose head has not arrived are closed to make
	// room, then the longest idle ones.
	int maximumConnections = 4096;
	// JSON requests answered at once; each holds about one record at a time. While that many wait for
	// the store, further JSON requests wait too, and assets are still served.
	int workers = 8;
	// Event threads; the connections are spread over them. 0: one a core. Never more than a
	// quarter of maximumConnections.
	int eventThreads = 0;
};

class CloudHttpServer
{
public:
	CloudHttpServer(std::shared_ptr<FolderDatabase> database, CloudHttpServerOptions options);
	~CloudHttpServer();
	CloudHttpServer(const CloudHttpServer&) = delete;
	CloudHttpServer& operator=(const CloudHttpServer&) = delete;

	// Listens on 127.0.0.1; port 0 picks a free one. Returns the port. Throws std::system_error.
	std::uint16_t start(std::uint16_t port = 0);
	void stop();

private:
	class Running;

	const std::shared_ptr<FolderDatabase> database_;
	const CloudHttpServerOptions options_;
	std::unique_ptr<Running> running_;
};

} // namespace Cloud
