// Vyr::LinuxURLRequests: the host's own URL requests over libcurl (TLS peers verified),
// each with a time-out, its body kept in memory or written to a file; Poll on the main
// thread moves them on and reports the finished ones.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vyr
{

class LinuxURLRequests
{
public:
	struct Request
	{
		std::string url;
		std::string method = "GET";
		std::vector<std::pair<std::string, std::string>> headers;
		std::string body;
		bool hasBody = false;
		double timeoutSeconds = 30.0;
		// When set, the body is written here and the path is the response.
		std::string filePath;
	};

	struct Response
	{
		std::string url;
		// The body, the file's path for a download, or the error message.
		std::string text;
		// The HTTP status; -1 for an error.
		int status = -1;
		bool isError = true;
	};

	using Completion = std::function<void(const Response&)>;

	static const char kTimedOutMessage[];

	LinuxURLRequests();
	~LinuxURLRequests();
	LinuxURLRequests(const LinuxURLRequests&) = delete;
	LinuxURLRequests& operator=(const LinuxURLRequests&) = delete;

	// Empty when it started; else why it was refused (a header holding CR or LF, no URL).
	std::string Start(const Request& request, Completion completion);
	// Moves every transfer on without waiting; calls the completions of the finished ones.
	void Poll();
	int GetActiveCount() const { return int(fTransfers.size()); }

private:
	struct Transfer;

	void Finish(Transfer& transfer, int result);

	void* fMulti;
	std::map<void*, Transfer*> fTransfers;
};

} // namespace Vyr
