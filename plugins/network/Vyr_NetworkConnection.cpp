// libcurl calls back only from inside ConnectionManager::Poll's curl_multi_perform. Those
// callbacks run no Lua: they write the body to the buffer or the temporary file and queue
// the phases with their counts. Poll then delivers the queued events and finishes the done
// transfers, so a listener may cancel or start requests freely. A connection that ends
// during a poll is freed after it.
#include "Vyr_NetworkConnection.h"

#include "Vyr_NetworkCharset.h"

#include <fcntl.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Orvane
{

namespace
{

// These are long because curl's variadic option calls read a long; an int passed there would be
// undefined.
constexpr long kMaximumRedirects = 16;
// As the platform's URL loading does: more requests to one host wait for a connection, so
// a game that asks for hundreds of files at once does not open hundreds of connections.
constexpr long kMaximumConnectionsPerHost = 6;

bool IsBodyMethod(const std::string& method)
{
	return EqualsIgnoringCase(method, "PUT") || EqualsIgnoringCase(method, "POST") || EqualsIgnoringCase(method, "PATCH");
}

// The first match wins. The pointer leads into the given vector and is valid only until that
// changes.
const std::string* FindHeader(const std::vector<std::pair<std::string, std::string>>& headers, const char* name)
{
	for (const auto& header : headers)
	{
		if (EqualsIgnoringCase(header.first, name))
		{
			return &header.second;
		}
	}
	return nullptr;
}

// One write may take fewer bytes than asked, so the rest is offered again until nothing is left.
// An interrupted call is repeated.
bool WriteAll(int file, const char* data, size_t size)
{
	while (size > 0)
	{
		const ssize_t written = write(file, data, size);
		if (written < 0 && errno == EINTR)
		{
			continue;
		}
		if (written <= 0)
		{
			return false;
		}
		data += written;
		size -= size_t(written);
	}
	return true;
}

std::string DirectoryOf(const std::string& path)
{
	const size_t slash = path.find_last_of('/');
	// "/x/a" gives "/x", "/a" gives "/" rather than an empty string, and a bare "a" gives ".".
	return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NewTemporaryName()
{
	uuid_t uuid;
	uuid_generate(uuid);
	// A UUID in text form has 36 characters, plus the closing null.
	char text[37];
	uuid_unparse_upper(uuid, text);
	return std::string("download-") + text;
}

} // namespace

// Returns false with an error only for an unknown charset. A text body that cannot be encoded sets
// request.failure and still returns true; the connection is then made without a transfer, and the
// listener hears of the failure in an "ended" event.
bool URLRequest::Build(const NetworkRequestParameters& parameters, URLRequest& request, std::string& error)
{
	request.timeout = parameters.GetTimeout() >= 1 ? double(parameters.GetTimeout()) : 30.0;
	std::string charset = "UTF-8";
	// Names equal but for their case are sent as one field, their values joined.
	std::vector<std::pair<std::string, std::string>> fields;
	// Each pair is copied because the value may get a charset appended, which must not change the
	// parameters.
	for (auto [name, value] : parameters.GetRequestHeaders())
	{
		if (EqualsIgnoringCase(name, "Content-Type") && parameters.IsBodyTypeText())
		{
			if (const std::optional<std::string> named = CharsetFromContentType(value))
			{
				if (!IsKnownCharset(*named))
				{
					error = "Caller specified an unsupported character encoding in Content-Type charset, was: " + *named;
					return false;
				}
				// The text body is converted to this charset further down, so the bytes sent agree
				// with the header.
				charset = *named;
			}
			else
			{
				// "text/plain" is sent as "text/plain; charset=UTF-8", which matches the default
				// the body is written in.
				value += "; charset=UTF-8";
			}
		}
		auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& field)
			{ return EqualsIgnoringCase(field.first, name.c_str()); });
		if (same != fields.end())
		{
			same->second += "," + value;
		}
		else
		{
			fields.emplace_back(name, value);
		}
	}
	for (const auto& [name, value] : fields)
	{
		// An empty value is written "Name;", which libcurl sends as an empty field.
		request.headerLines.push_back(value.empty() ? name + ";" : name + ": " + value);
	}
	// A body given with any other method, such as GET or DELETE, is ignored.
	if (IsBodyMethod(parameters.GetMethod()) && parameters.GetBodyKind() != NetworkRequestParameters::kNoBody)
	{
		request.hasBody = true;
		switch (parameters.GetBodyKind())
		{
		case NetworkRequestParameters::kTextBody:
			if (!ConvertFromUTF8(parameters.GetBodyData(), charset, request.body))
			{
				request.failure = IsValidUTF8(parameters.GetBodyData()) ? "The request body cannot be written in the charset " + charset : "The request body is not valid UTF-8 text; send it with bodyType \"binary\"";
			}
			request.bodySize = int64_t(request.body.size());
			break;
		case NetworkRequestParameters::kBytesBody:
			request.body = parameters.GetBodyData();
			request.bodySize = int64_t(request.body.size());
			break;
		default:
			// Only the size is taken here. Configure opens a body file, and OnReadBody reads it
			// piece by piece during the transfer.
			request.bodySize = parameters.GetRequestBodySize();
			break;
		}
	}
	return true;
}

