// How it is organised: a few event loops share the port, each a libmicrohttpd daemon in its
// external epoll mode, driven by one thread at a time that also cuts slow heads and bodies at their
// deadline (ConnectionRegistry). A request lives in an Exchange from its request line to its
// completion. Refusals are decided from the head alone; asset reads are answered from the file,
// uploads are hashed as they arrive, and JSON requests are suspended until the loop's driver, between
// runs of the library, writes their answer into an AnswerBuffer, then resumed to send it. The driver
// answers them itself, as a thread per connection would, so a fetch costs no hand-off; an answer
// that outlasts a few milliseconds (a slow store, a huge answer) keeps its thread while the loop goes
// on with another (Drivers), so a slow store holds up only the requests that wait for it.
#include "CloudHttpServer.h"

#include "AnswerBuffer.h"
#include "CloudRoutes.h"
#include "ConnectionRegistry.h"
#include "ContentHash.h"
#include "RecordJson.h"
#include "RecordRoutes.h"
#include "UnnamedFile.h"

#include <microhttpd.h>
#include <openssl/crypto.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace Cloud
{

namespace
{

using Clock = ConnectionRegistry::Clock;

// A chunked body that passes its limit is read this much further for its 413 to be heard.
constexpr std::uint64_t droppedBodyBytes = 64 * 1024;
// A JSON answer up to this size is held in memory; a larger one goes to an unnamed file.
constexpr std::size_t answerMemoryBytes = 1u << 20;
// Every request head, with what the library keeps of it, fits in this.
constexpr std::size_t connectionMemoryBytes = 32 * 1024;
// Connections this close to the maximum make room by closing one: a head under way first.
int headroom(int maximumConnections)
{
	return std::max(1, maximumConnections / 8);
}

// A spilled answer being sent: read from its file as the client takes it, and dropped when the
// client falls below the floor rate (checked as it reads and, for a reader that stalls, by the loop).
// Its bytes go back to the budget when the library lets go. Touched by the loop's driver alone.
struct SpilledAnswer
{
	using List = std::list<SpilledAnswer*>;

	int file;
	int socket;
	SpillBudget* budget;
	std::uint64_t held;
	Clock::time_point started;
	std::uint64_t floorBytesPerSecond;
	double graceSeconds;
	List* sending;
	List::iterator position{};
	std::uint64_t handedOver = 0;
	bool dropped = false;

	// Past its grace, the client has taken less than the floor rate allows.
	bool tooSlow(Clock::time_point now) const
	{
		const double seconds = std::chrono::duration<double>(now - started).count() - graceSeconds;
		return seconds > 0 && static_cast<double>(handedOver) < seconds * static_cast<double>(floorBytesPerSecond);
	}

	static ssize_t read(void* self, std::uint64_t position, char* buffer, std::size_t size)
	{
		auto& answer = *static_cast<SpilledAnswer*>(self);
		answer.handedOver = position;
		if (answer.tooSlow(Clock::now()))
		{
			return MHD_CONTENT_READER_END_WITH_ERROR;
		}
		ssize_t got;
		do
		{
			got = ::pread(answer.file, buffer, size, static_cast<off_t>(position));
		} while (got < 0 && errno == EINTR);
		return got > 0 ? got : MHD_CONTENT_READER_END_WITH_ERROR;
	}

	static void done(void* self)
	{
		auto* answer = static_cast<SpilledAnswer*>(self);
		answer->sending->erase(answer->position);
		::close(answer->file);
		answer->budget->give(answer->held);
		delete answer;
	}
};

bool tokenMatches(const std::string& expected, const std::string& given)
{
	if (expected.empty())
	{
		return false;
	}
	// Equal-length digests, compared in constant time, so the answer's timing says nothing of the token.
	const std::string a = contentHash({reinterpret_cast<const std::uint8_t*>(expected.data()), expected.size()});
	const std::string b = contentHash({reinterpret_cast<const std::uint8_t*>(given.data()), given.size()});
	return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<JsonRoute> jsonRouteOf(const std::string& url)
{
	if (url == "/fetch")
	{
		return JsonRoute::fetch;
	}
	if (url == "/query")
	{
		return JsonRoute::query;
	}
	if (url == "/continue")
	{
		return JsonRoute::continueQuery;
	}
	if (url == "/modify")
	{
		return JsonRoute::modify;
	}
	return std::nullopt;
}

struct Refusal
{
	int status;
	std::string text;
};

Refusal refusal(int status, ErrorCode code, const std::string& message)
{
	return {status, errorAnswer(CloudError(code, message))};
}

// What the library lets through but could frame a body two ways: two lengths, or a field name with
// white space (a "Transfer-Encoding :" that would be taken for another field).
struct HeadCheck
{
	int lengths = 0;
	bool spacedName = false;
};

MHD_Result checkField(void* check, MHD_ValueKind, const char* key, const char*)
{
	auto& head = *static_cast<HeadCheck*>(check);
	if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0)
	{
		++head.lengths;
	}
	head.spacedName = head.spacedName || std::strpbrk(key, " \t") != nullptr;
	return MHD_YES;
}

MHD_Result queue(MHD_Connection* connection, int status, MHD_Response* response, const char* type, bool close)
{
	if (!response)
	{
		return MHD_NO;
	}
	MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
	if (close)
	{
		MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
	}
	const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned int>(status), response);
	MHD_destroy_response(response);
	return queued;
}

MHD_Result queueText(MHD_Connection* connection, int status, const std::string& text, bool close = false)
{
	MHD_Response* response = MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()),
		MHD_RESPMEM_MUST_COPY);
	return queue(connection, status, response, "application/json", close);
}

} // namespace

