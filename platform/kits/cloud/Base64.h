// Base64 without line breaks, for bytes carried in JSON.
#pragma once

#include <optional>
#include <string>

namespace Cloud {

std::string base64Encode(const std::string& bytes);
// Absent when the text is not Base64.
std::optional<std::string> base64Decode(const std::string& text);

} // namespace Cloud
