// Load on cloud-server programs, one after the other in the same run: kept-alive clients asking
// for an asset and a record in turn, as soon as they are answered or after a pause of their own
// (--pace, in milliseconds), sockets that trickle a head one
// byte every two seconds (and connect again when cut), and a new client every 20 ms. Prints, per
// server, requests per second, latency percentiles, the kept-alive clients never served and the
// new clients served.
// usage: cloud-server-load [--clients N] [--tricklers M] [--seconds S] [--pace MS] PROGRAM...
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// For each round and program, main starts the server as a child process, seeds it over HTTP and
// lets four threads load it until a common end time, then stops it and removes its folder. Each
// thread has its own Load, which drives all its kept-alive and trickling sockets from one epoll
// loop. Counts are kept in locals and added to the shared Results under its mutex when a loop
// ends, so the threads do not contend while they measure. The percentiles are taken after the
// join, when no other thread uses the results.
const std::string token = "load-token";

struct Server
{
	pid_t pid = -1;
	int port = 0;
};

// Waits for the first line the server prints and takes the port after its last colon, so
// "listening on host:8080" gives 8080. Anything else ends the whole run.
Server startServer(const std::string& program, const std::filesystem::path& root)
{
	std::filesystem::create_directories(root / "container");
	// The temporary stream is closed at the end of this statement, so the token is written before
	// the server starts.
	std::ofstream(root / "token") << token << "\n";
	int out[2];
	if (::pipe(out) != 0)
	{
		std::exit(1);
	}
	Server server;
	server.pid = ::fork();
	if (server.pid == 0)
	{
		::dup2(out[1], 1);
		::execl(program.c_str(), program.c_str(), "--root", (root / "container").c_str(), "--token-file",
			(root / "token").c_str(), static_cast<char*>(nullptr));
		// Reached only when execl fails. _Exit leaves out the exit handlers and the stdio buffers
		// copied from the parent.
		std::_Exit(127);
	}
	::close(out[1]);
	std::string line;
	char c;
	// The parent has closed its own write end, so a child that dies gives end of file here instead
	// of a read that waits for ever.
	while (::read(out[0], &c, 1) == 1 && c != '\n')
	{
		line += c;
	}
	::close(out[0]);
	const auto colon = line.rfind(':');
	if (!line.starts_with("listening on") || colon == std::string::npos)
	{
		std::fprintf(stderr, "%s did not start: %s\n", program.c_str(), line.c_str());
		std::exit(1);
	}
	server.port = std::stoi(line.substr(colon + 1));
	return server;
}

// A non-blocking socket is returned while its connection is still being made; Load::send retries
// until it is up. TCP_NODELAY lets the tricklers' single bytes leave without being gathered.
int connectTo(int port, bool blocking)
{
	const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
	const int yes = 1;
	::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
	return socket;
}

// One blocking request for the set-up; gives the status code.
int requestOnce(int port, const std::string& request)
{
	const int socket = connectTo(port, true);
	::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
	char buffer[512] = {};
	const ssize_t got = ::recv(socket, buffer, sizeof buffer - 1, 0);
	::close(socket);
	// The status code follows the nine characters of "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200;
	// a shorter answer or an error gives 0.
	return got > 12 ? std::atoi(buffer + 9) : 0;
}

std::string sha256Hex(const std::string& bytes)
{
	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int size = 0;
	EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
	std::string out;
	char pair[3];
	for (unsigned int i = 0; i < size; ++i)
	{
		std::snprintf(pair, sizeof pair, "%02x", digest[i]);
		out += pair;
	}
	return out;
}

