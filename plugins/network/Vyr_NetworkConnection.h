// Orvane::Connection: one request from checked parameters to its last "networkRequest"
// event over a libcurl easy handle; Orvane::ConnectionManager: the running connections on
// one libcurl multi handle, moved on by Poll from the main loop.
#pragma once

#include "Vyr_NetworkRequestParameters.h"
#include "Vyr_NetworkRequestState.h"

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace Orvane
{

class ConnectionManager;

// What a request sends, settled before its transfer starts.
struct URLRequest
{
	// Fails (with the reason) for a Content-Type charset that has no encoding.
	static bool Build(const NetworkRequestParameters& parameters, URLRequest& request, std::string& error);

	double timeout = 30.0;
	std::vector<std::string> headerLines;
	bool hasBody = false;
	// The encoded text or the bytes; a body file is read while it is sent.
	std::string body;
	int64_t bodySize = 0;
	// Why the request cannot be sent; it then ends with an error event.
	std::string failure;
};

class Connection
{
public:
	Connection(std::unique_ptr<NetworkRequestParameters> parameters, URLRequest request, ConnectionManager& manager);
	~Connection();
	Connection(const Connection&) = delete;
	Connection& operator=(const Connection&) = delete;

	const std::shared_ptr<RequestCanceller>& GetCanceller() const { return fState.fRequestCanceller; }
	bool IsEnded() const { return fIsEnded; }

	// Ends the transfer without an event; nothing once "ended" was sent.
	void Cancel();
	// The listener is never called again.
	void Invalidate() { fRequestParameters->Invalidate(); }
	// Sends "began" for an upload with progress; adds the transfer to the multi handle.
	void Start();
	void OnTransferDone(CURLcode result) { fDone = true, fResult = result; }
	// Delivers what the transfer did since the last poll, then finishes when it is done.
	void Deliver();

private:
	struct PendingEvent
	{
		const char* phase;
		int64_t status;
		int64_t transferred;
		int64_t estimated;
	};

	static size_t OnHeader(char* data, size_t size, size_t count, void* self);
	static size_t OnData(char* data, size_t size, size_t count, void* self);
	static size_t OnReadBody(char* buffer, size_t size, size_t count, void* self);
	static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);

	void Configure(const URLRequest& request);
	void OnResponse();
	void Queue(const char* phase);
	void Notify();
	void Finish();
	void FinishWithBody();
	void Fail(const std::string& description, int code);
	void DiscardTemporaryFile();
	void End();

	std::unique_ptr<NetworkRequestParameters> fRequestParameters;
	ConnectionManager& fConnectionManager;
	NetworkRequestState fState;
	CURL* fEasy = nullptr;
	curl_slist* fHeaderList = nullptr;
	char fErrorBuffer[CURL_ERROR_SIZE] = {};
	std::string fBody;
	size_t fBodyOffset = 0;
	int fBodyFile = -1;
	// The response being received: its status and header fields, kept once it is final.
	int64_t fReceivingStatus = -1;
	std::vector<std::pair<std::string, std::string>> fReceivingHeaders;
	int64_t fResponseStatus = -1;
	std::string fResponseContentType;
	bool fHasResponse = false;
	std::string fTempFilePath;
	int fTempFile = -1;
	std::string fData;
	int64_t fReceived = 0;
	int64_t fSent = 0;
	std::vector<PendingEvent> fPending;
	std::string fFailure;
	bool fDone = false;
	CURLcode fResult = CURLE_OK;
	bool fIsEnded = false;
};

class ConnectionManager
{
public:
	ConnectionManager();
	~ConnectionManager();
	ConnectionManager(const ConnectionManager&) = delete;
	ConnectionManager& operator=(const ConnectionManager&) = delete;

	Connection& OnStartConnection(std::unique_ptr<Connection> connection);
	void OnEndConnection(Connection& connection);
	// Newest first: each is invalidated, then cancelled.
	void CancelAllConnections();
	// Moves every transfer on without waiting and delivers their events.
	void Poll();
	// Sets libcurl up on the first call: a game that makes no request never loads it.
	CURLM* GetMulti();
	size_t GetCount() const { return fConnectionList.size(); }

private:
	CURLM* fMulti = nullptr;
	std::vector<std::unique_ptr<Connection>> fConnectionList;
	// Connections that ended while a poll delivered events, freed when it is over.
	std::vector<std::unique_ptr<Connection>> fEnded;
	bool fIsPolling = false;
};

} // namespace Orvane
