#include "GameLevel.h"

#include <cfloat>
#include <cmath>

#include "MenuText.h"
#include "QDJSONCoding.h"
#include "QDLenientJSON.h"
#include "UnicodeText.h"

const std::array<GameLevel::LocalizedTitle, 35>& GameLevel::localizedTitles()
{
#define VYR_TITLE(code) LocalizedTitle{#code, "loc_" #code, &GameLevel::loc_##code}
    static const std::array<LocalizedTitle, 35> titles = {
        VYR_TITLE(en_gb), VYR_TITLE(en_au), VYR_TITLE(fr_ca), VYR_TITLE(fr), VYR_TITLE(it), VYR_TITLE(de),
        VYR_TITLE(es), VYR_TITLE(zh_hans), VYR_TITLE(zh_hant), VYR_TITLE(ja), VYR_TITLE(ko), VYR_TITLE(ru),
        VYR_TITLE(tr), VYR_TITLE(ar), VYR_TITLE(pt), VYR_TITLE(nl), VYR_TITLE(ca), VYR_TITLE(cs),
        VYR_TITLE(da), VYR_TITLE(el), VYR_TITLE(fi), VYR_TITLE(he), VYR_TITLE(hi), VYR_TITLE(hr),
        VYR_TITLE(hu), VYR_TITLE(id), VYR_TITLE(ms), VYR_TITLE(no), VYR_TITLE(pl), VYR_TITLE(ro),
        VYR_TITLE(sk), VYR_TITLE(sv), VYR_TITLE(th), VYR_TITLE(uk), VYR_TITLE(vi),
    };
#undef VYR_TITLE
    return titles;
}

namespace {

// The plain text fields after path, in field order, with their keys.
struct TextField {
    const char* key;
    std::string GameLevel::*field;
};

const std::array<TextField, 7> leadingTexts = {{
    {"title", &GameLevel::title},
    {"artist", &GameLevel::artist},
    {"artistFolder", &GameLevel::artistFolder},
    {"city", &GameLevel::city},
    {"province", &GameLevel::province},
    {"accentColor", &GameLevel::accentColor},
    {"dailyPuzzle", &GameLevel::dailyPuzzle},
}};

const std::array<TextField, 4> trailingTexts = {{
    {"wallpaper", &GameLevel::wallpaper},
    {"uuid", &GameLevel::uuid},
    {"odr", &GameLevel::odr},
    {"odrTag", &GameLevel::odrTag},
}};

const nlohmann::json* field(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::vector<std::string> decodeTags(const nlohmann::json& object)
{
    if (const nlohmann::json* tags = field(object, "tags"); tags && tags->is_array()) {
        std::vector<std::string> list;
        list.reserve(tags->size());
        for (const auto& tag : *tags) {
            if (!tag.is_string()) return {std::string()};
            list.push_back(tag.get<std::string>());
        }
        return list;
    }
    return {decodeString(object, "tags")};
}

std::optional<float> decodeOptionalFloat(const nlohmann::json& object, const char* key)
{
    const nlohmann::json* value = field(object, key);
    if (!value || !value->is_number()) return std::nullopt;
    const double number = value->get<double>();
    if (!(std::fabs(number) <= FLT_MAX)) return std::nullopt;
    return static_cast<float>(number);
}

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

void mixText(std::size_t& seed, const std::string& text) { mix(seed, std::hash<std::string>()(UnicodeText::canonical(text))); }

bool sameText(const std::string& a, const std::string& b)
{
    return a == b || UnicodeText::canonical(a) == UnicodeText::canonical(b);
}

}  // namespace

void from_json(const nlohmann::json& json, GameLevel& level)
{
    if (!json.is_object()) {
        throw JSONDecodingError(std::string("Expected a level object but found ") + json.type_name());
    }
    level.path = decodeString(json, "path");
    level.originalPath = decodeString(json, "originalPath");
    if (level.originalPath.empty()) level.originalPath = level.path;
    for (const auto& text : leadingTexts) level.*text.field = decodeString(json, text.key);
    if (const nlohmann::json* bonus = field(json, "weeklyBonus"); bonus && bonus->is_string()) {
        level.weeklyBonus = bonus->get<std::string>();
    } else {
        level.weeklyBonus.reset();
    }
    level.aowGroup = decodeOptionalFloat(json, "aowGroup");
    for (const auto& text : trailingTexts) level.*text.field = decodeString(json, text.key);
    level.milestone = decodeInt(json, "milestone");
    level.imageWidth = decodeInt(json, "imageWidth");
    level.imageHeight = decodeInt(json, "imageHeight");
    level.odrPreservation = decodeFloat(json, "odrPreservation");
    level.tags = decodeTags(json);
    for (const auto& title : GameLevel::localizedTitles()) level.*title.field = decodeString(json, title.key);
}

void to_json(nlohmann::json& json, const GameLevel& level)
{
    json = nlohmann::json::object();
    json["path"] = level.path;
    json["originalPath"] = level.originalPath;
    json["title"] = level.title;
    json["artist"] = level.artist;
    json["artistFolder"] = level.artistFolder;
    json["city"] = level.city;
    json["province"] = level.province;
    json["tags"] = level.tags;
    json["accentColor"] = level.accentColor;
    json["dailyPuzzle"] = level.dailyPuzzle;
    if (level.weeklyBonus) json["weeklyBonus"] = *level.weeklyBonus;
    if (level.aowGroup) json["aowGroup"] = static_cast<double>(*level.aowGroup);
    json["wallpaper"] = level.wallpaper;
    json["milestone"] = level.milestone;
    json["uuid"] = level.uuid;
    json["imageWidth"] = level.imageWidth;
    json["imageHeight"] = level.imageHeight;
    json["odr"] = level.odr;
    json["odrPreservation"] = static_cast<double>(level.odrPreservation);
    json["odrTag"] = level.odrTag;
    for (const auto& title : GameLevel::localizedTitles()) json[title.key] = level.*title.field;
}

std::vector<GameLevel> decodeGameLevels(std::string_view text)
{
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw JSONDecodingError(error.what());
    }
    if (!document.is_array()) {
        throw JSONDecodingError(std::string("Expected an array of levels but found ") + document.type_name());
    }
    std::vector<GameLevel> levels;
    levels.reserve(document.size());
    for (const auto& element : document) levels.push_back(element.get<GameLevel>());
    return levels;
}