// A 4 kB asset and a record that carries it.
std::string seed(int port)
{
	const std::string content(4096, 'a');
	const std::string hash = sha256Hex(content);
	// The asset goes up before the record that names its hash and size.
	requestOnce(port, "PUT /assets/" + hash + " HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: 4096\r\nConnection: close\r\n\r\n" + content);
	const std::string body = R"({"saves":[{"recordType":"Assets","recordName":"small","fields":{"path":{"string":"small"},"hashpath":{"string":"small"},"asset":{"asset":{"hash":")" + hash + R"(","size":4096}}}}],"deletes":[],"policy":"allKeys","atomic":true})";
	requestOnce(port, "POST /modify HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
	return hash;
}

struct Results
{
	std::mutex mutex;
	std::vector<double> latencies; // milliseconds
	long requests = 0;
	long neverServed = 0;
	long newcomers = 0;
	long newcomersServed = 0;
};

// A socket of the load: its role, what it waits for and since when.
struct Peer
{
	enum class Role
	{
		ordinary,
		trickler
	} role;
	// Position in the vector of peers, carried in the epoll event to lead back from a ready socket
	// to its peer.
	std::uint32_t index = 0;
	int socket = -1;
	std::string buffer;
	// Taken before the first attempt to send, so time spent waiting for the connection counts as
	// latency.
	Clock::time_point sent;
	// Answered, and the next request is due then.
	bool waiting = false;
	Clock::time_point due;
	Clock::time_point nextByte;
	std::size_t trickled = 0;
	// Like served, it is kept across a reconnection, so the alternation of requests goes on where
	// it was.
	int turn = 0;
	long served = 0;
};

class Load
{
public:
	// The Content-Length of 25 in fetch_ is the exact size of its JSON body and must change with
	// it. These requests carry no token; only the set-up sends one.
	Load(int port, std::string hash, Clock::time_point end, std::chrono::milliseconds pace) :
		port_(port),
		end_(end),
		pace_(pace),
		asset_("GET /assets/" + hash + " HTTP/1.1\r\nHost: load\r\n\r\n"),
		fetch_("POST /fetch HTTP/1.1\r\nHost: load\r\nContent-Length: 25\r\n\r\n{\"recordNames\":[\"small\"]}")
	{
	}

	void run(int ordinary, int tricklers, bool newcomers, Results& results)
	{
		events_ = ::epoll_create1(EPOLL_CLOEXEC);
		std::vector<Peer> peers(static_cast<std::size_t>(ordinary + tricklers));
		for (std::size_t i = 0; i < peers.size(); ++i)
		{
			peers[i].role = static_cast<int>(i) < ordinary ? Peer::Role::ordinary : Peer::Role::trickler;
			peers[i].index = static_cast<std::uint32_t>(i);
			open(peers[i]);
		}
		std::vector<double> latencies;
		long requests = 0;
		long newcomerCount = 0;
		long newcomersServed = 0;
		Clock::time_point nextNewcomer = Clock::now();
		epoll_event ready[256];
		while (Clock::now() < end_)
		{
			// The 20 ms limit lets due requests, trickled bytes and newcomers have their turn even
			// when no socket is ready.
			const int count = ::epoll_wait(events_, ready, 256, 20);
			const auto now = Clock::now();
			for (int i = 0; i < count; ++i)
			{
				Peer& peer = peers[ready[i].data.u32];
				char chunk[65536];
				// One read per event is enough: the watch is level-triggered, so bytes left behind
				// make the socket ready again.
				const ssize_t got = ::recv(peer.socket, chunk, sizeof chunk, 0);
				if (got == 0 || (got < 0 && errno != EAGAIN))
				{
					reopen(peer);
					continue;
				}
				// What a trickler receives is read and dropped, otherwise its socket would stay
				// ready and keep waking the loop.
				if (got < 0 || peer.role == Peer::Role::trickler)
				{
					continue;
				}
				peer.buffer.append(chunk, static_cast<std::size_t>(got));
				while (answerComplete(peer.buffer))
				{
					latencies.push_back(std::chrono::duration<double, std::milli>(now - peer.sent).count());
					++requests;
					++peer.served;
					// With a pace of 0 this is already due, so the loop below sends the next
					// request in the same pass.
					peer.due = now + pace_;
					peer.waiting = true;
				}
			}
			for (auto& peer : peers)
			{
				if (peer.role == Peer::Role::ordinary && peer.waiting && now >= peer.due)
				{
					peer.waiting = false;
					send(peer);
				}
			}
			for (auto& peer : peers)
			{
				if (peer.role == Peer::Role::trickler && now >= peer.nextByte)
				{
					// The last four bytes, which make the blank line, are left out, so the head
					// never ends: after asset_.size() - 4 bytes it starts again from the first.
					const char byte = asset_[peer.trickled++ % (asset_.size() - 4)];
					::send(peer.socket, &byte, 1, MSG_NOSIGNAL);
					peer.nextByte = now + std::chrono::seconds(2);
				}
			}
			if (newcomers && now >= nextNewcomer)
			{
				// Counted from now and not from the missed time, so a newcomer that took 500 ms is
				// followed by one more, not by a burst of 25.
				nextNewcomer = now + std::chrono::milliseconds(20);
				++newcomerCount;
				newcomersServed += newcomer() ? 1 : 0;
			}
		}
		std::lock_guard lock(results.mutex);
		results.latencies.insert(results.latencies.end(), latencies.begin(), latencies.end());
		results.requests += requests;
		results.newcomers += newcomerCount;
		results.newcomersServed += newcomersServed;
		for (auto& peer : peers)
		{
			results.neverServed += peer.role == Peer::Role::ordinary && peer.served == 0 ? 1 : 0;
			::close(peer.socket);
		}
		::close(events_);
	}

private:
	void open(Peer& peer)
	{
		peer.socket = connectTo(port_, false);
		peer.buffer.clear();
		peer.trickled = 0;
		peer.nextByte = Clock::now();
		epoll_event watch{};
		watch.events = EPOLLIN;
		watch.data.u32 = peer.index;
		::epoll_ctl(events_, EPOLL_CTL_ADD, peer.socket, &watch);
		if (peer.role == Peer::Role::ordinary)
		{
			send(peer);
		}
	}

	// The old descriptor leaves the epoll set and is closed before open() makes a new one, which
	// may get the same number.
	void reopen(Peer& peer)
	{
		::epoll_ctl(events_, EPOLL_CTL_DEL, peer.socket, nullptr);
		::close(peer.socket);
		open(peer);
	}

	void send(Peer& peer)
	{
		// Even turns ask for the asset and odd ones for the record, starting with the asset.
		const std::string& request = peer.turn++ % 2 ? fetch_ : asset_;
		peer.sent = Clock::now();
		// A socket still connecting takes the request once it is up.
		for (int attempt = 0; attempt < 1000; ++attempt)
		{
			// Only EAGAIN is retried, up to 1,000 times at 100 microseconds or more. After another
			// error the socket is reported by epoll, and the loop reopens it.
			if (::send(peer.socket, request.data(), request.size(), MSG_NOSIGNAL) >= 0 || errno != EAGAIN)
			{
				return;
			}
			std::this_thread::sleep_for(std::chrono::microseconds(100));
		}
	}

	// Drops one complete answer from the front of the buffer.
	static bool answerComplete(std::string& buffer)
	{
		const auto end = buffer.find("\r\n\r\n");
		if (end == std::string::npos)
		{
			return false;
		}
		std::size_t length = 0;
		const std::string head = buffer.substr(0, end);
		for (const char* name : {"Content-Length: ", "content-length: "})
		{
			if (const auto at = head.find(name); at != std::string::npos)
			{
				// Both spellings are 16 characters long with the colon and space, and stoul stops
				// at the carriage return after the digits.
				length = std::stoul(head.substr(at + 16));
			}
		}
		// The answer is the head, four bytes of blank line and the body: with end at 100 and a
		// length of 4096 it takes 4200 bytes.
		if (buffer.size() < end + 4 + length)
		{
			return false;
		}
		buffer.erase(0, end + 4 + length);
		return true;
	}

	// A new client with one request; served when its answer comes within two seconds.
	bool newcomer()
	{
		const int socket = connectTo(port_, true);
		// Bounds the blocking recv below; on a timeout it gives -1, which counts as not served.
		const timeval timeout{2, 0};
		::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
		::send(socket, asset_.data(), asset_.size(), MSG_NOSIGNAL);
		char buffer[64] = {};
		const ssize_t got = ::recv(socket, buffer, sizeof buffer - 1, 0);
		::close(socket);
		return got > 12 && std::string(buffer, 12) == "HTTP/1.1 200";
	}

	const int port_;
	const Clock::time_point end_;
	const std::chrono::milliseconds pace_;
	const std::string asset_;
	const std::string fetch_;
	int events_ = -1;
};

// Takes the value at the rank rounded down: for 200 values and 0.99, 197.01 gives index 197.
// nth_element reorders the caller's vector, which does not change the result of a later call.
double percentile(std::vector<double>& values, double fraction)
{
	if (values.empty())
	{
		return 0;
	}
	const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
	std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
	return values[at];
}

} // namespace

