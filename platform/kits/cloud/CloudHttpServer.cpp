/*
 * Serves a folder database over HTTP/1.x on the loopback address. One thread accepts connections
 * and gives each its own thread, which runs a loop of reading a head, refusing what it can before
 * the body, then moving asset bytes or answering a JSON call. Calls into the shared database can
 * therefore overlap. The connection list is guarded by connectionsMutex_, and running_ tells the
 * accepting thread when to end. A connection is reused only when the previous body was read in
 * full, since leftover bytes would be taken for the next head.
 */
#include "CloudHttpServer.h"

#include "ContentHash.h"
#include "RecordJson.h"

#include <openssl/crypto.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

namespace Cloud {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Limits the head alone; bodies have their own limits, chosen by route in serve.
constexpr std::size_t maximumHeadBytes = 32 * 1024;

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// The parsed head only; the body stays in the Reader until serve has decided to accept it.
struct Request {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // names in lower case
    // Stays 0 when the header is missing, which means no body.
    std::uint64_t contentLength = 0;

    // The name must be given in lower case. A missing header and an empty one look the same to the
    // caller.
    std::string header(const std::string& name) const
    {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// A failure answered with an HTTP status and the database's error form.
struct HttpFailure {
    // Kept apart from the error's code because one code can go with several statuses:
    // invalidArguments goes out as 400 or as 405.
    int status;
    CloudError error;
};

std::string lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    // For " 42 " first is 1 and last is 2, so two characters are kept. Text that is all blanks
    // gives an empty string.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Internal Server Error";
    }
}

// Used for errors thrown while a JSON call is handled; codes not listed here become 500.
int statusOf(const CloudError& error)
{
    switch (error.code()) {
    case ErrorCode::unknownItem:
    case ErrorCode::assetFileNotFound:
        return 404;
    case ErrorCode::invalidArguments:
        return 400;
    case ErrorCode::notAuthenticated:
        return 401;
    case ErrorCode::permissionFailure:
        return 403;
    case ErrorCode::serverRecordChanged:
    case ErrorCode::partialFailure:
        return 409;
    case ErrorCode::limitExceeded:
        return 413;
    default:
        return 500;
    }
}

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into a false result instead of a SIGPIPE that would end the process.
bool sendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// The length is how the client finds the end of the body on a kept connection, so it must equal
// the bytes that follow exactly.
std::string head(int status, const std::string& contentType, std::uint64_t length, bool keepAlive)
{
    std::ostringstream out;
    out << "HTTP/1.1 " << status << ' ' << reason(status) << "\r\n"
        << "Content-Type: " << contentType << "\r\n"
        << "Content-Length: " << length << "\r\n"
        << "Connection: " << (keepAlive ? "keep-alive" : "close") << "\r\n\r\n";
    return out.str();
}

bool sendJson(int socket, int status, const json& body, bool keepAlive)
{
    // Invalid UTF-8 is replaced rather than thrown on, so an error answer can still be sent when
    // its message holds odd bytes.
    const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::string message = head(status, "application/json", text.size(), keepAlive) + text;
    return sendAll(socket, message.data(), message.size());
}

// Buffered reads from one client socket.
class Reader {
public:
    explicit Reader(int socket)
        : socket_(socket)
    {
    }

    // false on a closed connection, a passed deadline or an oversized head.
    bool readHead(std::string& headText, bool& tooLarge, Deadline deadline)
    {
        tooLarge = false;
        for (;;) {
            // Searches the whole buffer each time, because the blank line may arrive split between
            // two reads.
            const auto end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos || buffer_.size() > maximumHeadBytes) {
                // The limit holds for the head as a whole, wherever its blank line falls.
                if (end == std::string::npos || end > maximumHeadBytes) {
                    // Lets the caller answer 431 here, while a closed connection or a passed
                    // deadline gets no answer.
                    tooLarge = true;
                    return false;
                }
                headText = buffer_.substr(0, end);
                // Drops the head and its four-byte blank line; what remains is the start of the
                // body or the next request.
                buffer_.erase(0, end + 4);
                return true;
            }
            if (!fill(deadline)) {
                return false;
            }
        }
    }