Connection::Connection(std::unique_ptr<NetworkRequestParameters> parameters, URLRequest request, ConnectionManager& manager) :
	fRequestParameters(std::move(parameters)),
	fConnectionManager(manager),
	fState(fRequestParameters->GetRequestURL(), fRequestParameters->IsDebug()),
	fBody(std::move(request.body)),
	fFailure(request.failure)
{
	// The canceller is shared and can outlive this object, so both End and the destructor clear
	// its pointer to the connection.
	fState.fRequestCanceller = std::make_shared<RequestCanceller>(this);
	// After a failure in Build no curl handle is made. Deliver takes a null fEasy as finished and
	// reports the failure at the next poll.
	if (fFailure.empty())
	{
		Configure(request);
	}
	if (fRequestParameters->GetProgressDirection() == kProgressUpload)
	{
		// The upload size is known in advance, so the "began" event from Start can already carry
		// it.
		fState.fBytesEstimated = request.bodySize;
	}
}

// The easy handle leaves the multi handle before its cleanup, as libcurl requires, and the header
// list is freed only after the handle that uses it. A download that was not moved into place is
// deleted.
Connection::~Connection()
{
	if (fEasy != nullptr)
	{
		curl_multi_remove_handle(fConnectionManager.GetMulti(), fEasy);
		curl_easy_cleanup(fEasy);
	}
	curl_slist_free_all(fHeaderList);
	if (fBodyFile >= 0)
	{
		close(fBodyFile);
	}
	DiscardTemporaryFile();
	fState.fRequestCanceller->ClearConnection();
}