// One request, from its request line to its completion.
struct Exchange
{
	enum class Kind
	{
		undecided,
		decided,
		assetRead,
		assetUpload,
		json,
		answered
	};

	explicit Exchange(ConnectionRegistry::Connection* connection) :
		connection(connection)
	{
	}

	ConnectionRegistry::Connection* connection;
	Kind kind = Kind::undecided;
	std::uint64_t received = 0;
	std::size_t limit = 0;
	// An answer decided from the head, sent once the request is read: the library keeps a connection
	// alive only for an answer queued after that.
	std::optional<Refusal> decided;

	// An upload: its file, hashed as it is written.
	std::string hash;
	std::unique_ptr<UnnamedFile> upload;
	std::optional<ContentDigest> digest;
	bool uploadFailed = false;

	// A JSON request: its body, then its answer.
	JsonRoute route = JsonRoute::fetch;
	// A games' record route instead, with the user its token names.
	std::optional<RecordRoute> recordRoute;
	std::optional<std::string> user;
	std::string body;
	bool answering = false;
	// Set by the thread that wrote the answer, read by the loop's driver.
	std::atomic<bool> answered{false};
	int status = 200;
	std::unique_ptr<AnswerBuffer> answer;
};

class EventLoop;

// The server's threads. Each loop has one driver at a time; a watch gives a loop whose driver has
// been answering one request for a few milliseconds to a spare thread (made when none waits), and
// the old driver becomes spare once that answer is written. At most `answers` answers are written
// at once: while that many are under way (a hung store), JSON requests wait and every loop goes on
// serving assets.
class Drivers
{
public:
	explicit Drivers(int answers) :
		answers_(std::max(1, answers))
	{
	}
	~Drivers() { stop(); }
	Drivers(const Drivers&) = delete;
	Drivers& operator=(const Drivers&) = delete;

	void start(std::vector<EventLoop*> loops);
	// Gives a loop to a spare thread.
	void drive(EventLoop& loop);
	// Once every loop is told to stop: joins the threads, each finishing the answer it writes.
	void stop();

	// Takes one of the answers' places; when none is free the loop is woken as one frees.
	bool beginAnswer(EventLoop& loop);
	void endAnswer();

private:
	bool takePlace();
	void run();
	void watch();

	const int answers_;
	std::atomic<int> answering_{0};
	std::atomic<int> waitingForPlace_{0};
	std::vector<EventLoop*> placeWaiters_;
	std::vector<EventLoop*> loops_;
	std::mutex mutex_;
	std::condition_variable spare_;
	std::condition_variable watchWakes_;
	std::deque<EventLoop*> waiting_;
	int idle_ = 0;
	bool stopping_ = false;
	std::vector<std::thread> threads_;
	std::thread watch_;
};

// One listening socket with its own daemon and connections.
class EventLoop
{
public:
	EventLoop(std::shared_ptr<FolderDatabase> database, const CloudHttpServerOptions& options, Drivers& drivers,
		SpillBudget& spilled, int maximumConnections) :
		database_(std::move(database)),
		options_(options),
		drivers_(drivers),
		spilled_(spilled),
		maximumConnections_(maximumConnections)
	{
	}

