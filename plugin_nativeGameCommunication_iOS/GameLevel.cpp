/*
 * Implements a level as a cheap-to-copy value: copies share one body, and edit() gives a level its
 * own before a change. The rest converts levels to and from JSON and compares and hashes them.
 * Comparison and hash both work on canonical text, so levels that compare equal also hash equal; a
 * new field has to go into both, and into to_json. The table of localized titles drives all three
 * over the languages.
 */
#include "GameLevel.h"

#include "MenuText.h"
#include "QDJSONCoding.h"
#include "UnicodeText.h"

// Ties each language code to its JSON key and its field. The array size must match the entries:
// too many do not compile, but too few leave blank entries at the end that the loops would use.
const std::array<GameLevel::LocalizedTitle, 35>& GameLevel::localizedTitles()
{
// Builds all three parts from one code so they cannot drift apart: fr_ca gives "fr_ca",
// "loc_fr_ca" and the field loc_fr_ca.
#define VYR_TITLE(code)                                     \
    LocalizedTitle                                          \
    {                                                       \
#code, "loc_" #code, &GameLevel::Fields::loc_##code \
    }
    static const std::array<LocalizedTitle, 35> titles = {
        VYR_TITLE(en_gb),
        VYR_TITLE(en_au),
        VYR_TITLE(fr_ca),
        VYR_TITLE(fr),
        VYR_TITLE(it),
        VYR_TITLE(de),
        VYR_TITLE(es),
        VYR_TITLE(zh_hans),
        VYR_TITLE(zh_hant),
        VYR_TITLE(ja),
        VYR_TITLE(ko),
        VYR_TITLE(ru),
        VYR_TITLE(tr),
        VYR_TITLE(ar),
        VYR_TITLE(pt),
        VYR_TITLE(nl),
        VYR_TITLE(ca),
        VYR_TITLE(cs),
        VYR_TITLE(da),
        VYR_TITLE(el),
        VYR_TITLE(fi),
        VYR_TITLE(he),
        VYR_TITLE(hi),
        VYR_TITLE(hr),
        VYR_TITLE(hu),
        VYR_TITLE(id),
        VYR_TITLE(ms),
        VYR_TITLE(no),
        VYR_TITLE(pl),
        VYR_TITLE(ro),
        VYR_TITLE(sk),
        VYR_TITLE(sv),
        VYR_TITLE(th),
        VYR_TITLE(uk),
        VYR_TITLE(vi),
    };
#undef VYR_TITLE
    return titles;
}

