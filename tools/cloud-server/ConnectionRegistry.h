// The server's open connections as its event thread sees them: which wait for a request head or a
// JSON body, and since when, so that a slow one is cut at its deadline however it trickles; and which
// are idle between requests, so that they go last when connections run short.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <vector>

namespace Cloud
{

class ConnectionRegistry
{
public:
	using Clock = std::chrono::steady_clock;
	struct Connection;

	ConnectionRegistry() = default;
	~ConnectionRegistry();
	ConnectionRegistry(const ConnectionRegistry&) = delete;
	ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

	// A new connection waits for its first head from now on.
	Connection* opened(int socket, Clock::time_point now);
	void closed(Connection* connection);

	// The request line arrived: the connection is no longer idle, its head's deadline still runs.
	void headStarted(Connection* connection);
	// A JSON body is read under its own deadline from now on.
	void receivingBody(Connection* connection, Clock::time_point now);
	// Working or sending: the connection's own time-outs hold it from here.
	void busy(Connection* connection);
	// Answered: idle until the next head, under a new deadline.
	void answered(Connection* connection, Clock::time_point now);

	// The sockets of connections whose head or body has waited `deadline` or longer; each is given
	// once, and the caller shuts it down.
	std::vector<int> overdue(Clock::time_point now, Clock::duration deadline);
	// The socket to shut to make room: the connection that has waited longest for a head it has not
	// finished, else the longest idle kept-alive one, never `spared` (the one that just came);
	// -1 when every other connection is at work.
	int makeRoom(const Connection* spared);

	std::size_t size() const { return open_; }

private:
	using List = std::list<Connection*>;

	void unlist(Connection* connection);
	void list(Connection* connection, List& into, Clock::time_point now);
	int shut(Connection* connection);

	// Each list in the order its connections entered it, so the oldest is at the front.
	List waitingForHead_;
	List receivingBody_;
	std::size_t open_ = 0;
};

} // namespace Cloud
