// Vyr::LinuxWebUrl: the URL rules of the Linux web views: relative URLs resolved, file URLs
// made from folders, and which URLs a page may open at all.
#pragma once

#include <string>
#include <vector>

namespace Vyr
{

class LinuxWebUrl
{
public:
	// url resolved against base: a url with a scheme stands alone; otherwise it replaces the
	// last path element of base (or follows it when base ends in "/").
	static std::string Resolve(const std::string& url, const std::string& base);
	// "file://" and the absolute path (a folder gets a trailing "/").
	static std::string FileUrl(const std::string& path, bool isDirectory);
	// The scheme in lower case; empty when the text has none.
	static std::string SchemeOf(const std::string& url);
	// The URL without the part from "#" on.
	static std::string WithoutFragment(const std::string& url);
	// Whether a page may open the URL: http and https, the blank page, and file URLs of
	// paths inside one of the folders (absolute paths). Empty when it may, else the reason.
	static std::string Refusal(const std::string& url, const std::vector<std::string>& folders);
};

} // namespace Vyr
