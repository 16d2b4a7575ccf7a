// Vyr::LinuxWebContent: the page loader behind the Linux web popup and web view. There is
// no browser engine on this host: file URLs are read (so a game can show its own pages and
// learn when one is missing), http(s) URLs are recorded as loaded without being fetched, and
// the history of loaded URLs supports back and forward.
#pragma once

#include <string>
#include <vector>

namespace Vyr
{

class LinuxWebContent
{
public:
	struct Result
	{
		bool ok = false;
		std::string errorMessage;
		int errorCode = 0;
	};

	// Loads the URL as a new page (the forward history is dropped).
	Result Load(const std::string& url);
	// An HTML string with an optional base URL.
	Result LoadHtml(const std::string& html, const std::string& baseUrl);
	bool Back(Result& result);
	bool Forward(Result& result);
	Result Reload();

	bool CanGoBack() const { return fIndex > 0; }
	bool CanGoForward() const { return fIndex + 1 < int(fHistory.size()); }
	// The current page's URL; empty before the first load.
	std::string GetUrl() const { return fIndex >= 0 ? fHistory[size_t(fIndex)] : std::string(); }
	// The text of the current page (a file's bytes or the HTML given).
	const std::string& GetContent() const { return fContent; }
	// Every http(s) URL asked for, in order.
	const std::vector<std::string>& GetRequestedRemoteUrls() const { return fRemote; }

	// url resolved against base: a url with a scheme stands alone; otherwise it replaces the
	// last path element of base (or follows it when base ends in "/").
	static std::string Resolve(const std::string& url, const std::string& base);
	// "file://" and the absolute path (a folder gets a trailing "/").
	static std::string FileUrl(const std::string& path, bool isDirectory);
	// The scheme in lower case; empty when the text has none.
	static std::string SchemeOf(const std::string& url);
	// The URL without the part from "#" on.
	static std::string WithoutFragment(const std::string& url);

private:
	Result Open(const std::string& url);

	std::vector<std::string> fHistory;
	int fIndex = -1;
	std::string fContent;
	std::vector<std::string> fRemote;
};

} // namespace Vyr
