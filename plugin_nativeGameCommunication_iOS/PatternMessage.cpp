/*
 * Converts the game's pattern answer to and from JSON text, through the conversion functions
 * nlohmann::json finds by argument type.
 */
#include "PatternMessage.h"

#include "QDJSONCoding.h"

void to_json(nlohmann::json& json, const PatternMessage& message)
{
    json = nlohmann::json { { "id", message.id }, { "image", message.image } };
}

void from_json(const nlohmann::json& json, PatternMessage& message)
{
    // at() throws for a missing key and get() for a value that is not text, so decoded never
    // returns a half-filled message.
    message.id = json.at("id").get<std::string>();
    message.image = json.at("image").get<std::string>();
}

std::string PatternMessage::encoded() const
{
    const std::string plain = nlohmann::json(*this).dump();
    std::string escaped;
    escaped.reserve(plain.size());
    // A "/" only ever occurs inside a string value here, so escaping every one is exact.
    for (char c : plain) {
        // An image path "/a/b" goes out as "\/a\/b", which JSON readers take as the same text.
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

PatternMessage PatternMessage::decoded(const std::string& text)
{
    return QDJSON::parse(text).get<PatternMessage>();
}
