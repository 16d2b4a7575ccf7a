/*
 * Finds out which character set a body uses and converts between that set and UTF-8 through iconv.
 * A name comes from a Content-Type value or from the document's own declaration, can be tested
 * with IsKnownCharset, and is then handed to one of the two conversions. Names with a slash are
 * refused before they reach iconv. No state is kept between calls apart from constant tables and
 * compiled patterns.
 */
#include "Vyr_NetworkCharset.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <regex>

namespace Orvane
{

namespace
{

std::string Lower(std::string text)
{
	// The unsigned char parameter matters: std::tolower is undefined for the negative values a
	// plain char can have.
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c)
		{ return char(std::tolower(c)); });
	return text;
}

bool StartsWith(const std::string& text, const char* prefix)
{
	return text.rfind(prefix, 0) == 0;
}

// iconv reads options after a slash ("//IGNORE"); a charset name never holds one.
bool IsCharsetName(const std::string& name)
{
	return !name.empty() && name.find('/') == std::string::npos;
}

// Feeds the input through a fixed buffer, then calls iconv with null input to flush any closing
// shift sequence, until a flush writes nothing. For "hello" the first pass writes five bytes and
// the second none, which ends the loop. On failure output may hold the part converted so far.
bool Convert(const std::string& input, const char* to, const char* from, std::string& output)
{
	iconv_t converter = iconv_open(to, from);
	if (converter == iconv_t(-1))
	{
		return false;
	}
	output.clear();
	char* in = const_cast<char*>(input.data());
	size_t inLeft = input.size();
	char buffer[4096];
	bool ok = true;
	while (ok)
	{
		char* out = buffer;
		size_t outLeft = sizeof(buffer);
		const size_t result = inLeft > 0 ? iconv(converter, &in, &inLeft, &out, &outLeft) : iconv(converter, nullptr, nullptr, &out, &outLeft);
		output.append(buffer, size_t(out - buffer));
		if (result != size_t(-1))
		{
			if (inLeft == 0 && out == buffer)
			{
				break;
			}
			continue;
		}
		// E2BIG only means the buffer was full, and the next pass goes on where in now points.
		// Other errors, such as an invalid or cut-off sequence, end the conversion.
		ok = errno == E2BIG;
	}
	iconv_close(converter);
	return ok;
}

} // namespace

std::string TrimWhiteSpace(const std::string& text)
{
	const char* kSpace = " \t\r\n";
	const size_t first = text.find_first_not_of(kSpace);
	return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
	return strcasecmp(a.c_str(), b) == 0;
}

std::optional<std::string> CharsetFromContentType(const std::string& value)
{
	std::optional<std::string> charset;
	size_t start = 0;
	// Once no semicolon is left, end is the size and start becomes size + 1, which ends the loop.
	// A start equal to the size is still valid for substr and gives an empty part.
	while (start <= value.size())
	{
		size_t end = value.find(';', start);
		if (end == std::string::npos)
		{
			end = value.size();
		}
		const std::string part = TrimWhiteSpace(value.substr(start, end - start));
		if (StartsWith(Lower(part), "charset="))
		{
			// The 8 is the length of "charset=". The prefix is matched in lower case but the value
			// is cut from the original, so "Charset=Latin1" gives "Latin1".
			charset = part.substr(8);
		}
		start = end + 1;
	}
	return charset;
}

std::string MimeTypeFromContentType(const std::string& value)
{
	return Lower(TrimWhiteSpace(value.substr(0, value.find(';'))));
}

bool IsKnownCharset(const std::string& name)
{
	if (!IsCharsetName(name))
	{
		return false;
	}
	iconv_t converter = iconv_open(name.c_str(), "UTF-8");
	if (converter == iconv_t(-1))
	{
		return false;
	}
	iconv_close(converter);
	return true;
}