    // Hands the next `length` body bytes to `sink` piece by piece; without a deadline each read may
    // take the socket's own time-out.
    template <class Sink>
    bool readBody(std::uint64_t length, Sink&& sink, std::optional<Deadline> deadline = std::nullopt)
    {
        while (length > 0) {
            if (buffer_.empty() && !fill(deadline)) {
                return false;
            }
            // Takes no more than this body's share, so bytes of a following request stay in the
            // buffer.
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer_.size()));
            sink(buffer_.data(), take);
            buffer_.erase(0, take);
            length -= take;
        }
        return true;
    }

private:
    // Appends the result of one successful recv, of whatever size. False means that the connection
    // ended, failed or ran out of time.
    bool fill(std::optional<Deadline> deadline)
    {
        char chunk[64 * 1024];
        for (;;) {
            if (deadline) {
                // Recomputed on each pass, so an interrupted poll does not extend the deadline.
                // Less than a whole millisecond left counts as passed.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
                pollfd readable { socket_, POLLIN, 0 };
                const int ready = left.count() > 0 ? ::poll(&readable, 1, static_cast<int>(left.count())) : 0;
                if (ready < 0 && errno == EINTR) {
                    continue;
                }
                if (ready <= 0) {
                    return false;
                }
            }
            // Without a deadline, the receive time-out set in acceptLoop bounds this wait and
            // shows up as a negative result.
            const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
    }

    int socket_;
    // Bytes received but not yet used. One read can bring a head, its body and part of the next
    // request, so a single Reader must serve the whole connection.
    std::string buffer_;
};

// Works on the head without its closing blank line; absent means malformed, which serve answers
// with 400 before it closes.
std::optional<Request> parseHead(const std::string& text)
{
    Request request;
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    std::istringstream first(line);
    std::string version;
    // Needs three words separated by blanks, as in "GET /assets/x HTTP/1.1"; HTTP/1.0 passes too.
    if (!(first >> request.method >> request.target >> version) || !version.starts_with("HTTP/1.")) {
        return std::nullopt;
    }
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            return std::nullopt;
        }
        const std::string name = lower(line.substr(0, colon));
        // Two lengths could frame the body two ways.
        if (name == "content-length" && request.headers.count(name)) {
            return std::nullopt;
        }
        // A repeated header other than content-length keeps its last value.
        request.headers[name] = trim(line.substr(colon + 1));
    }
    const std::string length = request.header("content-length");
    if (!length.empty()) {
        const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), request.contentLength);
        // The whole value must be digits that fit 64 bits: "12a", "-1" and an overflowing number
        // all make the head malformed.
        if (error != std::errc() || end != length.data() + length.size()) {
            return std::nullopt;
        }
    }
    return request;
}

bool tokenMatches(const std::string& expected, const std::string& given)
{
    // With no write token configured every write is refused, even one that offers an empty token.
    if (expected.empty()) {
        return false;
    }
    // Equal-length digests, compared in constant time, so the answer's timing says nothing of the token.
    const std::string a = contentHash({ reinterpret_cast<const std::uint8_t*>(expected.data()), expected.size() });
    const std::string b = contentHash({ reinterpret_cast<const std::uint8_t*>(given.data()), given.size() });
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Returns a reference into the body, which must outlive it. The exception becomes a 400 answer in
// serve.
const json& field(const json& body, const char* key)
{
    if (!body.is_object() || !body.contains(key)) {
        throw CloudError(ErrorCode::invalidArguments, std::string("Missing \"") + key + "\"");
    }
    return body[key];
}

std::string textField(const json& body, const char* key)
{
    const json& value = field(body, key);
    if (!value.is_string()) {
        throw CloudError(ErrorCode::invalidArguments, std::string("\"") + key + "\" is not text");
    }
    return value.get<std::string>();
}

int limitField(const json& body)
{
    if (!body.contains("limit")) {
        // A missing limit means the library's default page size, not an unlimited one.
        return maximumResults;
    }
    const json& limit = body["limit"];
    if (!limit.is_number_integer()) {
        throw CloudError(ErrorCode::invalidArguments, "\"limit\" is not a number");
    }
    // Out-of-range numbers are pulled in rather than refused: -5 becomes 0 and 250000 becomes
    // 100000.
    return static_cast<int>(std::clamp<std::int64_t>(limit.get<std::int64_t>(), 0, 100000));
}

json pageToJson(const QueryPage& page)
{
    json results = json::array();
    for (const auto& result : page.results) {
        results.push_back(resultToJson(result));
    }
    // A page without a cursor sends null, so the key is present in either case.
    return { { "results", results }, { "cursor", page.cursor ? json(page.cursor->token) : json(nullptr) } };
}

// The match is exact, including case; other text is refused rather than mapped to a default.
SavePolicy policyFrom(const std::string& text)
{
    if (text == "allKeys") {
        return SavePolicy::allKeys;
    }
    if (text == "changedKeys") {
        return SavePolicy::changedKeys;
    }
    if (text == "ifServerRecordUnchanged") {
        return SavePolicy::ifServerRecordUnchanged;
    }
    throw CloudError(ErrorCode::invalidArguments, "Unknown save policy");
}

// Gives each upload its own file name, so simultaneous uploads of one asset do not write into the
// same file.
std::string randomName()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    std::ostringstream out;
    out << ".upload-" << std::hex << generator();
    return out.str();
}

} // namespace