	~EventLoop()
	{
		if (wake_ >= 0)
		{
			::close(wake_);
		}
		if (events_ >= 0)
		{
			::close(events_);
		}
	}

	// Takes the listening socket, which the daemon closes when it stops.
	void start(int listener)
	{
		daemon_ = MHD_start_daemon(MHD_USE_EPOLL | MHD_USE_TURBO | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &EventLoop::access, this,
			MHD_OPTION_LISTEN_SOCKET, listener,
			MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(maximumConnections_),
			MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(std::max(1, options_.ioTimeoutSeconds)),
			MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemoryBytes,
			MHD_OPTION_NOTIFY_CONNECTION, &EventLoop::connectionChanged, this,
			MHD_OPTION_URI_LOG_CALLBACK, &EventLoop::requestLine, this,
			MHD_OPTION_NOTIFY_COMPLETED, &EventLoop::completed, this,
			MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
			MHD_OPTION_END);
		if (!daemon_)
		{
			::close(listener);
			throw std::system_error(EINVAL, std::generic_category(), "the HTTP server did not start");
		}
		const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
		events_ = ::epoll_create1(EPOLL_CLOEXEC);
		wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
		epoll_event watch{};
		watch.events = EPOLLIN;
		watch.data.fd = info->epoll_fd;
		::epoll_ctl(events_, EPOLL_CTL_ADD, info->epoll_fd, &watch);
		watch.data.fd = wake_;
		::epoll_ctl(events_, EPOLL_CTL_ADD, wake_, &watch);
		running_ = true;
	}

	// Its driver returns.
	void stop()
	{
		running_ = false;
		wake();
	}

	void wake()
	{
		const std::uint64_t one = 1;
		[[maybe_unused]] const auto ignored = ::write(wake_, &one, sizeof one);
	}

	// Once no thread drives the loop: what still waits is answered, so that every suspended request
	// is resumed before the daemon lets go of it.
	void stopDaemon()
	{
		while (!pending_.empty())
		{
			answer(pending_.front());
			pending_.pop_front();
		}
		if (daemon_)
		{
			MHD_stop_daemon(daemon_);
			daemon_ = nullptr;
		}
	}

