// The character sets of request and response bodies: the charset of a Content-Type value,
// the text types, the charset a document declares, and conversions through iconv.
#pragma once

#include <optional>
#include <string>

namespace Orvane
{

std::string TrimWhiteSpace(const std::string& text);
bool EqualsIgnoringCase(const std::string& a, const char* b);

// The last "charset=" parameter of a Content-Type value, its case kept.
std::optional<std::string> CharsetFromContentType(const std::string& value);
// The type of a Content-Type value without its parameters, in lower case.
std::string MimeTypeFromContentType(const std::string& value);
bool IsKnownCharset(const std::string& name);
bool IsValidUTF8(const std::string& text);
// False when the text cannot be written in (or read from) the charset.
bool ConvertFromUTF8(const std::string& text, const std::string& charset, std::string& converted);
bool ConvertToUTF8(const std::string& bytes, const std::string& charset, std::string& converted);

bool IsContentTypeXML(const std::string& mimeType);
bool IsContentTypeText(const std::string& mimeType);
// The charset an XML declaration or an HTML meta tag of the text names.
std::optional<std::string> GetEncodingFromContent(const std::string& mimeType, const std::string& text);

} // namespace Orvane
