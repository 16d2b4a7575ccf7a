// The document's readers: strict record readers (required keys of their JSON type), the lenient
// list reader, and the document walk that tries the kinds of each element in a fixed order.
#include "TodayInfo.h"

#include <cstdio>
#include <functional>

#include <unicode/unistr.h>

#include "QDJSONCoding.h"
#include "QDLenientJSON.h"

using nlohmann::json;

namespace {

// Hands the value back so that a reader can check it and go on in one expression, as the
// ComponentType reader does.
const json& object(const json& value, const char* record)
{
    if (!value.is_object())
        throw JSONDecodingError(std::string("Expected a ") + record + " object but found " + value.type_name());
    return value;
}

// Null counts as missing, so {"title": null} fails just as {} does. The result refers into value
// and must not outlive it.
const json& required(const json& value, const char* key)
{
    const auto found = value.find(key);
    if (found == value.end() || found->is_null())
        throw JSONDecodingError(std::string("No value for the key '") + key + "'");
    return *found;
}

std::string requiredString(const json& value, const char* key)
{
    const json& field = required(value, key);
    if (!field.is_string())
        throw JSONDecodingError(std::string("Expected a string under '") + key + "' but found " + field.type_name());
    return field.get<std::string>();
}

// All or nothing: one bad element throws and fails the whole record. A carousel of four items, one
// of them without a caption, does not read as a carousel at all.
template <class T>
std::vector<T> requiredArray(const json& value, const char* key)
{
    const json& field = required(value, key);
    if (!field.is_array())
        throw JSONDecodingError(std::string("Expected an array under '") + key + "' but found " + field.type_name());
    std::vector<T> elements;
    for (const json& element : field) {
        // Checked here so that the error names the key; records are checked by their own
        // from_json.
        if constexpr (std::is_same_v<T, std::string>) {
            if (!element.is_string())
                throw JSONDecodingError(std::string("Expected strings under '") + key + "' but found " + element.type_name());
        }
        elements.push_back(element.get<T>());
    }
    return elements;
}

// Absent or null is none; another JSON type fails.
std::optional<std::string> optionalString(const json& value, const char* key)
{
    const auto found = value.find(key);
    if (found == value.end() || found->is_null())
        return std::nullopt;
    return requiredString(value, key);
}

// An empty array gives an empty vector, not nullopt, so it stays distinct from an absent key.
std::optional<std::vector<std::string>> optionalStrings(const json& value, const char* key)
{
    const auto found = value.find(key);
    if (found == value.end() || found->is_null())
        return std::nullopt;
    return requiredArray<std::string>(value, key);
}

std::string lowercased(const std::string& text)
{
    std::string lower;
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(lower);
    return lower;
}

// Turns a failed read into nullopt so that readValue can try the next kind. A half-filled record
// is lost with the exception and never reaches the document.
template <class T>
std::optional<T> attempt(const json& element)
{
    try {
        return element.get<T>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

TodayInfo TodayInfo::read(std::string_view text)
{
    return readValue(QDJSON::parse(Data(text.begin(), text.end())));
}

// The first kind that reads wins, and rows keep the document's order. The carousel, tags and stats
// readers do not compare the type's text, so their array keys (items, buttons, stats) tell them
// apart: {"type": "x", "buttons": []} becomes a tags row.
TodayInfo TodayInfo::readValue(const json& value)
{
    if (!value.is_array())
        throw JSONDecodingError(std::string("Expected an array of Today elements but found ") + value.type_name());
    TodayInfo info;
    for (const json& element : value) {
        if (auto carousel = attempt<Carousel>(element)) {
            // The carousel is kept apart from the rows, and a later one replaces an earlier one.
            info.carousel = std::move(*carousel);
        } else if (auto tags = attempt<Tags>(element)) {
            info.components.push_back({ std::move(*tags) });
        } else if (auto list = attempt<List>(element)) {
            info.components.push_back({ std::move(*list) });
        } else if (auto stats = attempt<Stats>(element)) {
            info.components.push_back({ std::move(*stats) });
        } else if (const auto kind = attempt<ComponentType>(element)) {
            // ComponentType needs only a string type, so it has to be tried last or it would
            // swallow the other kinds. The match is a case-sensitive substring: "calendarWeek"
            // gives a calendar row, "Calendar" gives nothing.
            if (kind->type.find("calendar") != std::string::npos)
                info.components.push_back({ TodayComponent::Calendar {} });
            else if (kind->type.find("aroundTheWorld") != std::string::npos)
                info.components.push_back({ TodayComponent::AroundTheWorld {} });
        }
        // Anything else is read as an empty element, which skips it.
    }
    std::printf("===================\n");
    for (const auto& component : info.components)
        std::printf("%s\n-------------------\n", component.description().c_str());
    std::printf("===================\n");
    return info;
}

const TodayInfo& TodayInfo::example()
{
    // Parsed on the first call and kept until the program ends, so the reference stays valid. The
    // language runs this initialisation once even with concurrent callers, and tries again on the
    // next call if read throws.
    static const TodayInfo sample = read(std::string_view(exampleText()));
    return sample;
}

// Defined here because TodayComponent is only forward-declared where the header defines TodayInfo.
// Rows must match in order too.
bool TodayInfo::operator==(const TodayInfo& other) const
{
    return carousel == other.carousel && components == other.components;
}

std::string TodayComponent::id() const
{
    // kind() casts the variant's index, so Kind and the variant must list their alternatives in
    // the same order; a new kind needs both and a case here. A list titled "New Arrivals" gets the
    // id "listNew Arrivals".
    switch (kind()) {
    case Kind::carousel:
        return "carousel";
    case Kind::tags:
        return "tags";
    case Kind::stats:
        return "stats";
    case Kind::list:
        return "list" + std::get<TodayInfo::List>(value).title;
    case Kind::calendar:
        return "calendar";
    case Kind::aroundTheWorld:
        return "aroundTheWorld";
    }
    // Reached only when the index matches no Kind, as with a variant left valueless by an
    // exception.
    return {};
}

std::string TodayComponent::description() const
{
    return std::visit(
        [this](const auto& payload) {
            using Payload = std::decay_t<decltype(payload)>;
            // These two have no to_json, so if constexpr keeps json(payload) from being compiled
            // for them.
            if constexpr (std::is_same_v<Payload, Calendar> || std::is_same_v<Payload, AroundTheWorld>)
                return id();
            else
                return id() + " " + json(payload).dump();
        },
        value);
}

std::size_t std::hash<TodayInfo::Tags::Tag>::operator()(const TodayInfo::Tags::Tag& tag) const
{
    std::size_t seed = 0;
    // Each step mixes in the seed so far, so the order of the fields counts. They are the same
    // four that operator== compares, which gives equal tags equal hashes.
    for (const std::string* text : { &tag.title, &tag.search, &tag.icon, &tag.color })
        seed ^= std::hash<std::string>()(*text) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

void from_json(const nlohmann::json& json, TodayInfo::ComponentType& value)
{
    value.type = requiredString(object(json, "component"), "type");
}

void to_json(nlohmann::json& json, const TodayInfo::ComponentType& value)
{
    json = { { "type", value.type } };
}

void from_json(const nlohmann::json& json, TodayInfo::Carousel& value)
{
    object(json, "carousel");
    value.type = requiredString(json, "type");
    value.items = requiredArray<TodayInfo::Carousel::CarouselItem>(json, "items");
}

void to_json(nlohmann::json& json, const TodayInfo::Carousel& value)
{
    json = { { "type", value.type }, { "items", value.items } };
}

void from_json(const nlohmann::json& json, TodayInfo::Carousel::CarouselItem& value)
{
    object(json, "carousel item");
    value.title = requiredString(json, "title");
    value.color = requiredString(json, "color");
    value.caption = requiredString(json, "caption");
    value.cloudpath = requiredString(json, "cloudpath");
    // Absent and null both give nullopt, but a number under one of these keys throws and costs the
    // whole carousel.
    value.search = optionalString(json, "search");
    value.path = optionalString(json, "path");
    value.list = optionalStrings(json, "list");
}

void to_json(nlohmann::json& json, const TodayInfo::Carousel::CarouselItem& value)
{
    json = { { "title", value.title }, { "color", value.color }, { "caption", value.caption }, { "cloudpath", value.cloudpath } };
    // Optional keys are written only when set, so an item read back equals the one written.
    if (value.search)
        json["search"] = *value.search;
    if (value.path)
        json["path"] = *value.path;
    if (value.list)
        json["list"] = *value.list;
}

void from_json(const nlohmann::json& json, TodayInfo::Stats& value)
{
    object(json, "stats");
    value.type = requiredString(json, "type");
    value.stats = requiredArray<TodayInfo::Stats::Stat>(json, "stats");
}

void to_json(nlohmann::json& json, const TodayInfo::Stats& value)
{
    json = { { "type", value.type }, { "stats", value.stats } };
}

void from_json(const nlohmann::json& json, TodayInfo::Stats::Stat& value)
{
    object(json, "stat");
    value.title = requiredString(json, "title");
    // The figure is text, such as "2.1M"; a bare number like 12 would throw and drop the whole
    // stats row.
    value.stat = requiredString(json, "stat");
    value.caption = requiredString(json, "caption");
}

void to_json(nlohmann::json& json, const TodayInfo::Stats::Stat& value)
{
    json = { { "title", value.title }, { "stat", value.stat }, { "caption", value.caption } };
}

void from_json(const nlohmann::json& json, TodayInfo::Tags& value)
{
    object(json, "tags");
    value.type = requiredString(json, "type");
    value.buttons = requiredArray<TodayInfo::Tags::Tag>(json, "buttons");
}

void to_json(nlohmann::json& json, const TodayInfo::Tags& value)
{
    json = { { "type", value.type }, { "buttons", value.buttons } };
}

void from_json(const nlohmann::json& json, TodayInfo::Tags::Tag& value)
{
    object(json, "tag");
    value.title = requiredString(json, "title");
    value.search = requiredString(json, "search");
    value.icon = requiredString(json, "icon");
    value.color = requiredString(json, "color");
}

void to_json(nlohmann::json& json, const TodayInfo::Tags::Tag& value)
{
    json = { { "title", value.title }, { "search", value.search }, { "icon", value.icon }, { "color", value.color } };
}

void from_json(const nlohmann::json& json, TodayInfo::List& value)
{
    object(json, "list");
    // Unlike the other array records, a list must match by its type text. "List" passes too and is
    // stored as spelled, so to_json writes "List" again.
    const std::string type = decodeString(json, "type");
    if (lowercased(type) != "list")
        throw JSONDecodingError("Expected type 'list' but found '" + type + "'");
    value.type = type;
    value.title = decodeString(json, "title");
    value.cta = decodeString(json, "cta");
    value.tab = decodeString(json, "tab");
    value.sort = decodeString(json, "sort");
    value.search = decodeString(json, "search");
    // The one strict key after the type: without an array of strings the element is no list.
    value.list = requiredArray<std::string>(json, "list");
    value.size = decodeString(json, "size");
}

void to_json(nlohmann::json& json, const TodayInfo::List& value)
{
    json = { { "type", value.type }, { "title", value.title }, { "cta", value.cta }, { "tab", value.tab }, { "sort", value.sort },
        { "search", value.search }, { "list", value.list }, { "size", value.size } };
}

void from_json(const json&, EmptyCodable&)
{
}

void to_json(nlohmann::json& json, const EmptyCodable&)
{
    // Set explicitly, as a json value left untouched would be written as null.
    json = nlohmann::json::object();
}