	// Run by the loop's driver until the server stops, or until the loop is given to another thread
	// while this one writes an answer. Waits on the library's own epoll set and the stop signal; at
	// least four times a second the deadlines are checked, whatever the connections do.
	void drive()
	{
		// The driver before, if any, has let go of the loop, whether or not its answer is written.
		state_.store(state_.load(std::memory_order_relaxed) & ~phaseMask, std::memory_order_release);
		while (running_)
		{
			int timeout = 250;
			MHD_UNSIGNED_LONG_LONG due = 0;
			if (!pending_.empty())
			{
				// Requests wait for an answer's place; the loop is woken as one frees.
				timeout = 50;
			}
			else if (MHD_get_timeout(daemon_, &due) == MHD_YES)
			{
				timeout = static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(due, 250));
			}
			epoll_event ready[2];
			const int count = ::epoll_wait(events_, ready, 2, timeout);
			for (int i = 0; i < count; ++i)
			{
				if (ready[i].data.fd == wake_)
				{
					std::uint64_t value = 0;
					[[maybe_unused]] const auto ignored = ::read(wake_, &value, sizeof value);
				}
			}
			if (!running_)
			{
				break;
			}
			MHD_run(daemon_);
			const auto deadline = std::chrono::seconds(std::max(1, options_.ioTimeoutSeconds));
			for (const int socket : registry_.overdue(Clock::now(), deadline))
			{
				::shutdown(socket, SHUT_RDWR);
			}
			dropSlowReaders();
			if (!answerPending())
			{
				return;
			}
		}
	}

	// A reader whose socket takes nothing more is never asked for bytes: the loop drops it here.
	void dropSlowReaders()
	{
		const auto now = Clock::now();
		for (SpilledAnswer* answer : sending_)
		{
			if (!answer->dropped && answer->socket >= 0 && answer->tooSlow(now))
			{
				// Reset, not ended: what the socket still holds for the reader is dropped with it.
				answer->dropped = true;
				const linger reset{1, 0};
				::setsockopt(answer->socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
				::shutdown(answer->socket, SHUT_RDWR);
			}
		}
	}

	// Called by the watch at each tick with what it saw at the tick before: true when it took the
	// loop from a driver that has been writing one answer since then.
	bool takeFromSlowDriver(std::uint64_t& seen)
	{
		std::uint64_t now = state_.load(std::memory_order_acquire);
		const bool slow = (now & phaseMask) == phaseAnswering && now == seen;
		seen = now;
		return slow && state_.compare_exchange_strong(now, (now & ~phaseMask) | phaseTaken, std::memory_order_acq_rel);
	}

private:
	struct Pending
	{
		Exchange* exchange;
		MHD_Connection* connection;
	};

	// The answers of the requests read so far, each sent at once. False when the loop was taken
	// meanwhile: this thread has written its answer and lets go.
	bool answerPending()
	{
		while (!pending_.empty() && drivers_.beginAnswer(*this))
		{
			const Pending next = pending_.front();
			pending_.pop_front();
			// A new answer, told apart from the one before so that the watch times each on its own.
			const std::uint64_t answering = (((state_.load(std::memory_order_relaxed) >> phaseBits) + 1) << phaseBits) | phaseAnswering;
			state_.store(answering, std::memory_order_release);
			answer(next);
			drivers_.endAnswer();
			std::uint64_t expected = answering;
			if (!state_.compare_exchange_strong(expected, answering & ~phaseMask, std::memory_order_acq_rel))
			{
				// The loop's new driver runs the library for the resumed connection.
				wake();
				return false;
			}
			MHD_run(daemon_);
		}
		return true;
	}

	void answer(const Pending& pending)
	{
		Exchange& exchange = *pending.exchange;
		exchange.status = exchange.recordRoute
			? answerRecordRoute(database_->root(), *exchange.recordRoute, exchange.body, exchange.user, *exchange.answer)
			: answerJsonRoute(*database_, exchange.route, exchange.body, options_.maximumFetchNames, *exchange.answer);
		exchange.body.clear();
		exchange.body.shrink_to_fit();
		exchange.answered.store(true, std::memory_order_release);
		MHD_resume_connection(pending.connection);
	}

	static ConnectionRegistry::Connection* registered(MHD_Connection* connection)
	{
		const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
		return info ? static_cast<ConnectionRegistry::Connection*>(info->socket_context) : nullptr;
	}

	static void connectionChanged(void* self, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code)
	{
		auto& loop = *static_cast<EventLoop*>(self);
		auto& registry = loop.registry_;
		if (code == MHD_CONNECTION_NOTIFY_CLOSED)
		{
			registry.closed(static_cast<ConnectionRegistry::Connection*>(*context));
			*context = nullptr;
			return;
		}
		const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
		auto* opened = registry.opened(info->connect_fd, Clock::now());
		*context = opened;
		if (static_cast<int>(registry.size()) >= loop.maximumConnections_ - headroom(loop.maximumConnections_))
		{
			if (const int socket = registry.makeRoom(opened); socket >= 0)
			{
				::shutdown(socket, SHUT_RDWR);
			}
		}
	}

	// The request's life begins with its line; what the library passes back is its Exchange.
	static void* requestLine(void*, const char*, MHD_Connection* connection)
	{
		return new Exchange(registered(connection));
	}

	static void completed(void* self, MHD_Connection*, void** context, MHD_RequestTerminationCode)
	{
		auto* exchange = static_cast<Exchange*>(*context);
		*context = nullptr;
		if (!exchange)
		{
			return;
		}
		if (exchange->connection)
		{
			static_cast<EventLoop*>(self)->registry_.answered(exchange->connection, Clock::now());
		}
		delete exchange;
	}

	static MHD_Result access(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
		const char* data, std::size_t* size, void** context)
	{
		auto& loop = *static_cast<EventLoop*>(self);
		auto* exchange = static_cast<Exchange*>(*context);
		if (!exchange)
		{
			return MHD_NO;
		}
		if (exchange->kind == Exchange::Kind::undecided)
		{
			return loop.begin(*exchange, connection, url, method);
		}
		if (*size > 0)
		{
			const bool goOn = loop.receive(*exchange, data, *size);
			*size = 0;
			return goOn ? MHD_YES : MHD_NO;
		}
		return loop.finish(*exchange, connection);
	}

	// Everything is decided from the head: its route, its method, its token and its size.
	MHD_Result begin(Exchange& exchange, MHD_Connection* connection, const std::string& url, const std::string& method)
	{
		if (exchange.connection)
		{
			registry_.headStarted(exchange.connection);
			registry_.busy(exchange.connection);
		}
		const bool assetRoute = url.starts_with("/assets/");
		const std::string hash = assetRoute ? url.substr(8) : std::string();
		const auto jsonRoute = jsonRouteOf(url);
		const auto recordRoute = recordRouteOf(url);
		const bool writes = (assetRoute && method == MHD_HTTP_METHOD_PUT) || jsonRoute == JsonRoute::modify || (recordRoute && recordRouteWrites(*recordRoute));

		HeadCheck head;
		MHD_get_connection_values(connection, MHD_HEADER_KIND, &checkField, &head);
		const char* lengthText = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
		const char* encoding = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
		std::uint64_t declared = 0;
		if (lengthText)
		{
			const std::string_view text(lengthText);
			const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), declared);
			if (error != std::errc() || end != text.data() + text.size())
			{
				head.lengths = 2;
			}
		}
		// A chunked body's size is known only as it arrives.
		const bool chunked = encoding != nullptr;
		const bool hasBody = chunked || declared > 0;

		std::optional<Refusal> refused;
		if (head.lengths > 1 || head.spacedName)
		{
			refused = refusal(400, ErrorCode::invalidArguments, "Bad request");
		}
		else if (!assetRoute && !jsonRoute && !recordRoute)
		{
			refused = refusal(404, ErrorCode::unknownItem, "No such endpoint");
		}
		else if (assetRoute ? method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_PUT : method != MHD_HTTP_METHOD_POST)
		{
			refused = refusal(405, ErrorCode::invalidArguments, "Method not allowed");
		}
		else if (assetRoute && !isContentHash(hash))
		{
			refused = refusal(404, ErrorCode::unknownItem, "No such asset");
		}
		else if (writes)
		{
			const char* authorization = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
			const std::string given = authorization && std::string_view(authorization).starts_with("Bearer ") ? authorization + 7 : "";
			if (!tokenMatches(options_.writeToken, given))
			{
				refused = refusal(403, ErrorCode::permissionFailure, "Writes need a valid token");
			}
		}
		exchange.limit = !writes ? (assetRoute ? 0 : options_.maximumReadBytes)
			: assetRoute         ? options_.maximumAssetBytes
								 : options_.maximumJsonBytes;
		if (!refused && (declared > exchange.limit || (chunked && exchange.limit == 0)))
		{
			refused = assetRoute && !writes ? refusal(400, ErrorCode::invalidArguments, "A read carries no body")
											: refusal(413, ErrorCode::limitExceeded, "The request body is too large");
		}
		if (refused && hasBody)
		{
			// A body that will not be read ends the connection after the answer.
			exchange.kind = Exchange::Kind::answered;
			return queueText(connection, refused->status, refused->text, true);
		}
		if (refused)
		{
			exchange.kind = Exchange::Kind::decided;
			exchange.decided = std::move(refused);
			return MHD_YES;
		}
		if (assetRoute && method == MHD_HTTP_METHOD_GET)
		{
			exchange.kind = Exchange::Kind::assetRead;
			exchange.hash = hash;
			return MHD_YES;
		}
		if (assetRoute)
		{
			exchange.kind = Exchange::Kind::assetUpload;
			exchange.hash = hash;
			try
			{
				exchange.upload = std::make_unique<UnnamedFile>(database_->root() / "assets");
				exchange.digest.emplace();
			}
			catch (const std::system_error&)
			{
				exchange.uploadFailed = true;
			}
			catch (const CloudError&)
			{
				exchange.uploadFailed = true;
			}
			return MHD_YES;
		}
		exchange.kind = Exchange::Kind::json;
		if (recordRoute)
		{
			exchange.recordRoute = recordRoute;
			const char* userToken = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Cloud-User");
			exchange.user = userOfToken(options_.userTokens, userToken ? userToken : "");
		}
		else
		{
			exchange.route = *jsonRoute;
		}
		if (exchange.connection)
		{
			registry_.receivingBody(exchange.connection, Clock::now());
		}
		return MHD_YES;
	}

	// False ends the connection at once.
	bool receive(Exchange& exchange, const char* data, std::size_t size)
	{
		exchange.received += size;
		switch (exchange.kind)
		{
		case Exchange::Kind::decided:
			// The rest of a chunked body past its limit is dropped for a while, then the connection ends.
			return exchange.received <= exchange.limit + droppedBodyBytes;
		case Exchange::Kind::assetUpload:
		case Exchange::Kind::json:
			if (exchange.received > exchange.limit)
			{
				exchange.kind = Exchange::Kind::decided;
				exchange.decided = refusal(413, ErrorCode::limitExceeded, "The request body is too large");
				exchange.body.clear();
				exchange.upload.reset();
				return true;
			}
			if (exchange.kind == Exchange::Kind::json)
			{
				exchange.body.append(data, size);
			}
			else if (!exchange.uploadFailed)
			{
				exchange.digest->add(data, size);
				exchange.uploadFailed = !exchange.upload->write(data, size);
			}
			return true;
		case Exchange::Kind::undecided:
		case Exchange::Kind::assetRead:
		case Exchange::Kind::answered:
			break;
		}
		return true;
	}

	MHD_Result finish(Exchange& exchange, MHD_Connection* connection)
	{
		switch (exchange.kind)
		{
		case Exchange::Kind::decided:
			exchange.kind = Exchange::Kind::answered;
			return queueText(connection, exchange.decided->status, exchange.decided->text);
		case Exchange::Kind::assetRead:
			exchange.kind = Exchange::Kind::answered;
			return sendAsset(connection, exchange.hash);
		case Exchange::Kind::assetUpload:
			return storeUpload(exchange, connection);
		case Exchange::Kind::json:
			return answerJson(exchange, connection);
		case Exchange::Kind::answered:
			return MHD_YES;
		case Exchange::Kind::undecided:
			break;
		}
		return MHD_NO;
	}

	MHD_Result sendAsset(MHD_Connection* connection, const std::string& hash)
	{
		const int file = ::open(database_->assetPath(hash).c_str(), O_RDONLY | O_CLOEXEC);
		struct stat info
		{
		};
		if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
		{
			if (file >= 0)
			{
				::close(file);
			}
			return queueText(connection, 404, errorAnswer(CloudError(ErrorCode::assetFileNotFound, "No such asset")));
		}
		MHD_Response* response = MHD_create_response_from_fd64(static_cast<std::uint64_t>(info.st_size), file);
		if (!response)
		{
			::close(file);
		}
		return queue(connection, 200, response, "application/octet-stream", false);
	}

	MHD_Result storeUpload(Exchange& exchange, MHD_Connection* connection)
	{
		exchange.kind = Exchange::Kind::answered;
		if (exchange.uploadFailed || !exchange.upload)
		{
			return queueText(connection, 500, errorAnswer(CloudError(ErrorCode::internalError, "Cannot store the asset")));
		}
		if (exchange.digest->hex() != exchange.hash)
		{
			exchange.upload.reset();
			return queueText(connection, 400, errorAnswer(CloudError(ErrorCode::invalidArguments, "The asset does not match its hash")));
		}
		if (!exchange.upload->name(database_->assetPath(exchange.hash)))
		{
			return queueText(connection, 500, errorAnswer(CloudError(ErrorCode::internalError, "Cannot store the asset")));
		}
		exchange.upload.reset();
		return queueText(connection, 201, "{}");
	}

	// The body is complete: the connection is suspended until the driver, out of the library's
	// run, has written the answer.
	MHD_Result answerJson(Exchange& exchange, MHD_Connection* connection)
	{
		if (!exchange.answering)
		{
			exchange.answering = true;
			exchange.answer = std::make_unique<AnswerBuffer>(database_->root(), answerMemoryBytes, options_.maximumAnswerBytes, &spilled_);
			if (exchange.connection)
			{
				registry_.busy(exchange.connection);
			}
			MHD_suspend_connection(connection);
			pending_.push_back({&exchange, connection});
			return MHD_YES;
		}
		if (!exchange.answered.load(std::memory_order_acquire))
		{
			return MHD_YES;
		}
		return sendAnswer(exchange, connection);
	}

	MHD_Result sendAnswer(Exchange& exchange, MHD_Connection* connection)
	{
		exchange.kind = Exchange::Kind::answered;
		AnswerBuffer& answer = *exchange.answer;
		if (!answer.inFile())
		{
			MHD_Response* response = MHD_create_response_from_buffer(answer.text().size(),
				const_cast<char*>(answer.text().data()), MHD_RESPMEM_PERSISTENT);
			return queue(connection, exchange.status, response, "application/json", false);
		}
		const std::uint64_t size = answer.size();
		std::uint64_t held = 0;
		const int file = answer.takeFile(held);
		if (file < 0)
		{
			return queue(connection, exchange.status, nullptr, "application/json", false);
		}
		const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
		auto* sending = new SpilledAnswer{file, info ? info->connect_fd : -1, &spilled_, held, Clock::now(),
			options_.minimumReadBytesPerSecond, options_.slowReaderGraceSeconds, &sending_};
		sending->position = sending_.insert(sending_.end(), sending);
		MHD_Response* response = MHD_create_response_from_callback(size, 64 * 1024, &SpilledAnswer::read, sending, &SpilledAnswer::done);
		if (!response)
		{
			SpilledAnswer::done(sending);
		}
		return queue(connection, exchange.status, response, "application/json", false);
	}

	// The driver's phase in the low bits, above them a count of the answers it began.
	static constexpr int phaseBits = 2;
	static constexpr std::uint64_t phaseMask = 3;
	static constexpr std::uint64_t phaseAnswering = 1;
	static constexpr std::uint64_t phaseTaken = 2;

	const std::shared_ptr<FolderDatabase> database_;
	const CloudHttpServerOptions& options_;
	Drivers& drivers_;
	SpillBudget& spilled_;
	const int maximumConnections_;
	MHD_Daemon* daemon_ = nullptr;
	int events_ = -1;
	int wake_ = -1;
	std::atomic<bool> running_{false};
	std::atomic<std::uint64_t> state_{0};
	// Touched by the loop's driver alone.
	ConnectionRegistry registry_;
	std::deque<Pending> pending_;
	SpilledAnswer::List sending_;
};