void Connection::Configure(const URLRequest& request)
{
	const NetworkRequestParameters& parameters = *fRequestParameters;
	if (request.hasBody && parameters.GetBodyKind() == NetworkRequestParameters::kFileBody)
	{
		const std::optional<std::string>& path = parameters.GetBodyFile().fullPath;
		fBodyFile = path ? open(path->c_str(), O_RDONLY | O_CLOEXEC) : -1;
		// A parameter set without a full path never reaches open, so ENOENT stands in for an errno
		// that was not set.
		if (fBodyFile < 0)
		{
			fFailure = "The body file " + parameters.GetBodyFile().filename + " cannot be read: " + std::strerror(path ? errno : ENOENT);
			return;
		}
	}
	// Called for its side effect: the first call runs curl_global_init, which has to come before
	// curl_easy_init.
	fConnectionManager.GetMulti();
	fEasy = curl_easy_init();
	// Lets Poll get from a finished easy handle back to its connection.
	curl_easy_setopt(fEasy, CURLOPT_PRIVATE, this);
	curl_easy_setopt(fEasy, CURLOPT_URL, parameters.GetRequestURL().c_str());
	// Scripts' requests are web requests: no other scheme, also not through a redirect.
	curl_easy_setopt(fEasy, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(fEasy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(fEasy, CURLOPT_SSL_VERIFYPEER, 1L);
	curl_easy_setopt(fEasy, CURLOPT_SSL_VERIFYHOST, 2L);
	// Keeps libcurl from using signals for its time-outs, which would affect the whole process.
	curl_easy_setopt(fEasy, CURLOPT_NOSIGNAL, 1L);
	// curl writes to this buffer while the transfer runs, so it is a member and lives as long as
	// the handle.
	curl_easy_setopt(fEasy, CURLOPT_ERRORBUFFER, fErrorBuffer);
	curl_easy_setopt(fEasy, CURLOPT_FOLLOWLOCATION, parameters.HandlesRedirects() ? 1L : 0L);
	curl_easy_setopt(fEasy, CURLOPT_MAXREDIRS, kMaximumRedirects);
	curl_easy_setopt(fEasy, CURLOPT_BUFFERSIZE, 128L * 1024L);
	// The time-out is the longest wait for the server, not a limit on the whole transfer.
	const long timeout = long(request.timeout);
	curl_easy_setopt(fEasy, CURLOPT_CONNECTTIMEOUT, timeout);
	// With a time-out of 30, a transfer that stays below 1 byte per second for 30 seconds is
	// aborted, while a slow but steady one may go on for as long as it needs.
	curl_easy_setopt(fEasy, CURLOPT_LOW_SPEED_LIMIT, 1L);
	curl_easy_setopt(fEasy, CURLOPT_LOW_SPEED_TIME, timeout);
	curl_easy_setopt(fEasy, CURLOPT_HEADERFUNCTION, &Connection::OnHeader);
	curl_easy_setopt(fEasy, CURLOPT_HEADERDATA, this);
	curl_easy_setopt(fEasy, CURLOPT_WRITEFUNCTION, &Connection::OnData);
	curl_easy_setopt(fEasy, CURLOPT_WRITEDATA, this);

	const std::string& method = parameters.GetMethod();
	if (request.hasBody)
	{
		// POST mode makes curl take the body from OnReadBody, and the explicit size lets it
		// announce the length. For PUT and PATCH the custom request below replaces only the
		// method's name.
		curl_easy_setopt(fEasy, CURLOPT_POST, 1L);
		curl_easy_setopt(fEasy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.bodySize));
		curl_easy_setopt(fEasy, CURLOPT_READFUNCTION, &Connection::OnReadBody);
		curl_easy_setopt(fEasy, CURLOPT_READDATA, this);
		if (method != "POST")
		{
			curl_easy_setopt(fEasy, CURLOPT_CUSTOMREQUEST, method.c_str());
		}
		// curl leaves the progress callback off unless this is set to 0.
		curl_easy_setopt(fEasy, CURLOPT_NOPROGRESS, 0L);
		curl_easy_setopt(fEasy, CURLOPT_XFERINFOFUNCTION, &Connection::OnProgress);
		curl_easy_setopt(fEasy, CURLOPT_XFERINFODATA, this);
	}
	else if (method == "HEAD")
	{
		// A HEAD sent as a custom request would leave curl waiting for a body that never comes;
		// NOBODY tells it there is none.
		curl_easy_setopt(fEasy, CURLOPT_NOBODY, 1L);
	}
	else if (method != "GET")
	{
		curl_easy_setopt(fEasy, CURLOPT_CUSTOMREQUEST, method.c_str());
	}
	for (const std::string& line : request.headerLines)
	{
		fHeaderList = curl_slist_append(fHeaderList, line.c_str());
	}
	// The body goes at once, without waiting for "100 Continue".
	if (request.hasBody && !FindHeader(parameters.GetRequestHeaders(), "Expect"))
	{
		// A name with a colon and nothing after it removes a header that curl would add by itself.
		// A caller's own "Expect" header is left alone.
		fHeaderList = curl_slist_append(fHeaderList, "Expect:");
	}
	// curl does not copy the list, so it must stay allocated until the handle is cleaned up.
	curl_easy_setopt(fEasy, CURLOPT_HTTPHEADER, fHeaderList);
}

// Adding the handle sends nothing yet; the transfer advances in Poll. An upload's "began" goes
// straight to the listener from here, whereas a download's is queued when the response header is
// complete.
void Connection::Start()
{
	if (fEasy != nullptr)
	{
		curl_multi_add_handle(fConnectionManager.GetMulti(), fEasy);
	}
	if (fRequestParameters->GetProgressDirection() == kProgressUpload)
	{
		fState.fPhase = "began";
		Notify();
	}
}

// A cancelled request gets no "ended" event. If the phase is already "ended", its listener is
// running right now, and Finish's callees call End themselves once it returns.
void Connection::Cancel()
{
	if (fIsEnded || std::strcmp(fState.fPhase, "ended") == 0)
	{
		return;
	}
	End();
}

void Connection::End()
{
	if (fIsEnded)
	{
		return;
	}
	// Set first, so that a second call returns at once and Deliver stops handing out events.
	fIsEnded = true;
	fState.fRequestCanceller->ClearConnection();
	if (fEasy != nullptr)
	{
		curl_multi_remove_handle(fConnectionManager.GetMulti(), fEasy);
	}
	// This must stay the last statement: outside a poll it destroys the connection.
	fConnectionManager.OnEndConnection(*this);
}

void Connection::Notify()
{
	if (LuaCallback* callback = fRequestParameters->GetLuaCallback())
	{
		callback->Call(fState);
	}
}

// Copies the counts at the time of the event, since fState moves on with later chunks before
// Deliver runs. If chunks of 100 and 50 bytes arrive in one poll, the listener gets a single
// "progress" with 150.
void Connection::Queue(const char* phase)
{
	const PendingEvent event{phase, fState.fStatus, fState.fBytesTransferred, fState.fBytesEstimated};
	// Chunks that came in one poll make one "progress".
	if (!fPending.empty() && std::strcmp(phase, "progress") == 0 && std::strcmp(fPending.back().phase, "progress") == 0)
	{
		fPending.back() = event;
		return;
	}
	fPending.push_back(event);
}

// curl hands over one complete header line per call, without a closing null, hence the copy.
// Returning anything but the full size would abort the transfer.
size_t Connection::OnHeader(char* data, size_t size, size_t count, void* self)
{
	Connection& connection = *static_cast<Connection*>(self);
	const std::string line(data, size * count);
	if (line.rfind("HTTP/", 0) == 0)
	{
		const size_t space = line.find(' ');
		// In "HTTP/1.1 404 Not Found" the number after the first space is read, giving 404. Each
		// status line starts a new response, so headers of an interim response or a redirect are
		// dropped.
		connection.fReceivingStatus = space != std::string::npos ? std::atoi(line.c_str() + space + 1) : -1;
		connection.fReceivingHeaders.clear();
	}
	else if (line == "\r\n" || line == "\n")
	{
		connection.OnResponse();
	}
	else if (const size_t colon = line.find(':'); colon != std::string::npos)
	{
		std::string name = TrimWhiteSpace(line.substr(0, colon));
		std::string value = TrimWhiteSpace(line.substr(colon + 1));
		auto& headers = connection.fReceivingHeaders;
		auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& header)
			{ return EqualsIgnoringCase(header.first, name.c_str()); });
		if (same != headers.end())
		{
			// Repeated fields become one under the first spelling: values "a" and "b" are kept as
			// "a, b".
			same->second += ", " + value;
		}
		else
		{
			headers.emplace_back(std::move(name), std::move(value));
		}
	}
	return size * count;
}

