/*
 * Works on URLs as plain text and decides which ones a page may open. Resolve and Refusal both
 * rest on SchemeOf: without a scheme a URL is relative to the first and refused by the second. For
 * a file URL, Refusal derives a real path and compares it with the permitted folders.
 */
#include "linux/Web/Vyr_LinuxWebUrl.h"

#include <cctype>
#include <cstring>
#include <algorithm>
#include <filesystem>

namespace Vyr
{

namespace
{

// "%20" and the like in a file URL's path.
std::string Unescape(const std::string& text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); ++i)
	{
		// A '%' without two hex digits after it is copied as it stands, so stoi only ever sees
		// valid digits and cannot throw.
		if (text[i] == '%' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
			isxdigit(static_cast<unsigned char>(text[i + 2])))
		{
			out.push_back(char(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
			i += 2;
		}
		else
		{
			out.push_back(text[i]);
		}
	}
	return out;
}

} // namespace

std::string LinuxWebUrl::SchemeOf(const std::string& url)
{
	if (url.empty() || !isalpha(static_cast<unsigned char>(url[0])))
	{
		return std::string();
	}
	size_t i = 1;
	while (i < url.size() && (isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
	{
		++i;
	}
	// The colon must directly follow the scheme characters: "page.html" and "a/b:c" both count as
	// having no scheme.
	if (i >= url.size() || url[i] != ':')
	{
		return std::string();
	}
	std::string scheme = url.substr(0, i);
	for (char& c : scheme)
	{
		c = char(tolower(static_cast<unsigned char>(c)));
	}
	return scheme;
}

std::string LinuxWebUrl::WithoutFragment(const std::string& url)
{
	return url.substr(0, url.find('#'));
}

std::string LinuxWebUrl::Resolve(const std::string& url, const std::string& base)
{
	if (base.empty() || !SchemeOf(url).empty())
	{
		return url;
	}
	if (!url.empty() && url[0] == '/')
	{
		const std::string scheme = SchemeOf(base);
		const size_t authority = base.find("//", scheme.size());
		const size_t path = authority == std::string::npos ? scheme.size() + 1 : base.find('/', authority + 2);
		return (path == std::string::npos ? base : base.substr(0, path)) + url;
	}
	const size_t slash = base.rfind('/');
	return (slash == std::string::npos ? base + "/" : base.substr(0, slash + 1)) + url;
}

std::string LinuxWebUrl::FileUrl(const std::string& path, bool isDirectory)
{
	std::string url = "file://" + path;
	if (isDirectory && (url.empty() || url.back() != '/'))
	{
		url += "/";
	}
	return url;
}

std::string LinuxWebUrl::Refusal(const std::string& url, const std::vector<std::string>& folders)
{
	const std::string scheme = SchemeOf(url);
	if (scheme == "http" || scheme == "https" || WithoutFragment(url) == "about:blank")
	{
		return std::string();
	}
	if (scheme != "file")
	{
		return scheme.empty() ? "the URL '" + url + "' has no scheme"
							  : "the URL scheme '" + scheme + "' is not opened by web views";
	}
	// The fragment is cut before decoding, so an escaped "%23" stays in the path as '#'.
	std::string path = Unescape(WithoutFragment(url).substr(std::strlen("file:")));
	path = path.substr(0, path.find('?'));
	if (path.compare(0, 2, "//") == 0)
	{
		// "file://host/path": only the local host's files.
		const size_t slash = path.find('/', 2);
		const std::string host = path.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
		if (!host.empty() && host != "localhost")
		{
			return "the file URL '" + url + "' names another host";
		}
		path = slash == std::string::npos ? "/" : path.substr(slash);
	}
	std::error_code error;
	// Resolves symbolic links and ".." so that the comparison below sees where the path leads; the
	// file itself need not exist.
	std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
	if (error)
	{
		real = std::filesystem::path(path).lexically_normal();
	}
	for (const std::string& folder : folders)
	{
		std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
		if (error)
		{
			// A folder that cannot be resolved admits nothing.
			continue;
		}
		// Whole path elements are compared, so the folder "/g/data" does not admit "/g/database".
		// The second test below covers a folder whose trailing slash leaves an empty last element.
		const auto mismatch = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
		if (mismatch.first == root.end() || (std::next(mismatch.first) == root.end() && mismatch.first->empty()))
		{
			return std::string();
		}
	}
	return "the file '" + real.string() + "' is outside the game's folders";
}

} // namespace Vyr