void Drivers::start(std::vector<EventLoop*> loops)
{
	loops_ = std::move(loops);
	for (EventLoop* loop : loops_)
	{
		drive(*loop);
	}
	watch_ = std::thread([this]
		{ watch(); });
}

void Drivers::drive(EventLoop& loop)
{
	const std::lock_guard lock(mutex_);
	waiting_.push_back(&loop);
	if (idle_ >= static_cast<int>(waiting_.size()))
	{
		spare_.notify_one();
		return;
	}
	try
	{
		threads_.emplace_back([this]
			{ run(); });
	}
	catch (const std::system_error&)
	{
		// No thread to be had: the loop waits for the first driver that lets go of its own, and at
		// start the server does not start.
		if (threads_.size() < loops_.size())
		{
			throw;
		}
	}
}

bool Drivers::takePlace()
{
	int now = answering_.load(std::memory_order_relaxed);
	while (now < answers_)
	{
		if (answering_.compare_exchange_weak(now, now + 1, std::memory_order_acquire))
		{
			return true;
		}
	}
	return false;
}

bool Drivers::beginAnswer(EventLoop& loop)
{
	if (takePlace())
	{
		return true;
	}
	{
		const std::lock_guard lock(mutex_);
		if (std::find(placeWaiters_.begin(), placeWaiters_.end(), &loop) == placeWaiters_.end())
		{
			placeWaiters_.push_back(&loop);
			waitingForPlace_.fetch_add(1, std::memory_order_seq_cst);
		}
	}
	// A place freed while the loop was being listed is not missed.
	return takePlace();
}