namespace {

// The plain text fields between originalPath and tags and after tags, in field order.
struct TextField {
    const char* key;
    std::string GameLevel::Fields::*field;
};

// Read by the hash, which inserts the tags just before accentColor.
const std::array<TextField, 7> leadingTexts = { {
    { "title", &GameLevel::Fields::title },
    { "artist", &GameLevel::Fields::artist },
    { "artistFolder", &GameLevel::Fields::artistFolder },
    { "city", &GameLevel::Fields::city },
    { "province", &GameLevel::Fields::province },
    { "accentColor", &GameLevel::Fields::accentColor },
    { "dailyPuzzle", &GameLevel::Fields::dailyPuzzle },
} };

// Depends on the order of the calls, so swapping two fields' values normally changes the result. A
// zero still counts: seed 0 mixed with 0 does not stay 0.
void mix(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Hashes the canonical form, because sameText treats two encodings of one text as equal and equal
// levels must share a hash.
void mixText(std::size_t& seed, const std::string& text)
{
    mix(seed, std::hash<std::string>()(UnicodeText::canonical(text)));
}

bool sameText(const std::string& a, const std::string& b)
{
    // Identical bytes settle the common case without building two canonical strings.
    return a == b || UnicodeText::canonical(a) == UnicodeText::canonical(b);
}

} // namespace

// Turns the value back into text and gives it to decodeGameLevel, so there is a single set of
// decoding rules. `level` is assigned at the end and stays untouched on failure.
void from_json(const nlohmann::json& json, GameLevel& level)
{
    if (!json.is_object()) {
        throw JSONDecodingError(std::string("Expected a level object but found ") + json.type_name());
    }
    std::string text;
    try {
        // dump() throws on strings that are not valid UTF-8; the error is rethrown as
        // JSONDecodingError so callers meet one type.
        text = json.dump();
    } catch (const nlohmann::json::exception& error) {
        throw JSONDecodingError(error.what());
    }
    level = decodeGameLevel(text);
}

void to_json(nlohmann::json& json, const GameLevel& gameLevel)
{
    const GameLevel::Fields& level = gameLevel.fields();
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
    // An absent bonus leaves the key out, while an empty one is written as an empty string;
    // equality tells the two apart as well.
    if (level.weeklyBonus)
        json["weeklyBonus"] = *level.weeklyBonus;
    if (level.aowGroup)
        json["aowGroup"] = static_cast<double>(*level.aowGroup);
    json["wallpaper"] = level.wallpaper;
    json["milestone"] = level.milestone;
    json["uuid"] = level.uuid;
    json["imageWidth"] = level.imageWidth;
    json["imageHeight"] = level.imageHeight;
    json["odr"] = level.odr;
    json["odrPreservation"] = static_cast<double>(level.odrPreservation);
    json["odrTag"] = level.odrTag;
    for (const auto& title : GameLevel::localizedTitles())
        json[title.key] = level.*title.field;
}

std::string encodeGameLevels(const std::vector<GameLevel>& levels)
{
    const Data bytes = QDJSON::encode(nlohmann::json(levels));
    return std::string(bytes.begin(), bytes.end());
}

GameLevel::GameLevel()
    : fields_([] {
        // All default levels share this one body. The static pointer is a holder too, so the use
        // count is at least 2 and edit() copies instead of changing the defaults.
        static const auto defaults = std::make_shared<Fields>();
        return defaults;
    }())
{
}

GameLevel::GameLevel(Fields fields)
    : fields_(std::make_shared<Fields>(std::move(fields)))
{
}

// Bodies are made mutable and only changed while one level alone holds them.
GameLevel::Fields& GameLevel::edit()
{
    // Any other holder would see the change, so the body is copied first. Don't copy the level
    // while still writing through the returned reference: the copy would share the body and change
    // along.
    if (fields_.use_count() != 1)
        fields_ = std::make_shared<Fields>(*fields_);
    return const_cast<Fields&>(*fields_);
}

// The artist folder and the original path joined by a slash: "x" and "y" give "x/y". This is the
// folder that the status lookups and the download request use.
std::string GameLevel::levelFolder() const
{
    return fields_->artistFolder + "/" + fields_->originalPath;
}

bool GameLevel::isWeeklyBonus() const
{
    // Present but empty text does not count as a bonus.
    return fields_->weeklyBonus && !fields_->weeklyBonus->empty();
}

std::optional<std::string> GameLevel::regionName() const
{
    if (!fields_->aowGroup)
        return std::nullopt;
    return aroundTheWorldRegionName(*fields_->aowGroup);
}

bool GameLevel::operator==(const GameLevel& otherLevel) const
{
    // Copies of one level share their body, so this answers without comparing any text.
    if (fields_ == otherLevel.fields_)
        return true;
    const Fields& mine = *fields_;
    const Fields& other = *otherLevel.fields_;
    // A tuple of references, so no text is copied for the comparison.
    const auto texts = [](const Fields& level) {
        return std::tie(level.path, level.originalPath, level.title, level.artist, level.artistFolder, level.city,
            level.province, level.accentColor, level.dailyPuzzle, level.wallpaper, level.uuid, level.odr,
            level.odrTag);
    };
    // Cheap checks come before the texts. They also protect the code below: equal presence makes
    // reading both bonuses valid, and equal tag counts keep the index within both lists.
    if (mine.milestone != other.milestone || mine.imageWidth != other.imageWidth || mine.imageHeight != other.imageHeight || mine.odrPreservation != other.odrPreservation || mine.aowGroup != other.aowGroup || mine.weeklyBonus.has_value() != other.weeklyBonus.has_value() || mine.tags.size() != other.tags.size()) {
        return false;
    }
    bool equal = true;
    // Pairs the texts of the two tuples by position; the fold stops at the first difference.
    std::apply([&](const auto&... ours) {
        std::apply([&](const auto&... theirs) { equal = (sameText(ours, theirs) && ...); }, texts(other));
    },
        texts(mine));
    if (!equal)
        return false;
    if (mine.weeklyBonus && !sameText(*mine.weeklyBonus, *other.weeklyBonus))
        return false;
    // Tags are compared in order, so the same tags in another order make a different level.
    for (std::size_t i = 0; i < mine.tags.size(); ++i) {
        if (!sameText(mine.tags[i], other.tags[i]))
            return false;
    }
    for (const auto& title : localizedTitles()) {
        if (!sameText(mine.*title.field, other.*title.field))
            return false;
    }
    return true;
}

std::size_t std::hash<GameLevel>::operator()(const GameLevel& gameLevel) const
{
    const GameLevel::Fields& level = gameLevel.fields();
    std::size_t seed = 0;
    mixText(seed, level.path);
    mixText(seed, level.originalPath);
    for (const auto& text : leadingTexts) {
        if (text.field == &GameLevel::Fields::accentColor) {
            // Mixing in the count marks where the tags end and the next fields begin.
            mix(seed, level.tags.size());
            for (const auto& tag : level.tags)
                mixText(seed, tag);
        }
        mixText(seed, level.*text.field);
    }
    // Presence is mixed separately, so an absent bonus and an empty one, which compare unequal,
    // feed different values into the hash.
    mix(seed, level.weeklyBonus.has_value());
    if (level.weeklyBonus)
        mixText(seed, *level.weeklyBonus);
    mix(seed, level.aowGroup.has_value());
    // +0.0f folds -0.0 into 0.0, which compare equal.
    if (level.aowGroup)
        mix(seed, std::hash<float>()(*level.aowGroup + 0.0f));
    mixText(seed, level.wallpaper);
    mix(seed, std::hash<std::int64_t>()(level.milestone));
    mixText(seed, level.uuid);
    mix(seed, std::hash<std::int64_t>()(level.imageWidth));
    mix(seed, std::hash<std::int64_t>()(level.imageHeight));
    mixText(seed, level.odr);
    mix(seed, std::hash<float>()(level.odrPreservation + 0.0f));
    mixText(seed, level.odrTag);
    for (const auto& title : GameLevel::localizedTitles())
        mixText(seed, level.*title.field);
    return seed;
}