// The end of a response's header: interim responses and redirects being followed are not
// the request's response.
void Connection::OnResponse()
{
	const int64_t status = fReceivingStatus;
	if (status >= 100 && status < 200)
	{
		return;
	}
	const bool isRedirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
	if (isRedirect && fRequestParameters->HandlesRedirects() && FindHeader(fReceivingHeaders, "Location"))
	{
		return;
	}
	fHasResponse = true;
	fResponseStatus = status;
	const std::string* contentType = FindHeader(fReceivingHeaders, "Content-Type");
	fResponseContentType = contentType ? *contentType : "";
	fState.fResponseHeaders = fReceivingHeaders;
	const int direction = fRequestParameters->GetProgressDirection();
	// With upload progress the counts describe the bytes sent, so the response must not overwrite
	// them.
	if (direction != kProgressUpload)
	{
		const std::string* length = FindHeader(fReceivingHeaders, "Content-Length");
		const std::string* encoding = FindHeader(fReceivingHeaders, "Transfer-Encoding");
		// Without a length, or with a transfer encoding, the size is unknown and reported as -1.
		fState.fBytesEstimated = length && !encoding ? std::atoll(length->c_str()) : -1;
		fState.fBytesTransferred = 0;
	}
	if (direction == kProgressDownload)
	{
		fState.fStatus = status;
		Queue("began");
	}
	// The body of an earlier response is dropped.
	DiscardTemporaryFile();
	fData.clear();
	fReceived = 0;
}