void Drivers::endAnswer()
{
	answering_.fetch_sub(1, std::memory_order_seq_cst);
	if (waitingForPlace_.load(std::memory_order_seq_cst) == 0)
	{
		return;
	}
	EventLoop* next = nullptr;
	{
		const std::lock_guard lock(mutex_);
		if (!placeWaiters_.empty())
		{
			next = placeWaiters_.front();
			placeWaiters_.erase(placeWaiters_.begin());
			waitingForPlace_.fetch_sub(1, std::memory_order_relaxed);
		}
	}
	if (next)
	{
		next->wake();
	}
}

void Drivers::run()
{
	std::unique_lock lock(mutex_);
	for (;;)
	{
		++idle_;
		spare_.wait(lock, [this]
			{ return stopping_ || !waiting_.empty(); });
		--idle_;
		if (waiting_.empty())
		{
			return;
		}
		EventLoop* loop = waiting_.front();
		waiting_.pop_front();
		lock.unlock();
		loop->drive();
		lock.lock();
	}
}

// A loop is taken from a driver seen writing the same answer at two ticks in a row, so an answer
// holds up its loop's other requests for two ticks at most. Ticks are slow while no answer is written.
void Drivers::watch()
{
	constexpr auto busyTick = std::chrono::milliseconds(2);
	constexpr auto quietTick = std::chrono::milliseconds(50);
	constexpr int quietAfter = 100;
	std::vector<std::uint64_t> seen(loops_.size(), 0);
	int unchanged = 0;
	std::unique_lock lock(mutex_);
	while (!stopping_)
	{
		watchWakes_.wait_for(lock, unchanged >= quietAfter ? quietTick : busyTick);
		if (stopping_)
		{
			break;
		}
		lock.unlock();
		bool changed = false;
		for (std::size_t i = 0; i < loops_.size(); ++i)
		{
			const std::uint64_t before = seen[i];
			if (loops_[i]->takeFromSlowDriver(seen[i]))
			{
				drive(*loops_[i]);
			}
			changed = changed || seen[i] != before;
		}
		unchanged = changed ? 0 : unchanged + 1;
		lock.lock();
	}
}