// Owned jointly by the connection list and by its own thread, so it outlives whichever lets go
// first.
struct CloudHttpServer::Connection {
    int socket = -1;
    std::thread thread;
    // Set as the thread's last step, so the accepting thread can join it without a real wait.
    std::atomic<bool> finished { false };
};

CloudHttpServer::CloudHttpServer(std::shared_ptr<FolderDatabase> database, CloudHttpServerOptions options)
    : database_(std::move(database))
    , options_(std::move(options))
{
}

CloudHttpServer::~CloudHttpServer()
{
    // The threads use this object, so they must be joined before its members go away.
    stop();
}

// Listens on the loopback interface only and returns the port in use. A failure throws before any
// thread starts and leaves running_ unset.
std::uint16_t CloudHttpServer::start(std::uint16_t port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        throw std::system_error(errno, std::generic_category(), "socket");
    }
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(listener_);
        listener_ = -1;
        throw std::system_error(error, std::generic_category(), "bind");
    }
    // Port 0 lets the system choose a port, so the real number is read back from the socket.
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    // Must be set before the thread starts, or acceptLoop could see false and end at once.
    running_ = true;
    acceptor_ = std::thread([this] { acceptLoop(); });
    return ntohs(address.sin_port);
}

void CloudHttpServer::stop()
{
    // The exchange lets just one caller do the shutdown; a later call, or one without a successful
    // start, returns at once.
    if (!running_.exchange(false)) {
        return;
    }
    // Joined before the listener closes, so the loop is not polling a closed descriptor, and no
    // connection can be added after the list is taken below.
    acceptor_.join();
    ::close(listener_);
    listener_ = -1;
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard lock(connectionsMutex_);
        connections.swap(connections_);
    }
    // Shutting the sockets down wakes threads blocked in a read or a send, so the joins need not
    // wait for their time-outs.
    for (const auto& connection : connections) {
        ::shutdown(connection->socket, SHUT_RDWR);
    }
    for (const auto& connection : connections) {
        connection->thread.join();
    }
}

void CloudHttpServer::acceptLoop()
{
    while (running_) {
        pollfd waiting { listener_, POLLIN, 0 };
        // Wakes at least every 100 ms to look at running_, which bounds how long stop waits for
        // this thread when no client comes.
        if (::poll(&waiting, 1, 100) <= 0) {
            continue;
        }
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        // Applies to each single receive and send; the deadlines passed to Reader bound whole
        // heads and JSON bodies on top of it.
        timeval timeout { options_.ioTimeoutSeconds, 0 };
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        // A head and body sent apart must not wait for the peer's delayed acknowledgement.
        const int noDelay = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);

        std::lock_guard lock(connectionsMutex_);
        // Ended connections are cleared here, before the count, so they do not use up places. Each
        // thread must be joined before its object is destroyed, or the program would terminate.
        std::erase_if(connections_, [](const std::shared_ptr<Connection>& connection) {
            if (!connection->finished) {
                return false;
            }
            connection->thread.join();
            return true;
        });
        // The extra client is told and dropped from the accepting thread, without reading its
        // request or starting a thread.
        if (static_cast<int>(connections_.size()) >= options_.maximumConnections) {
            sendJson(client, 503, { { "error", errorToJson(CloudError(ErrorCode::limitExceeded, "Too many connections")) } },
                false);
            ::close(client);
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->socket = client;
        // The captured pointer keeps the connection alive for the thread even after stop has taken
        // it from the list.
        connection->thread = std::thread([this, connection] {
            serve(connection->socket);
            ::close(connection->socket);
            connection->finished = true;
        });
        connections_.push_back(std::move(connection));
    }
}