size_t Connection::OnData(char* data, size_t size, size_t count, void* self)
{
	Connection& connection = *static_cast<Connection*>(self);
	const size_t length = size * count;
	const std::optional<FileSpec>& response = connection.fRequestParameters->GetResponse();
	// Only the body of a 200 response goes to the file; other bodies, such as an error page, stay
	// in memory. The temporary file is made in the destination's directory, so the final rename
	// stays within one file system and the destination never shows a half-written download.
	if (connection.fTempFile < 0 && connection.fResponseStatus == 200 && response)
	{
		connection.fTempFilePath = DirectoryOf(*response->fullPath) + "/" + NewTemporaryName();
		connection.fTempFile = open(connection.fTempFilePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
		if (connection.fTempFile < 0)
		{
			connection.fFailure = "The file " + response->filename + " cannot be written: " + std::strerror(errno);
			connection.fTempFilePath.clear();
			// Returning less than the given length makes curl stop with a write error. fFailure is
			// set beforehand so that Finish reports the real cause.
			return 0;
		}
	}
	if (connection.fTempFile >= 0)
	{
		if (!WriteAll(connection.fTempFile, data, length))
		{
			connection.fFailure = "The file " + response->filename + " cannot be written: " + std::strerror(errno);
			return 0;
		}
	}
	else
	{
		connection.fData.append(data, length);
	}
	connection.fReceived += int64_t(length);
	const int direction = connection.fRequestParameters->GetProgressDirection();
	if (direction != kProgressUpload)
	{
		connection.fState.fBytesTransferred = connection.fReceived;
	}
	if (direction == kProgressDownload)
	{
		connection.Queue("progress");
	}
	return length;
}

size_t Connection::OnReadBody(char* buffer, size_t size, size_t count, void* self)
{
	Connection& connection = *static_cast<Connection*>(self);
	const size_t room = size * count;
	if (connection.fBodyFile >= 0)
	{
		for (;;)
		{
			// A result of 0 at the end of the file is also how curl learns that the body is
			// complete.
			const ssize_t got = read(connection.fBodyFile, buffer, room);
			if (got >= 0)
			{
				return size_t(got);
			}
			if (errno != EINTR)
			{
				return CURL_READFUNC_ABORT;
			}
		}
	}
	// A 10-byte body read with room for 4 is handed out as 4, 4, 2 and then 0, which ends the
	// upload.
	const size_t length = std::min(room, connection.fBody.size() - connection.fBodyOffset);
	std::memcpy(buffer, connection.fBody.data() + connection.fBodyOffset, length);
	connection.fBodyOffset += length;
	return length;
}

int Connection::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
	Connection& connection = *static_cast<Connection*>(self);
	// curl calls this often, also when nothing has moved, so only a higher count makes an event.
	// The 0 returned below lets the transfer continue; another value could abort it.
	if (connection.fRequestParameters->GetProgressDirection() == kProgressUpload && int64_t(uploaded) > connection.fSent)
	{
		connection.fSent = int64_t(uploaded);
		connection.fState.fBytesTransferred = connection.fSent;
		connection.Queue("progress");
	}
	return 0;
}

void Connection::Deliver()
{
	// The events are taken out of the member first, so the loop runs over a list no listener can
	// change.
	const std::vector<PendingEvent> pending = std::move(fPending);
	fPending.clear();
	for (const PendingEvent& event : pending)
	{
		// Checked before each event because the previous listener call may have cancelled the
		// request.
		if (fIsEnded)
		{
			return;
		}
		fState.fPhase = event.phase;
		fState.fStatus = event.status;
		fState.fBytesTransferred = event.transferred;
		fState.fBytesEstimated = event.estimated;
		Notify();
	}
	// Comes after the queued events, so "ended" is the last one. A transfer still running waits
	// for a later poll.
	if (!fIsEnded && (fDone || fEasy == nullptr))
	{
		Finish();
	}
}