void Drivers::stop()
{
	{
		const std::lock_guard lock(mutex_);
		stopping_ = true;
	}
	spare_.notify_all();
	watchWakes_.notify_all();
	if (watch_.joinable())
	{
		watch_.join();
	}
	for (auto& thread : threads_)
	{
		thread.join();
	}
	threads_.clear();
}

namespace
{

// A listening socket on the loopback that other loops may share the port of.
int listenOn(std::uint16_t port)
{
	const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
	if (listener < 0)
	{
		throw std::system_error(errno, std::generic_category(), "socket");
	}
	const int yes = 1;
	::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
	::setsockopt(listener, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	address.sin_port = htons(port);
	if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1024) != 0)
	{
		const int error = errno;
		::close(listener);
		throw std::system_error(error, std::generic_category(), "bind");
	}
	return listener;
}

std::uint16_t portOf(int listener)
{
	sockaddr_in address{};
	socklen_t size = sizeof address;
	::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
	return ntohs(address.sin_port);
}

} // namespace

// The event loops, each on a socket of the same port so the kernel spreads connections over them,
// and the threads that drive them.
class CloudHttpServer::Running
{
public:
	Running(std::shared_ptr<FolderDatabase> database, const CloudHttpServerOptions& options) :
		database_(std::move(database)),
		options_(options),
		drivers_(options.workers),
		spilled_(options.maximumSpilledBytes)
	{
	}

