/*
 * Converts bytes to Base64 and back with OpenSSL's one-shot block functions, sizing each output
 * string first and cutting it to length afterwards.
 */
#include "Base64.h"

#include <openssl/evp.h>

#include <vector>

namespace Cloud {

std::string base64Encode(const std::string& bytes)
{
    // Four characters per started group of three: 4 bytes give 4 * (6 / 3) = 8. The encoder's
    // closing NUL lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::optional<std::string> base64Decode(const std::string& text)
{
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out(3 * (text.size() / 4), '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) {
        return std::nullopt;
    }
    // The block decoder counts the padding as bytes.
    std::size_t size = static_cast<std::size_t>(written);
    // "TQ==" decodes to 3 bytes, and its two "=" bring that down to 1.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) {
        --size;
    }
    out.resize(size);
    return out;
}

} // namespace Cloud