std::string encodeGameLevels(const std::vector<GameLevel>& levels)
{
    const Data bytes = QDJSON::encode(nlohmann::json(levels));
    return std::string(bytes.begin(), bytes.end());
}

std::string GameLevel::levelFolder() const { return artistFolder + "/" + originalPath; }

bool GameLevel::isWeeklyBonus() const { return weeklyBonus && !weeklyBonus->empty(); }

std::optional<std::string> GameLevel::regionName() const
{
    if (!aowGroup) return std::nullopt;
    return aroundTheWorldRegionName(*aowGroup);
}

bool GameLevel::operator==(const GameLevel& other) const
{
    const auto texts = [](const GameLevel& level) {
        return std::tie(level.path, level.originalPath, level.title, level.artist, level.artistFolder, level.city,
                        level.province, level.accentColor, level.dailyPuzzle, level.wallpaper, level.uuid, level.odr,
                        level.odrTag);
    };
    if (milestone != other.milestone || imageWidth != other.imageWidth || imageHeight != other.imageHeight ||
        odrPreservation != other.odrPreservation || aowGroup != other.aowGroup ||
        weeklyBonus.has_value() != other.weeklyBonus.has_value() || tags.size() != other.tags.size()) {
        return false;
    }
    bool equal = true;
    std::apply([&](const auto&... mine) {
        std::apply([&](const auto&... theirs) { equal = (sameText(mine, theirs) && ...); }, texts(other));
    }, texts(*this));
    if (!equal) return false;
    if (weeklyBonus && !sameText(*weeklyBonus, *other.weeklyBonus)) return false;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (!sameText(tags[i], other.tags[i])) return false;
    }
    for (const auto& title : localizedTitles()) {
        if (!sameText(this->*title.field, other.*title.field)) return false;
    }
    return true;
}

std::size_t std::hash<GameLevel>::operator()(const GameLevel& level) const
{
    std::size_t seed = 0;
    mixText(seed, level.path);
    mixText(seed, level.originalPath);
    for (const auto& text : leadingTexts) {
        if (text.field == &GameLevel::accentColor) {
            mix(seed, level.tags.size());
            for (const auto& tag : level.tags) mixText(seed, tag);
        }
        mixText(seed, level.*text.field);
    }
    mix(seed, level.weeklyBonus.has_value());
    if (level.weeklyBonus) mixText(seed, *level.weeklyBonus);
    mix(seed, level.aowGroup.has_value());
    // +0.0f folds -0.0 into 0.0, which compare equal.
    if (level.aowGroup) mix(seed, std::hash<float>()(*level.aowGroup + 0.0f));
    mixText(seed, level.wallpaper);
    mix(seed, std::hash<std::int64_t>()(level.milestone));
    mixText(seed, level.uuid);
    mix(seed, std::hash<std::int64_t>()(level.imageWidth));
    mix(seed, std::hash<std::int64_t>()(level.imageHeight));
    mixText(seed, level.odr);
    mix(seed, std::hash<float>()(level.odrPreservation + 0.0f));
    mixText(seed, level.odrTag);
    for (const auto& title : GameLevel::localizedTitles()) mixText(seed, level.*title.field);
    return seed;
}