	~Running() { stop(); }

	std::uint16_t start(std::uint16_t port)
	{
		const int wanted = options_.eventThreads > 0 ? options_.eventThreads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
		// Each loop makes room among its own connections, so a loop keeps at least a few.
		const int loops = std::clamp(wanted, 1, std::max(1, options_.maximumConnections / 4));
		const int perLoop = std::max(1, options_.maximumConnections / loops);
		std::uint16_t bound = port;
		try
		{
			for (int i = 0; i < loops; ++i)
			{
				const int listener = listenOn(bound);
				bound = portOf(listener);
				loops_.push_back(std::make_unique<EventLoop>(database_, options_, drivers_, spilled_, perLoop));
				loops_.back()->start(listener);
			}
		}
		catch (...)
		{
			stop();
			throw;
		}
		std::vector<EventLoop*> driven;
		for (const auto& loop : loops_)
		{
			driven.push_back(loop.get());
		}
		drivers_.start(std::move(driven));
		return bound;
	}

	void stop()
	{
		for (const auto& loop : loops_)
		{
			loop->stop();
		}
		drivers_.stop();
		for (const auto& loop : loops_)
		{
			loop->stopDaemon();
		}
		loops_.clear();
	}

private:
	const std::shared_ptr<FolderDatabase> database_;
	const CloudHttpServerOptions& options_;
	Drivers drivers_;
	SpillBudget spilled_;
	std::vector<std::unique_ptr<EventLoop>> loops_;
};

CloudHttpServer::CloudHttpServer(std::shared_ptr<FolderDatabase> database, CloudHttpServerOptions options) :
	database_(std::move(database)),
	options_(std::move(options))
{
}

CloudHttpServer::~CloudHttpServer()
{
	stop();
}

std::uint16_t CloudHttpServer::start(std::uint16_t port)
{
	auto running = std::make_unique<Running>(database_, options_);
	const std::uint16_t bound = running->start(port);
	running_ = std::move(running);
	return bound;
}

void CloudHttpServer::stop()
{
	if (running_)
	{
		running_->stop();
		running_.reset();
	}
}

} // namespace Cloud