void Connection::Finish()
{
	// fFailure goes first: when a callback aborted the transfer, curl's own result names only the
	// abort. The code is -1 when curl had no error, as when the body file could not be opened.
	if (!fFailure.empty())
	{
		Fail(fFailure, fResult != CURLE_OK ? int(fResult) : -1);
	}
	else if (fResult != CURLE_OK)
	{
		// The buffer stays empty when curl has no details, and the general text for the code is
		// used instead.
		Fail(fErrorBuffer[0] != '\0' ? fErrorBuffer : curl_easy_strerror(fResult), int(fResult));
	}
	else
	{
		FinishWithBody();
	}
}

void Connection::FinishWithBody()
{
	if (fTempFile >= 0)
	{
		close(fTempFile);
		// Marks the file as closed so that DiscardTemporaryFile does not close the descriptor
		// again.
		fTempFile = -1;
		const FileSpec& response = *fRequestParameters->GetResponse();
		const std::string& destination = *response.fullPath;
		if (rename(fTempFilePath.c_str(), destination.c_str()) == 0)
		{
			fTempFilePath.clear();
			fState.fResponseKind = NetworkRequestState::kFileResponse;
			fState.fResponseFile = response;
			fState.fResponseType = "binary";
		}
		else
		{
			// Built before the temporary file is discarded, because close and unlink may change
			// errno. Unlike Fail, this branch goes on to the common end below, so the listener
			// sees the error together with the real response status.
			const std::string description = "The file " + response.filename + " cannot be moved into place: " + std::strerror(errno);
			DiscardTemporaryFile();
			fState.fIsError = true;
			fState.fResponseKind = NetworkRequestState::kTextResponse;
			fState.fResponseData = description;
			fState.fResponseType = "text";
			fState.SetDebugValue("errorMessage", description);
		}
	}
	else
	{
		const std::string mimeType = MimeTypeFromContentType(fResponseContentType);
		std::optional<std::string> charset = CharsetFromContentType(fResponseContentType);
		const char* source = "protocol";
		bool isText = true;
		// A charset parameter makes any type text. Without one, the type decides, and for text
		// types the document itself is searched before UTF-8 is assumed.
		if (charset)
		{
			// A quoted parameter names the charset between its quotes.
			if (charset->size() >= 2 && charset->front() == '"' && charset->back() == '"')
			{
				charset = charset->substr(1, charset->size() - 2);
			}
		}
		else if (!IsContentTypeText(mimeType))
		{
			isText = false;
		}
		else
		{
			// A declaration is looked for only in the first 1000 bytes. Bytes above 0x7f become
			// '?' one for one, so the patterns see plain ASCII whatever the real encoding is.
			std::string sniffed = fData.substr(0, 1000);
			std::replace_if(
				sniffed.begin(), sniffed.end(), [](char c)
				{ return (unsigned char)c > 0x7f; },
				'?');
			charset = GetEncodingFromContent(mimeType, sniffed);
			source = charset ? "content" : "implicit";
			if (!charset)
			{
				charset = "UTF-8";
			}
		}
		// Bytes are the starting assumption, and a successful conversion replaces them with text.
		// A body that does not fit its charset therefore still arrives, unchanged, as binary.
		fState.fResponseKind = NetworkRequestState::kBytesResponse;
		fState.fResponseType = "binary";
		fState.fResponseData = fData;
		if (isText)
		{
			fState.SetDebugValue("charset", *charset);
			fState.SetDebugValue("charsetSource", source);
			// An unknown charset is tried as UTF-8, while the debug value keeps the name that was
			// found.
			const std::string encoding = IsKnownCharset(*charset) ? *charset : "UTF-8";
			std::string text;
			if (ConvertToUTF8(fData, encoding, text))
			{
				fState.fResponseKind = NetworkRequestState::kTextResponse;
				fState.fResponseType = "text";
				fState.fResponseData = std::move(text);
			}
		}
	}
	fState.fStatus = fResponseStatus;
	fState.fBytesTransferred = fRequestParameters->GetProgressDirection() == kProgressUpload ? fSent : fReceived;
	// The phase changes before the listener runs, so a cancel from inside it does nothing and the
	// End below does the work.
	fState.fPhase = "ended";
	Notify();
	End();
}

