// The Today page's layout document: one featured carousel and the page's rows, read leniently from
// a JSON array so that an element that fits no kind is skipped instead of failing the document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

struct TodayComponent;

// Fields start empty, so a record can be written with its leading fields alone.
struct TodayInfo {
    // Only recognises the two kinds that carry no data.
    struct ComponentType {
        std::string type {};
    };

    struct Carousel {
        struct CarouselItem {
            std::string title {};
            std::string color {};
            std::string caption {};
            std::string cloudpath {};
            std::optional<std::string> search {};
            std::optional<std::string> path {};
            std::optional<std::vector<std::string>> list {};

            const std::string& id() const { return cloudpath; }
            bool operator==(const CarouselItem&) const = default;
        };

        std::string type {};
        std::vector<CarouselItem> items {};
        bool operator==(const Carousel&) const = default;
    };

    struct Stats {
        struct Stat {
            std::string title {};
            std::string stat {};
            std::string caption {};

            std::string id() const { return title + caption; }
            bool operator==(const Stat&) const = default;
        };

        std::string type {};
        std::vector<Stat> stats {};
        bool operator==(const Stats&) const = default;
    };

    struct Tags {
        struct Tag {
            std::string title {};
            std::string search {};
            std::string icon {};
            std::string color {};

            const std::string& id() const { return title; }
            bool operator==(const Tag&) const = default;
        };

        std::string type {};
        std::vector<Tag> buttons {};
        bool operator==(const Tags&) const = default;
    };

    // A row of levels; also the menu settings' "aroundTheWorld" entry.
    struct List {
        std::string type {};
        std::string title {};
        std::string cta {};
        std::string tab {};
        std::string sort {};
        std::string search {};
        std::vector<std::string> list {};
        std::string size {};

        const std::string& id() const { return title; }
        bool operator==(const List&) const = default;
    };

    Carousel carousel;
    std::vector<TodayComponent> components;

    // Throws JSONDecodingError when the text is no JSON or its top level is no array; any
    // element-level problem only drops that element. Prints the components read.
    static TodayInfo read(std::string_view text);
    static TodayInfo readValue(const nlohmann::json& value);
    // The sample document, read from its embedded text.
    static const TodayInfo& example();
    static const char* exampleText();

    bool operator==(const TodayInfo&) const;
};

// One row of the page, in the order its kinds are told apart.
struct TodayComponent {
    struct Calendar {
        bool operator==(const Calendar&) const = default;
    };
    struct AroundTheWorld {
        bool operator==(const AroundTheWorld&) const = default;
    };
    enum class Kind { carousel,
        tags,
        stats,
        list,
        calendar,
        aroundTheWorld };

    std::variant<TodayInfo::Carousel, TodayInfo::Tags, TodayInfo::Stats, TodayInfo::List, Calendar, AroundTheWorld> value;

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // Components of one kind without a title share it.
    std::string id() const;
    // Its case and its fields on one line.
    std::string description() const;
    bool operator==(const TodayComponent&) const = default;
};

// Reads one element of any form and nothing from it; written as an empty object.
struct EmptyCodable {
    bool operator==(const EmptyCodable&) const = default;
};

template <>
struct std::hash<TodayInfo::Tags::Tag> {
    std::size_t operator()(const TodayInfo::Tags::Tag& tag) const;
};

// The readers throw on a missing, null or mistyped required key; the list's texts other than
// "list" are lenient, and its "type" must be "list" in any letter case.
void from_json(const nlohmann::json& json, TodayInfo::ComponentType& value);
void to_json(nlohmann::json& json, const TodayInfo::ComponentType& value);
void from_json(const nlohmann::json& json, TodayInfo::Carousel& value);
void to_json(nlohmann::json& json, const TodayInfo::Carousel& value);
void from_json(const nlohmann::json& json, TodayInfo::Carousel::CarouselItem& value);
void to_json(nlohmann::json& json, const TodayInfo::Carousel::CarouselItem& value);
void from_json(const nlohmann::json& json, TodayInfo::Stats& value);
void to_json(nlohmann::json& json, const TodayInfo::Stats& value);
void from_json(const nlohmann::json& json, TodayInfo::Stats::Stat& value);
void to_json(nlohmann::json& json, const TodayInfo::Stats::Stat& value);
void from_json(const nlohmann::json& json, TodayInfo::Tags& value);
void to_json(nlohmann::json& json, const TodayInfo::Tags& value);
void from_json(const nlohmann::json& json, TodayInfo::Tags::Tag& value);
void to_json(nlohmann::json& json, const TodayInfo::Tags::Tag& value);
void from_json(const nlohmann::json& json, TodayInfo::List& value);
void to_json(nlohmann::json& json, const TodayInfo::List& value);
void from_json(const nlohmann::json& json, EmptyCodable& value);
void to_json(nlohmann::json& json, const EmptyCodable& value);
