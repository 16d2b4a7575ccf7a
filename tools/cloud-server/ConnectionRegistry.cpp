/*
 * Tracks which open connections may be cut. A connection sits in at most one of two lists while it
 * waits for a head or a body, and in neither while it works or once it has been shut. Entering a
 * list stamps the time and appends, so the oldest is at the front, where overdue() and makeRoom()
 * start looking. Both only hand back sockets; the record itself lives on until closed() deletes
 * it.
 */
#include "ConnectionRegistry.h"

namespace Cloud
{

struct ConnectionRegistry::Connection
{
	int socket;
	Clock::time_point since;
	// Answered, and no request line arrived since: idle between requests.
	bool keptAlive = false;
	// Shut down already: the library will close it.
	bool shut = false;
	List* listedIn = nullptr;
	List::iterator position;
};

ConnectionRegistry::~ConnectionRegistry()
{
	// The records are not deleted here, only detached from lists that are about to go.
	for (List* list : {&waitingForHead_, &receivingBody_})
	{
		for (Connection* connection : *list)
		{
			connection->listedIn = nullptr;
		}
	}
}

ConnectionRegistry::Connection* ConnectionRegistry::opened(int socket, Clock::time_point now)
{
	auto* connection = new Connection{socket, now, false, false, nullptr, {}};
	++open_;
	list(connection, waitingForHead_, now);
	return connection;
}

void ConnectionRegistry::closed(Connection* connection)
{
	if (!connection)
	{
		return;
	}
	unlist(connection);
	--open_;
	delete connection;
}

void ConnectionRegistry::headStarted(Connection* connection)
{
	connection->keptAlive = false;
}

void ConnectionRegistry::receivingBody(Connection* connection, Clock::time_point now)
{
	if (!connection->shut)
	{
		list(connection, receivingBody_, now);
	}
}

void ConnectionRegistry::busy(Connection* connection)
{
	unlist(connection);
}

void ConnectionRegistry::answered(Connection* connection, Clock::time_point now)
{
	connection->keptAlive = true;
	// A shut connection stays off the lists, or overdue() would hand out its socket a second time.
	if (!connection->shut)
	{
		list(connection, waitingForHead_, now);
	}
}

std::vector<int> ConnectionRegistry::overdue(Clock::time_point now, Clock::duration deadline)
{
	std::vector<int> sockets;
	for (List* list : {&waitingForHead_, &receivingBody_})
	{
		// shut() unlists the front, which moves the loop on. With a deadline of 10 s at time 15,
		// entries since 0 and 4 are taken and one since 12 ends the loop.
		while (!list->empty() && now - list->front()->since >= deadline)
		{
			sockets.push_back(shut(list->front()));
		}
	}
	return sockets;
}

int ConnectionRegistry::makeRoom(const Connection* spared)
{
	// A head that has not arrived is what a trickling client holds; an idle kept-alive connection
	// is an ordinary client's, which it will use again.
	for (Connection* connection : waitingForHead_)
	{
		if (!connection->keptAlive && connection != spared)
		{
			return shut(connection);
		}
	}
	for (Connection* connection : waitingForHead_)
	{
		if (connection != spared)
		{
			return shut(connection);
		}
	}
	return -1;
}

void ConnectionRegistry::unlist(Connection* connection)
{
	if (connection->listedIn)
	{
		connection->listedIn->erase(connection->position);
		connection->listedIn = nullptr;
	}
}

void ConnectionRegistry::list(Connection* connection, List& into, Clock::time_point now)
{
	unlist(connection);
	connection->since = now;
	connection->position = into.insert(into.end(), connection);
	connection->listedIn = &into;
}

int ConnectionRegistry::shut(Connection* connection)
{
	unlist(connection);
	connection->shut = true;
	return connection->socket;
}

} // namespace Cloud