// Ends the request with status -1 and the description in place of a response body. A partly
// written download is deleted first.
void Connection::Fail(const std::string& description, int code)
{
	DiscardTemporaryFile();
	NetworkError("network request failed: %s [%d: %s]", LoggedURL(fState.fRequestURL).c_str(), code, description.c_str());
	fState.SetDebugValue("errorMessage", description);
	fState.fIsError = true;
	fState.fResponseKind = NetworkRequestState::kTextResponse;
	fState.fResponseData = description;
	fState.fResponseType = "text";
	fState.fStatus = -1;
	fState.fPhase = "ended";
	Notify();
	End();
}

// Can be called repeatedly, since both members are reset once handled.
void Connection::DiscardTemporaryFile()
{
	if (fTempFile >= 0)
	{
		close(fTempFile);
		fTempFile = -1;
	}
	if (!fTempFilePath.empty())
	{
		unlink(fTempFilePath.c_str());
		fTempFilePath.clear();
	}
}

ConnectionManager::ConnectionManager() = default;

// curl is set up only when first needed; later calls return the same handle.
CURLM* ConnectionManager::GetMulti()
{
	if (!fMulti)
	{
		curl_global_init(CURL_GLOBAL_DEFAULT);
		fMulti = curl_multi_init();
		curl_multi_setopt(fMulti, CURLMOPT_MAX_HOST_CONNECTIONS, kMaximumConnectionsPerHost);
	}
	return fMulti;
}

ConnectionManager::~ConnectionManager()
{
	// The connections go first: their destructors take their easy handles out of fMulti, which
	// must still exist then.
	fConnectionList.clear();
	fEnded.clear();
	if (fMulti)
	{
		curl_multi_cleanup(fMulti);
	}
}

Connection& ConnectionManager::OnStartConnection(std::unique_ptr<Connection> connection)
{
	fConnectionList.push_back(std::move(connection));
	return *fConnectionList.back();
}

// Outside a poll the connection is destroyed when this returns. During one it moves to fEnded
// instead, because its own Deliver may still be running further up the stack.
void ConnectionManager::OnEndConnection(Connection& connection)
{
	auto found = std::find_if(fConnectionList.begin(), fConnectionList.end(), [&](const auto& listed)
		{ return listed.get() == &connection; });
	if (found == fConnectionList.end())
	{
		return;
	}
	std::unique_ptr<Connection> ended = std::move(*found);
	fConnectionList.erase(found);
	if (fIsPolling)
	{
		fEnded.push_back(std::move(ended));
	}
}

void ConnectionManager::CancelAllConnections()
{
	for (auto it = fConnectionList.rbegin(); it != fConnectionList.rend(); ++it)
	{
		(*it)->Invalidate();
	}
	// A request whose "ended" event is being delivered (its listener is what called this)
	// ends itself once the listener returns: each is cancelled once, never waited for.
	std::vector<Connection*> listed;
	// Cancel takes entries out of fConnectionList, so the loop below runs over a copy, newest
	// first.
	for (const auto& connection : fConnectionList)
	{
		listed.push_back(connection.get());
	}
	for (auto it = listed.rbegin(); it != listed.rend(); ++it)
	{
		(*it)->Cancel();
	}
}

void ConnectionManager::Poll()
{
	// The flag makes a poll started from a listener return at once, since curl and the delivery
	// loop must not be entered twice.
	if (fConnectionList.empty() || fIsPolling)
	{
		return;
	}
	fIsPolling = true;
	int running = 0;
	curl_multi_perform(GetMulti(), &running);
	int left = 0;
	// All finished transfers are noted before any listener runs, because a listener may remove
	// other handles from the multi handle.
	while (CURLMsg* message = curl_multi_info_read(fMulti, &left))
	{
		if (message->msg == CURLMSG_DONE)
		{
			Connection* connection = nullptr;
			curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
			connection->OnTransferDone(message->data.result);
		}
	}
	// Listeners may start and end requests, which changes the list, so the loop uses a copy.
	// Requests started now wait for the next poll; ended ones stay allocated in fEnded, so their
	// pointers can still be asked IsEnded.
	std::vector<Connection*> connections;
	connections.reserve(fConnectionList.size());
	for (const auto& connection : fConnectionList)
	{
		connections.push_back(connection.get());
	}
	for (Connection* connection : connections)
	{
		if (!connection->IsEnded())
		{
			connection->Deliver();
		}
	}
	fIsPolling = false;
	// No Deliver is on the stack any more, so the ended connections can be destroyed.
	fEnded.clear();
}

} // namespace Orvane