// Handles requests on one socket in turn until the peer leaves, a read or send fails, or an answer
// closes the connection. The caller closes the socket afterwards.
void CloudHttpServer::serve(int socket)
{
    Reader reader(socket);
    for (;;) {
        std::string headText;
        bool tooLarge = false;
        // One deadline for the whole head, so a peer cannot hold a connection by trickling it.
        if (!reader.readHead(headText, tooLarge, Clock::now() + std::chrono::seconds(options_.ioTimeoutSeconds))) {
            if (tooLarge) {
                sendJson(socket, 431, { { "error", errorToJson(CloudError(ErrorCode::limitExceeded, "Header too large")) } },
                    false);
            }
            return;
        }
        const auto request = parseHead(headText);
        if (!request) {
            sendJson(socket, 400, { { "error", errorToJson(CloudError(ErrorCode::invalidArguments, "Bad request")) } },
                false);
            return;
        }
        // Connections are kept by default, so only an explicit "close", in any case, ends one
        // after its answer.
        const bool keepAlive = lower(request->header("connection")) != "close";
        // Returns whether the answer was sent, so callers that mean to keep the connection can
        // stop when the peer is gone.
        auto fail = [&](int status, ErrorCode code, const std::string& message, bool keep) {
            return sendJson(socket, status, { { "error", errorToJson(CloudError(code, message)) } }, keep);
        };
        // Chunked bodies are not decoded here, so the end of such a body could not be found and
        // the connection cannot be reused.
        if (!request->header("transfer-encoding").empty()) {
            fail(411, ErrorCode::invalidArguments, "A Content-Length is required", false);
            return;
        }

        const bool assetRoute = request->target.starts_with("/assets/");
        // 8 is the length of "/assets/"; the rest of the target is checked as a hash below before
        // it is used in a path.
        const std::string hash = assetRoute ? request->target.substr(8) : std::string();
        const bool jsonRoute = request->target == "/fetch" || request->target == "/query" || request->target == "/continue" || request->target == "/modify";
        const bool writes = (assetRoute && request->method == "PUT") || request->target == "/modify";

        // Everything is refused before a body that will not be used is read: its route, its method,
        // its token and its size. Only an authorised PUT carries an asset's bytes.
        std::optional<HttpFailure> early;
        if (!assetRoute && !jsonRoute) {
            early = HttpFailure { 404, CloudError(ErrorCode::unknownItem, "No such endpoint") };
        } else if (assetRoute ? request->method != "GET" && request->method != "PUT" : request->method != "POST") {
            early = HttpFailure { 405, CloudError(ErrorCode::invalidArguments, "Method not allowed") };
        } else if (assetRoute && !isContentHash(hash)) {
            early = HttpFailure { 404, CloudError(ErrorCode::unknownItem, "No such asset") };
        } else if (writes) {
            const std::string authorization = request->header("authorization");
            // A missing header or another scheme gives an empty token, which then fails the match.
            const std::string given = authorization.starts_with("Bearer ") ? authorization.substr(7) : std::string();
            if (!tokenMatches(options_.writeToken, given)) {
                early = HttpFailure { 403, CloudError(ErrorCode::permissionFailure, "Writes need a valid token") };
            }
        }
        // Asset reads allow no body at all; the other routes take the limit of their kind, with
        // separate ones for JSON reads, JSON writes and asset uploads.
        const std::size_t limit = !writes ? (assetRoute ? 0 : options_.maximumReadBytes)
            : assetRoute                  ? options_.maximumAssetBytes
                                          : options_.maximumJsonBytes;
        // Judged by the announced length, so an oversized body is refused before any of it is
        // stored.
        if (!early && request->contentLength > limit) {
            early = assetRoute && !writes ? HttpFailure { 400, CloudError(ErrorCode::invalidArguments, "A read carries no body") }
                                          : HttpFailure { 413, CloudError(ErrorCode::limitExceeded, "The request body is too large") };
        }
        if (early) {
            // An unread body would be taken for the next request, so the connection ends here.
            sendJson(socket, early->status, { { "error", errorToJson(early->error) } }, false);
            return;
        }
        // Such a client waits for this line before it sends its body, so it goes out only after
        // the checks above have passed. The text is 25 bytes long.
        if (lower(request->header("expect")) == "100-continue" && !sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n", 25)) {
            return;
        }

        if (request->method == "PUT" && assetRoute) {
            // Written inside the assets folder under a temporary name, so the final rename stays
            // within one folder and the hash's name does not show a half-received file.
            const fs::path temporary = database_->root() / "assets" / randomName();
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            // Pieces go straight to disk, so memory use does not grow with the asset. No overall
            // deadline is given, because a large upload may rightly take longer than one time-out.
            const bool received = reader.readBody(request->contentLength, [&](const char* data, std::size_t size) {
                out.write(data, static_cast<std::streamsize>(size));
            });
            // Closed before the check below, so that a failed final flush also shows in the
            // stream's state.
            out.close();
            std::error_code ignored;
            if (!received || !out) {
                fs::remove(temporary, ignored);
                return;
            }
            // Hashes what reached the disk, so content is stored only under the name it matches.
            // The body has been read in full by now, so even a refusal can keep the connection.
            if (fileContentHash(temporary) != hash) {
                fs::remove(temporary, ignored);
                if (!fail(400, ErrorCode::invalidArguments, "The asset does not match its hash", keepAlive)) {
                    return;
                }
            } else {
                fs::rename(temporary, database_->assetPath(hash), ignored);
                if (!sendJson(socket, 201, json::object(), keepAlive)) {
                    return;
                }
            }
            if (!keepAlive) {
                return;
            }
            continue;
        }

        if (request->method == "GET" && assetRoute) {
            std::ifstream in(database_->assetPath(hash), std::ios::binary);
            std::error_code error;
            // This size goes into the head as the promised length, and the loop below counts down
            // from it.
            const auto size = fs::file_size(database_->assetPath(hash), error);
            if (!in || error) {
                if (!fail(404, ErrorCode::assetFileNotFound, "No such asset", keepAlive)) {
                    return;
                }
            } else {
                const std::string start = head(200, "application/octet-stream", size, keepAlive);
                if (!sendAll(socket, start.data(), start.size())) {
                    return;
                }
                std::vector<char> chunk(64 * 1024);
                std::uint64_t left = size;
                // A file of 100000 bytes goes out as pieces of 65536 and 34464.
                while (left > 0 && in.read(chunk.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(left, chunk.size())))) {
                    if (!sendAll(socket, chunk.data(), static_cast<std::size_t>(in.gcount()))) {
                        return;
                    }
                    left -= static_cast<std::uint64_t>(in.gcount());
                }
                // The file gave fewer bytes than the head promised. Closing is the only way to
                // tell the client, which would otherwise read the next answer as the missing part.
                if (left > 0) {
                    return;
                }
            }
            if (!keepAlive) {
                return;
            }
            continue;
        }

        std::string body;
        // Held in memory, within the limit checked above, and under one deadline for the whole
        // body.
        if (!reader.readBody(
                request->contentLength, [&](const char* data, std::size_t size) { body.append(data, size); },
                Clock::now() + std::chrono::seconds(options_.ioTimeoutSeconds))) {
            return;
        }
        int status = 200;
        json answer;
        try {
            // Parsing with exceptions off gives a discarded value for bad JSON, so it shares the
            // 400 answer with JSON that is not an object.
            const json in = json::parse(body, nullptr, false);
            if (in.is_discarded() || !in.is_object()) {
                throw CloudError(ErrorCode::invalidArguments, "The body is not a JSON object");
            }
            // Read before the route is chosen, so a malformed list fails any JSON call that
            // carries one.
            const DesiredKeys keys = in.contains("desiredKeys") ? desiredKeysFromJson(in["desiredKeys"]) : std::nullopt;
            if (request->target == "/fetch") {
                std::vector<RecordID> ids;
                const json& names = field(in, "recordNames");
                if (!names.is_array()) {
                    throw CloudError(ErrorCode::invalidArguments, "\"recordNames\" is not a list");
                }
                if (names.size() > options_.maximumFetchNames) {
                    throw CloudError(ErrorCode::limitExceeded,
                        "At most " + std::to_string(options_.maximumFetchNames) + " records can be fetched at once");
                }
                for (const auto& name : names) {
                    if (!name.is_string()) {
                        throw CloudError(ErrorCode::invalidArguments, "A record name is not text");
                    }
                    ids.push_back({ name.get<std::string>() });
                }
                json results = json::array();
                for (const auto& result : database_->fetchRecords(ids, keys)) {
                    results.push_back(resultToJson(result));
                }
                answer = { { "results", results } };
            } else if (request->target == "/query") {
                Query query { textField(in, "recordType"), textField(in, "prefix"), std::nullopt };
                // A missing key and a null both mean no lower bound on the date.
                if (in.contains("modifiedAfter") && !in["modifiedAfter"].is_null()) {
                    if (!in["modifiedAfter"].is_number()) {
                        throw CloudError(ErrorCode::invalidArguments, "\"modifiedAfter\" is not a number");
                    }
                    query.modifiedAfter = dateFromUnixSeconds(in["modifiedAfter"].get<double>());
                }
                answer = pageToJson(database_->query(query, keys, limitField(in)));
            } else if (request->target == "/continue") {
                answer = pageToJson(database_->continueQuery({ textField(in, "cursor") }, keys, limitField(in)));
            } else if (request->target == "/modify") {
                std::vector<Record> saves;
                const json& savesIn = field(in, "saves");
                const json& deletesIn = field(in, "deletes");
                if (!savesIn.is_array() || !deletesIn.is_array()) {
                    throw CloudError(ErrorCode::invalidArguments, "\"saves\" and \"deletes\" must be lists");
                }
                for (const auto& recordIn : savesIn) {
                    Record record = recordFromJson(recordIn);
                    for (auto& [key, value] : record.fields) {
                        if (auto* asset = std::get_if<AssetFile>(&value)) {
                            // The file path is set from the hash, at the place where a PUT stores
                            // those bytes, so the database reads the asset from its own folder.
                            asset->fileURL = database_->assetPath(asset->contentHash);
                        }
                    }
                    saves.push_back(std::move(record));
                }
                std::vector<RecordID> deletes;
                for (const auto& name : deletesIn) {
                    if (!name.is_string()) {
                        throw CloudError(ErrorCode::invalidArguments, "A record name is not text");
                    }
                    deletes.push_back({ name.get<std::string>() });
                }
                // All parts of the request are checked before modify runs, so a malformed one
                // changes nothing.
                const json& atomic = field(in, "atomic");
                if (!atomic.is_boolean()) {
                    throw CloudError(ErrorCode::invalidArguments, "\"atomic\" is not a boolean");
                }
                const ModifyResult result = database_->modify(saves, deletes, policyFrom(textField(in, "policy")), atomic.get<bool>());
                json saved = json::array();
                for (const auto& outcome : result.saved) {
                    saved.push_back(resultToJson(outcome));
                }
                json deleted = json::array();
                for (const auto& outcome : result.deleted) {
                    deleted.push_back(outcome.recordID.recordName);
                }
                answer = { { "saved", saved }, { "deleted", deleted } };
            }
        } catch (const CloudError& error) {
            // Errors inside the call become ordinary answers, and the connection goes on because
            // the body has already been read.
            status = statusOf(error);
            answer = { { "error", errorToJson(error) } };
        } catch (const std::exception& error) {
            // Catches what is not a CloudError, such as an exception from the JSON library.
            status = 500;
            answer = { { "error", errorToJson(CloudError(ErrorCode::internalError, error.what())) } };
        }
        std::string text = answer.dump(-1, ' ', false, json::error_handler_t::replace);
        // Measured on the finished text; the replacement is short and has its own status, so the
        // client can ask for less.
        if (text.size() > options_.maximumAnswerBytes) {
            status = 413;
            text = json { { "error", errorToJson(CloudError(ErrorCode::limitExceeded, "The answer would be too large")) } }.dump();
        }
        const std::string message = head(status, "application/json", text.size(), keepAlive) + text;
        if (!sendAll(socket, message.data(), message.size()) || !keepAlive) {
            return;
        }
    }
}

} // namespace Cloud
