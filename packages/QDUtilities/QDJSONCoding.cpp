/*
 * Turns JSON values into bytes and back, with dates as numbers and byte arrays as Base64 text.
 * Encoding walks the whole value for non-finite numbers before it writes text; parsing goes
 * through the bounded reader and turns its failure reason into an exception. The functions share
 * no mutable state.
 */
#include "QDJSONCoding.h"

#include <cmath>

#include "QDDate.h"

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of the alphabet table; -1 marks a character outside it, including '=', which the decoder
// must handle before calling this.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The JSON library writes NaN and infinity as null, so they must be caught before the dump. The
// path grows with the recursion: the second element of member "a" is reported as "/a/1".
void requireFinite(const nlohmann::json& value, const std::string& where)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        throw JSONEncodingError("a number that is not finite cannot be encoded (at " + (where.empty() ? std::string("top level") : where) + ")");
    }
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            requireFinite(member, where + "/" + key);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            requireFinite(value[i], where + "/" + std::to_string(i));
    }
}

} // namespace

namespace QDJSON {

nlohmann::json encodeDate(Date date)
{
    return QDDate::timestamp(date) - referenceDateOffset;
}

Date decodeDate(const nlohmann::json& value)
{
    if (!value.is_number())
        throw JSONDecodingError("expected a date as a number of seconds since 2001-01-01");
    return QDDate::fromTimestamp(value.get<double>() + referenceDateOffset);
}

nlohmann::json encodeData(const Data& bytes)
{
    return base64Encode(bytes);
}

Data decodeData(const nlohmann::json& value)
{
    if (!value.is_string())
        throw JSONDecodingError("expected bytes as Base64 text");
    return base64Decode(value.get_ref<const std::string&>());
}

std::string base64Encode(const Data& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Up to three bytes fill 24 bits from the top, with absent ones as zero. The single byte
        // 0x4D gives 0x4D0000, whose sextets 19 and 16 become "TQ", followed by "==".
        const unsigned chunk = (bytes[i] << 16) | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        text += alphabet[(chunk >> 18) & 63];
        text += alphabet[(chunk >> 12) & 63];
        text += left > 1 ? alphabet[(chunk >> 6) & 63] : '=';
        text += left > 2 ? alphabet[chunk & 63] : '=';
    }
    return text;
}

Data base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw JSONDecodingError("Base64 text must come in groups of four characters");
    Data bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts only at the end of the last group. An '=' anywhere else, as in "TQ=A",
        // reaches sextet and is refused.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        unsigned chunk = 0;
        for (int k = 0; k < 4; ++k) {
            const int value = k >= 4 - padding ? 0 : sextet(text[i + k]);
            if (value < 0)
                throw JSONDecodingError("Base64 text holds a character outside its alphabet");
            chunk = (chunk << 6) | static_cast<unsigned>(value);
        }
        // Each '=' stands for one byte left out, so "TQ==" yields just 0x4D. Empty text skips the
        // loop and gives no bytes.
        bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(chunk));
    }
    return bytes;
}

Data encode(const nlohmann::json& value)
{
    requireFinite(value, "");
    // Strict handling makes the library throw its own exception on text that is not valid UTF-8,
    // not a JSONEncodingError.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    return Data(text.begin(), text.end());
}

nlohmann::json parse(std::string_view text)
{
    std::string reason;
    nlohmann::json value = QDBoundedJSON::parse(text, &reason);
    if (value.is_discarded())
        throw JSONDecodingError(reason);
    return value;
}

nlohmann::json parse(const Data& bytes)
{
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace QDJSON
