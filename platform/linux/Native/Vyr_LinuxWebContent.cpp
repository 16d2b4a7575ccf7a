/*
 * Keeps a list of page URLs with a current index, and one text for the current page. Load, Back,
 * Forward and Reload all go through Open, which decides by scheme whether to read a file, note a
 * remote address or refuse. LoadHtml bypasses Open and stores its text directly. The index is -1
 * before the first page and otherwise points into the history.
 */
#include "linux/Native/Vyr_LinuxWebContent.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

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
		// Both digits are checked first, so stoi cannot throw; an incomplete "%2" at the end is
		// copied as it stands.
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

std::string LinuxWebContent::SchemeOf(const std::string& url)
{
	// The casts to unsigned char are needed because the ctype functions are undefined for negative
	// values other than EOF.
	if (url.empty() || !isalpha(static_cast<unsigned char>(url[0])))
	{
		return std::string();
	}
	size_t i = 1;
	while (i < url.size() && (isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
	{
		++i;
	}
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

std::string LinuxWebContent::WithoutFragment(const std::string& url)
{
	return url.substr(0, url.find('#'));
}

std::string LinuxWebContent::Resolve(const std::string& url, const std::string& base)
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

std::string LinuxWebContent::FileUrl(const std::string& path, bool isDirectory)
{
	std::string url = "file://" + path;
	// Resolve replaces what follows the last slash, so without this one a page would land beside
	// the folder instead of in it.
	if (isDirectory && (url.empty() || url.back() != '/'))
	{
		url += "/";
	}
	return url;
}

LinuxWebContent::Result LinuxWebContent::Open(const std::string& url)
{
	Result result;
	const std::string scheme = SchemeOf(url);
	if (scheme.empty())
	{
		result.errorMessage = "unsupported URL: no scheme in '" + url + "'";
		result.errorCode = -1002;
		return result;
	}
	if (scheme == "file")
	{
		std::string path = Unescape(WithoutFragment(url).substr(std::strlen("file://")));
		path = path.substr(0, path.find('?'));
		struct stat info = {};
		std::ifstream file(path, std::ios::binary);
		// A folder needs its own test, since opening one as a stream can succeed on Linux.
		if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || !file)
		{
			result.errorMessage = "The file " + path + " could not be read: " +
				std::string(std::strerror(errno != 0 ? errno : ENOENT));
			result.errorCode = -1100;
			return result;
		}
		std::ostringstream bytes;
		// An empty file sets the fail bit of bytes, but str() still gives the empty content.
		bytes << file.rdbuf();
		fContent = bytes.str();
	}
	else if (scheme == "http" || scheme == "https")
	{
		// Reload, Back and Forward come through here too, so a URL can be listed more than once.
		fRemote.push_back(url);
		fContent.clear();
	}
	else if (scheme != "about")
	{
		result.errorMessage = "unsupported URL scheme '" + scheme + "'";
		result.errorCode = -1002;
		return result;
	}
	// An "about" URL arrives here with fContent untouched, so reloading HTML given without a base
	// URL keeps it.
	result.ok = true;
	return result;
}

LinuxWebContent::Result LinuxWebContent::Load(const std::string& url)
{
	Result result = Open(url);
	if (result.ok)
	{
		// With three entries and index 0, one is kept, the new URL follows it and the index
		// becomes 1. A failed Open skips this, leaving the history as it was.
		fHistory.resize(size_t(fIndex + 1));
		fHistory.push_back(url);
		fIndex = int(fHistory.size()) - 1;
	}
	return result;
}

LinuxWebContent::Result LinuxWebContent::LoadHtml(const std::string& html, const std::string& baseUrl)
{
	fHistory.resize(size_t(fIndex + 1));
	fHistory.push_back(baseUrl.empty() ? std::string("about:blank") : baseUrl);
	fIndex = int(fHistory.size()) - 1;
	fContent = html;
	Result result;
	result.ok = true;
	return result;
}

bool LinuxWebContent::Back(Result& result)
{
	if (!CanGoBack())
	{
		return false;
	}
	// Moved before Open because GetUrl reads the index. It stays moved if the page fails: true
	// means only that there was an entry, and result tells how loading went.
	--fIndex;
	result = Open(GetUrl());
	return true;
}

bool LinuxWebContent::Forward(Result& result)
{
	if (!CanGoForward())
	{
		return false;
	}
	++fIndex;
	result = Open(GetUrl());
	return true;
}

LinuxWebContent::Result LinuxWebContent::Reload()
{
	if (fIndex < 0)
	{
		// With no page yet the result is not ok and carries no message.
		return Result();
	}
	return Open(GetUrl());
}

} // namespace Vyr
