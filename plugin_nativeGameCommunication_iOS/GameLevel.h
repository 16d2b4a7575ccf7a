// One puzzle of the level catalogue with its 55 JSON keys, read leniently from catalogue documents;
// a plain value identified by its path.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "QDFoundation.h"

// Copies share one immutable set of fields, so lists of levels copy cheaply; edit() gives a copy
// of its own to change.
class GameLevel {
public:
    // The kind of a placeholder level that fills a cell without a catalogue level.
    enum class Empty { empty,
        placeholder };

    // The 55 fields, in the order of their JSON keys.
    struct Fields {
        std::string path;
        std::string originalPath;
        std::string title;
        std::string artist;
        std::string artistFolder;
        std::string city;
        std::string province;
        std::vector<std::string> tags { std::string() };
        std::string accentColor;
        std::string dailyPuzzle;
        std::optional<std::string> weeklyBonus;
        std::optional<float> aowGroup;
        std::string wallpaper;
        std::int64_t milestone = 0;
        std::string uuid;
        std::int64_t imageWidth = 0;
        std::int64_t imageHeight = 0;
        std::string odr;
        float odrPreservation = 0;
        std::string odrTag;

        std::string loc_en_gb, loc_en_au, loc_fr_ca, loc_fr, loc_it, loc_de, loc_es, loc_zh_hans, loc_zh_hant, loc_ja,
            loc_ko, loc_ru, loc_tr, loc_ar, loc_pt, loc_nl, loc_ca, loc_cs, loc_da, loc_el, loc_fi, loc_he, loc_hi,
            loc_hr, loc_hu, loc_id, loc_ms, loc_no, loc_pl, loc_ro, loc_sk, loc_sv, loc_th, loc_uk, loc_vi;
    };

    struct LocalizedTitle {
        const char* language; // the code a title is looked up by, e.g. "zh_hans"
        const char* key; // its JSON key, e.g. "loc_zh_hans"
        std::string Fields::*field;
    };
    // The 35 localized titles in field order.
    static const std::array<LocalizedTitle, 35>& localizedTitles();

    // Every field at its default, as the empty object {} reads.
    GameLevel();
    explicit GameLevel(Fields fields);
    explicit GameLevel(std::shared_ptr<const Fields> fields)
        : fields_(std::move(fields))
    {
    }
    // A placeholder: the kind's prefix, then `second`, then `first` as its path; `second` as its day.
    GameLevel(Empty kind, const std::string& first, const std::string& second, bool flag);

    const Fields& fields() const { return *fields_; }
    const Fields* operator->() const { return fields_.get(); }
    // The fields to change, no longer shared with any copy.
    Fields& edit();

    const std::string& id() const { return fields_->path; }
    std::string levelFolder() const;
    bool isWeeklyBonus() const;
    std::optional<std::string> regionName() const;
    bool isEmptyPlaceholder() const;
    bool isPlaceholder() const;

    // The start of the daily-puzzle day in the device's time zone.
    std::optional<Date> dailyPuzzleDate() const;
    bool isToday(Date now) const;
    // "EEE MMM d, yyyy" in the names and calendar of the locale; "" without a day.
    std::string displayDate(const std::string& locale) const;
    // "yyyyMM" of the day.
    std::optional<std::string> monthKey() const;
    const std::string& localizedTitleEntry(const std::string& language) const;
    const std::string& localizedTitle(const std::string& language) const;
    bool matches(const std::string& search, const std::string& language) const;
    void applyLocalizations(const GameLevel* other);

    // Distinct region names, sorted by code point of their composed forms.
    static std::vector<std::string> regionNames(const std::vector<GameLevel>& levels);
    // Later levels of one path replace earlier ones.
    static std::map<std::string, GameLevel> levelsByPath(const std::vector<GameLevel>& levels);
    // The levels by one text field; later levels of one key replace earlier ones.
    static std::map<std::string, GameLevel> levelsBy(const std::vector<GameLevel>& levels, std::string Fields::*field);
    static std::vector<GameLevel> localizedLevels(std::vector<GameLevel> levels,
        const std::vector<GameLevel>& localizations);

    // Texts compare by canonical equivalence.
    bool operator==(const GameLevel& other) const;

private:
    std::shared_ptr<const Fields> fields_;
};

template <>
struct std::hash<GameLevel> {
    std::size_t operator()(const GameLevel& level) const;
};

// Throws JSONDecodingError when the value is not an object; no field can fail.
void from_json(const nlohmann::json& json, GameLevel& level);
// One level object's JSON text; throws JSONDecodingError when it is not one.
GameLevel decodeGameLevel(std::string_view text);
void to_json(nlohmann::json& json, const GameLevel& level);

// A catalogue document: a JSON array of levels, rejected as a whole when it is not an array or one
// element is not an object. Throws JSONDecodingError.
std::vector<GameLevel> decodeGameLevels(std::string_view text);
std::string encodeGameLevels(const std::vector<GameLevel>& levels);
