/*
 * Subscribes a non-blocking netlink socket to the kernel's link, address and route groups. Poll
 * empties its queue and counts any message as a change without parsing it, so several changes
 * between two polls give a single true.
 */
#include "linux/Network/Vyr_NetworkChangeMonitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Vyr
{

NetworkChangeMonitor::NetworkChangeMonitor() :
	fSocket(socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE))
{
	if (fSocket < 0)
	{
		return;
	}
	sockaddr_nl address = {};
	address.nl_family = AF_NETLINK;
	address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
	if (bind(fSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
	{
		close(fSocket);
		// Marks the monitor as not watching, so that Poll returns false and the destructor does
		// not close the descriptor again.
		fSocket = -1;
	}
}

NetworkChangeMonitor::~NetworkChangeMonitor()
{
	if (fSocket >= 0)
	{
		close(fSocket);
	}
}

bool NetworkChangeMonitor::Poll()
{
	if (fSocket < 0)
	{
		return false;
	}
	bool changed = false;
	char buffer[8192];
	for (;;)
	{
		const ssize_t got = recv(fSocket, buffer, sizeof(buffer), 0);
		if (got > 0)
		{
			changed = true;
		}
		else if (got < 0 && errno == EINTR)
		{
			continue;
		}
		else if (got < 0 && errno == ENOBUFS)
		{
			// The kernel dropped notifications: something changed all the same.
			changed = true;
		}
		else
		{
			// Normally reached with EAGAIN, once the queue is empty.
			return changed;
		}
	}
}

} // namespace Vyr