// Decodes every sequence instead of only matching bit patterns, because overlong forms and
// surrogates have well-formed patterns too.
bool IsValidUTF8(const std::string& text)
{
	const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
	const size_t size = text.size();
	for (size_t i = 0; i < size;)
	{
		const unsigned char lead = bytes[i];
		size_t length = 0;
		uint32_t point = 0;
		if (lead < 0x80)
		{
			++i;
			continue;
		}
		if ((lead & 0xe0) == 0xc0)
		{
			length = 2;
			point = lead & 0x1f;
		}
		else if ((lead & 0xf0) == 0xe0)
		{
			length = 3;
			point = lead & 0x0f;
		}
		else if ((lead & 0xf8) == 0xf0)
		{
			length = 4;
			point = lead & 0x07;
		}
		else
		{
			return false;
		}
		if (i + length > size)
		{
			return false;
		}
		for (size_t k = 1; k < length; ++k)
		{
			if ((bytes[i + k] & 0xc0) != 0x80)
			{
				return false;
			}
			point = (point << 6) | (bytes[i + k] & 0x3f);
		}
		// Indexed by sequence length: the smallest code point that needs that many bytes. C0 AF
		// decodes to 0x2f, below 0x80, and is refused as overlong; E2 82 AC decodes to 0x20ac,
		// above 0x800, and passes.
		static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
		if (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
		{
			return false;
		}
		i += length;
	}
	return true;
}

bool ConvertFromUTF8(const std::string& text, const std::string& charset, std::string& converted)
{
	if (!IsValidUTF8(text) || !IsCharsetName(charset))
	{
		return false;
	}
	return Convert(text, charset.c_str(), "UTF-8", converted);
}

bool ConvertToUTF8(const std::string& bytes, const std::string& charset, std::string& converted)
{
	if (!IsCharsetName(charset))
	{
		return false;
	}
	// For UTF-8 no conversion is needed, only the check. The output is filled even when the result
	// is false.
	if (Lower(charset) == "utf-8")
	{
		converted = bytes;
		return IsValidUTF8(bytes);
	}
	return Convert(bytes, "UTF-8", charset.c_str(), converted) && IsValidUTF8(converted);
}

bool IsContentTypeXML(const std::string& mimeType)
{
	const size_t size = mimeType.size();
	// The comparisons are case-sensitive, so the type must come in lower case, as
	// MimeTypeFromContentType gives it. The suffix test accepts types like "application/atom+xml",
	// and the size test before it keeps size - 4 from wrapping around.
	return StartsWith(mimeType, "text/xml") || StartsWith(mimeType, "application/xml") || StartsWith(mimeType, "application/xhtml") || (StartsWith(mimeType, "application/") && size >= 4 && mimeType.compare(size - 4, 4, "+xml") == 0);
}

bool IsContentTypeText(const std::string& mimeType)
{
	static const char* const kPrefixes[] = {"text/html", "application/xhtml", "text/", "application/json", "application/javascript", "application/x-javascript", "application/ecmascript", "application/x-www-form-urlencoded"};
	return IsContentTypeXML(mimeType) || std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* prefix)
											 { return StartsWith(mimeType, prefix); });
}

// Tries the XML declaration first, then a meta tag with a quoted charset attribute, then an
// http-equiv tag. An XHTML type can fall through from the first to the others; other XML types
// stop after the declaration.
std::optional<std::string> GetEncodingFromContent(const std::string& mimeType, const std::string& text)
{
	const auto kFlags = std::regex::ECMAScript | std::regex::icase;
	std::smatch match;
	if (IsContentTypeXML(mimeType))
	{
		static const std::regex kXML(R"(<?xml\b[^>]*\bencoding=['"]([a-zA-Z0-9_\-]+)['"].*[^>]*?>)", kFlags);
		if (std::regex_search(text, match, kXML))
		{
			return match[1].str();
		}
	}
	if (!StartsWith(mimeType, "text/html") && !StartsWith(mimeType, "application/xhtml"))
	{
		return std::nullopt;
	}
	static const std::regex kMeta(R"(<meta\b[^>]*\bcharset=['"]([a-zA-Z0-9_\-]+)['"][^>]*>)", kFlags);
	if (std::regex_search(text, match, kMeta))
	{
		return match[1].str();
	}
	static const std::regex kHttpEquiv(R"(<meta\b[^>]*\bhttp-equiv=['"](?:Content-Type)['"][^>]*>)", kFlags);
	static const std::regex kCharset(R"(\bcharset=([a-zA-Z0-9_\-]+)\b)", kFlags);
	if (std::regex_search(text, match, kHttpEquiv))
	{
		// The second search is limited to the tag found, so a "charset=" elsewhere in the page is
		// not picked up. From content="text/html; charset=iso-8859-1" it takes "iso-8859-1". The
		// copy must outlive match, which points into it after the search.
		const std::string tag = match[0].str();
		if (std::regex_search(tag, match, kCharset))
		{
			return match[1].str();
		}
	}
	return std::nullopt;
}

} // namespace Orvane
