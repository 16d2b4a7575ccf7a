/*
 * Runs HTTP transfers side by side on one libcurl multi handle. Start checks a request, sets up an
 * easy handle and files its Transfer in fTransfers under that handle. Nothing moves until Poll is
 * called, which drives the transfers, takes the finished ones out of the map and lets Finish build
 * the Response and call the completion. A request refused by Start reports only through the
 * returned text, and its completion is not called.
 */
#include "linux/Network/Vyr_LinuxURLRequests.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace Vyr
{

namespace
{

// A CR or LF would end the request line or a header line early and turn the remainder into lines
// of its own.
bool HoldsLineBreak(const std::string& text)
{
	return text.find_first_of("\r\n") != std::string::npos;
}

// libcurl takes any other count than the one it handed over as a write error and ends the
// transfer.
size_t AppendBody(char* bytes, size_t size, size_t count, void* userData)
{
	static_cast<std::string*>(userData)->append(bytes, size * count);
	return size * count;
}

// Written next to the target and renamed over it, so that a failed download leaves no half file.
bool WriteAtomically(const std::string& path, const std::string& bytes)
{
	// The partial file lies in the target's directory, so the rename stays within one file system:
	// "a/b.zip" is written as "a/b.zip.partial".
	const std::string partial = path + ".partial";
	{
		// The inner block closes the stream, and so flushes it, before the rename.
		std::ofstream file(partial, std::ios::binary | std::ios::trunc);
		file.write(bytes.data(), std::streamsize(bytes.size()));
		if (!file)
		{
			std::remove(partial.c_str());
			return false;
		}
	}
	std::error_code error;
	std::filesystem::rename(partial, path, error);
	return !error;
}

} // namespace

const char LinuxURLRequests::kTimedOutMessage[] = "The request timed out.";

// libcurl keeps pointers to the body, the received text and the error buffer, so a Transfer stays
// at one heap address until its easy handle is cleaned up. It has no destructor for easy and
// headers; Poll or the destructor of LinuxURLRequests frees them.
struct LinuxURLRequests::Transfer
{
	CURL* easy = nullptr;
	curl_slist* headers = nullptr;
	Request request;
	Completion completion;
	std::string received;
	char error[CURL_ERROR_SIZE] = {};
};

LinuxURLRequests::LinuxURLRequests() :
	fMulti(nullptr)
{
}

// Transfers still running are dropped without calling their completions. Each easy handle leaves
// the multi handle before its cleanup, and the multi handle goes last.
LinuxURLRequests::~LinuxURLRequests()
{
	for (auto& [easy, transfer] : fTransfers)
	{
		curl_multi_remove_handle(static_cast<CURLM*>(fMulti), transfer->easy);
		curl_easy_cleanup(transfer->easy);
		curl_slist_free_all(transfer->headers);
		delete transfer;
	}
	if (fMulti)
	{
		curl_multi_cleanup(static_cast<CURLM*>(fMulti));
	}
}

std::string LinuxURLRequests::Start(const Request& request, Completion completion)
{
	if (request.url.empty() || HoldsLineBreak(request.url) || HoldsLineBreak(request.method))
	{
		return "the request needs a URL and a method without line breaks";
	}
	for (const auto& [name, value] : request.headers)
	{
		// The first colon ends a header's name: name "A:B" with value "c" would go out as header A
		// with value "B: c".
		if (HoldsLineBreak(name) || HoldsLineBreak(value) || name.empty() || name.find(':') != std::string::npos)
		{
			return "the request header '" + name + "' holds a line break or a colon in its name";
		}
	}
	// libcurl is set up by the first request: a game that makes none never loads it.
	if (!fMulti)
	{
		curl_global_init(CURL_GLOBAL_DEFAULT);
		fMulti = curl_multi_init();
	}
	auto transfer = std::make_unique<Transfer>();
	transfer->request = request;
	transfer->completion = std::move(completion);
	CURL* easy = curl_easy_init();
	if (easy == nullptr)
	{
		return "no transfer could be made";
	}
	transfer->easy = easy;
	for (const auto& [name, value] : request.headers)
	{
		transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
	}
	curl_easy_setopt(easy, CURLOPT_URL, transfer->request.url.c_str());
	curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, transfer->request.method.c_str());
	if (request.method == "HEAD")
	{
		// CUSTOMREQUEST changes only the method's word; without NOBODY libcurl would still wait
		// for a body after HEAD.
		curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
	}
	if (request.hasBody)
	{
		// POSTFIELDS does not copy, so it must point into the Transfer's own request and not into
		// the caller's.
		curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->request.body.data());
		curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(transfer->request.body.size()));
	}
	curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
	curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
	curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
	// Redirects are followed, so they get the same limit on protocols as the first URL.
	curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
	// Every request ends by its time-out, with a body or without.
	const double timeout = request.timeoutSeconds > 0.0 ? request.timeoutSeconds : 30.0;
	// In milliseconds: 1.5 seconds gives 1500, and 0 or less has become 30 seconds, so 30000.
	curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeout * 1000.0));
	curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
	curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->received);
	curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
	curl_multi_add_handle(static_cast<CURLM*>(fMulti), easy);
	fTransfers[easy] = transfer.release();
	return "";
}

// Must run before the easy handle is cleaned up, since the status is read from it. On failure the
// Response keeps its defaults, status -1 and isError true.
void LinuxURLRequests::Finish(Transfer& transfer, int result)
{
	Response response;
	response.url = transfer.request.url;
	if (result != CURLE_OK)
	{
		response.text = result == CURLE_OPERATION_TIMEDOUT ? kTimedOutMessage
			: transfer.error[0] != '\0'                    ? transfer.error
														   : curl_easy_strerror(CURLcode(result));
	}
	else
	{
		long status = -1;
		curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
		response.status = status > 0 ? int(status) : -1;
		// Only a missing status counts as an error here: a 404 arrives with isError false and its
		// page as the text or in the file.
		response.isError = response.status < 1;
		response.text = transfer.received;
		if (!transfer.request.filePath.empty())
		{
			if (WriteAtomically(transfer.request.filePath, transfer.received))
			{
				response.text = transfer.request.filePath;
			}
			else
			{
				response = Response{transfer.request.url, "could not write " + transfer.request.filePath, -1, true};
			}
		}
	}
	if (transfer.completion)
	{
		transfer.completion(response);
	}
}

void LinuxURLRequests::Poll()
{
	CURLM* multi = static_cast<CURLM*>(fMulti);
	if (!multi)
	{
		return;
	}
	int running = 0;
	curl_multi_perform(multi, &running);
	int left = 0;
	while (CURLMsg* message = curl_multi_info_read(multi, &left))
	{
		if (message->msg != CURLMSG_DONE)
		{
			continue;
		}
		// Both fields are read before the handle is removed, because removing it makes the message
		// invalid.
		CURL* easy = message->easy_handle;
		const int result = message->data.result;
		curl_multi_remove_handle(multi, easy);
		auto found = fTransfers.find(easy);
		if (found == fTransfers.end())
		{
			curl_easy_cleanup(easy);
			continue;
		}
		std::unique_ptr<Transfer> transfer(found->second);
		// Erased before Finish, so a completion that calls Start or GetActiveCount finds the map
		// without this transfer.
		fTransfers.erase(found);
		Finish(*transfer, result);
		curl_easy_cleanup(transfer->easy);
		curl_slist_free_all(transfer->headers);
	}
}

} // namespace Vyr
