// The user's choice of order for the gallery, with the texts the screens show for it; stored as a
// JSON object whose one member names the case.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct GallerySortOption {
    enum Case {
        titleDecrease,
        titleIncrease,
        progressDecrease,
        progressIncrease,
        oldest,
        newest,
        random,
        completedDecrease,
        completedIncrease,
        downloaded,
        favorites,
    };

    GallerySortOption(Case value = newest)
        : value(value)
    {
    }

    // The case name, which is also its JSON key; `key` matches it exactly.
    std::string name() const;
    static std::optional<GallerySortOption> fromKey(std::string_view key);

    std::string iconName() const;
    // Translated texts of the sort menu and of the header's count.
    std::string title() const;
    std::string countCaption() const;

    Case value;
    bool operator==(const GallerySortOption&) const = default;
};

template <>
struct std::hash<GallerySortOption> {
    std::size_t operator()(const GallerySortOption& option) const noexcept { return std::hash<int>()(option.value); }
};

// {"<name>": {}}.
void to_json(nlohmann::json& json, const GallerySortOption& option);
// Members that name no case are ignored; not exactly one that does throws JSONDecodingError
// "Invalid number of keys found, expected one.". Values of another JSON kind throw the reader's error.
void from_json(const nlohmann::json& json, GallerySortOption& option);