int main(int argc, char** argv)
{
	int clients = 32;
	int tricklers = 0;
	int seconds = 10;
	int pace = 0;
	int rounds = 3;
	std::vector<std::string> programs;
	for (int i = 1; i < argc; ++i)
	{
		const std::string option = argv[i];
		if (option == "--clients" && i + 1 < argc)
		{
			clients = std::atoi(argv[++i]);
		}
		else if (option == "--tricklers" && i + 1 < argc)
		{
			tricklers = std::atoi(argv[++i]);
		}
		else if (option == "--seconds" && i + 1 < argc)
		{
			seconds = std::atoi(argv[++i]);
		}
		else if (option == "--pace" && i + 1 < argc)
		{
			pace = std::atoi(argv[++i]);
		}
		else if (option == "--rounds" && i + 1 < argc)
		{
			rounds = std::max(1, std::atoi(argv[++i]));
		}
		else
		{
			programs.push_back(option);
		}
	}
	if (programs.empty())
	{
		std::fprintf(stderr, "usage: cloud-server-load [--clients N] [--tricklers M] [--seconds S] [--pace MS] [--rounds R] PROGRAM...\n");
		return 2;
	}
	::signal(SIGPIPE, SIG_IGN);
	// Every client holds a socket, so the soft limit on open files is raised to the hard one. The
	// servers started later inherit it.
	rlimit files{};
	getrlimit(RLIMIT_NOFILE, &files);
	files.rlim_cur = files.rlim_max;
	setrlimit(RLIMIT_NOFILE, &files);

	constexpr int threads = 4;
	std::printf("load on %d threads; the machine has %u cores; %d rounds, the servers in turn\n", threads,
		std::thread::hardware_concurrency(), rounds);
	// The servers take turns round by round, so a change in the machine's load falls on both.
	for (int round = 0; round < rounds; ++round)
		for (const auto& program : programs)
		{
			const auto root = std::filesystem::temp_directory_path() / ("cloud-server-load-" + std::to_string(::getpid()));
			const Server server = startServer(program, root);
			const std::string hash = seed(server.port);
			Results results;
			// Set after the seeding, so starting and filling the server take nothing from the
			// measured time.
			const auto end = Clock::now() + std::chrono::seconds(seconds);
			std::vector<std::thread> workers;
			for (int t = 0; t < threads; ++t)
			{
				// The remainder goes to the first threads: 10 clients on 4 threads become 3, 3, 2
				// and 2.
				const int ordinary = clients / threads + (t < clients % threads ? 1 : 0);
				const int trickling = tricklers / threads + (t < tricklers % threads ? 1 : 0);
				// The shares and t are copied, as they change or end with each turn of this loop;
				// the rest is captured by reference and outlives the join. Only thread 0 brings
				// newcomers.
				workers.emplace_back([&, ordinary, trickling, t]
					{ Load(server.port, hash, end, std::chrono::milliseconds(pace)).run(ordinary, trickling, t == 0, results); });
			}
			for (auto& worker : workers)
			{
				worker.join();
			}
			::kill(server.pid, SIGTERM);
			::waitpid(server.pid, nullptr, 0);
			// The server has been waited for, so it no longer writes here, and the next one can
			// use the same path afresh.
			std::filesystem::remove_all(root);
			std::printf("%s: %d kept-alive clients (pace %d ms), %d tricklers, %d s: %.0f requests/s, p50 %.2f ms, "
						"p99 %.2f ms, kept-alive clients never served %ld, new clients served %ld of %ld\n",
				program.c_str(), clients, pace, tricklers, seconds, static_cast<double>(results.requests) / seconds,
				percentile(results.latencies, 0.5), percentile(results.latencies, 0.99), results.neverServed,
				results.newcomersServed, results.newcomers);
		}
	return 0;
}
