/*
 * Finds, fetches and caches the catalogue documents. For each kind the order is today's cached
 * file, a newer one from the cloud, the last cached one, then the shipped copy. The store is the
 * shared state: dated files tell how new the cache is, and a marker per kind tells on which day
 * the cloud was last searched without a find. Fetches give up the executor while they wait, so
 * other operations may change the store in between.
 */
#include "GameLevelProvider.h"

#include <algorithm>
#include <iostream>

#include "MenuDate.h"
#include "MenuText.h"
#include "QDUTF8.h"

namespace {

// Followed by the kind name, as in "_mostRecentCheckedLevelsDate_levels"; the file holds a day
// text.
const std::string checkedDatePrefix = "_mostRecentCheckedLevelsDate_";

// Turns a kind name into its cloud folder, "levels" into "Levels". Only a leading ASCII letter
// changes.
std::string capitalized(std::string text)
{
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

// The default textual form of a moment: UTC, "yyyy-MM-dd HH:mm:ss +0000".
std::string instantText(Date date)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

std::string_view textOf(const Data& bytes)
{
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

} // namespace

Kit::Task<GameLevelProvider::Levels> GameLevelProvider::newestDocument(bool kind)
{
    return isolated([kind](GameLevelProvider& self) { return self.newestDocumentIsolated(kind); });
}

GameLevelProvider::Levels GameLevelProvider::newestDocumentIsolated(bool kind)
{
    const std::string name = kindName(kind);
    // With nothing cached the distant past stands in, so every day counts as newer.
    const Date newest = mostRecentCachedDate(kind).value_or(MenuDate::distantPast());
    if (MenuDate::isToday(newest, now())) {
        if (auto cached = cachedDocument(kind, newest)) {
            std::cout << "[" << name << "] found cached " << name << " for today" << std::endl;
            return std::move(*cached);
        }
    }
    if (auto cloud = latestCloudDocument(kind, newest))
        return std::move(*cloud);
    if (auto cached = cachedDocument(kind, newest)) {
        std::cout << "[" << name << "] no earlier cloud levels found, returning last cached " << name << std::endl;
        return std::move(*cached);
    }
    std::cout << "[" << name << "] no earlier cloud levels found, returning bundled " << name << std::endl;
    try {
        return shippedDocument(kind);
    } catch (const std::exception&) {
        return {};
    }
}

// Walks back from today over at most 31 days and returns the first document found. With 7 May
// cached and today 10 May it asks for 10, 9 and 8 May, then stops. Absent means that the caller
// should use what it has.
std::optional<GameLevelProvider::Levels> GameLevelProvider::latestCloudDocument(bool kind, Date newerThan)
{
    const std::string name = kindName(kind);
    std::cout << "[" << name << "] most recent cached " << name << " date: " << MenuDate::yyyyMMdd(newerThan) << std::endl;
    const std::string marker = checkedDatePrefix + name;
    std::string checkedText;
    try {
        checkedText = environment_.levelsStore->readString(marker);
    } catch (const std::exception&) {
    }
    const Date checked = MenuDate::parseDayText(checkedText).value_or(MenuDate::distantPast());
    const Date present = now();
    if (MenuDate::isToday(checked, present)) {
        std::cout << "[" << name << "] no need to check cloud for " << name << " update today" << std::endl;
        return std::nullopt;
    }
    const std::string today = MenuDate::yyyyMMdd(present);
    // Passing through the day text drops the time of day, so the days compare evenly with dates
    // parsed from file names and from the marker.
    const Date firstDay = MenuDate::parseDayText(today).value_or(present);
    bool record = true;
    for (int i = 0; i <= 30; ++i) {
        const std::optional<Date> day = MenuDate::subtractingDays(firstDay, i);
        if (!day)
            continue;
        const std::string dayText = MenuDate::yyyyMMdd(*day);
        if (*day <= newerThan) {
            std::cout << "[" << name << "] no need to look back further than most recent cached " << name
                      << " date: " << dayText << std::endl;
            break;
        }
        if (*day <= checked) {
            std::cout << "[" << name << "] no need to look back further than most recent checked " << name
                      << " date: " << dayText << std::endl;
            break;
        }
        std::cout << "[\"[" << name << "] checking cloud for " << name << " update on: " << dayText << "\"]" << std::endl;
        try {
            if (auto document = cloudDocument(kind, *day)) {
                std::cout << "[" << name << "] found cloud levels  for " << instantText(*day) << std::endl;
                // Returns before the marker is written, so finding an earlier day's document
                // leaves today open to another look.
                return document;
            }
        } catch (const std::exception&) {
            // A failed day does not end the search, but it keeps the marker from being written, so
            // the next call asks the cloud again.
            record = false;
        }
    }
    if (record) {
        try {
            environment_.levelsStore->write(marker, today, false);
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// Absent when the cloud has no such file or its bytes are not UTF-8; a cloud or decoding error is
// thrown to the search loop. Decoding comes before the write, so a document that cannot be read
// never enters the cache. A failed write only loses the cached copy.
std::optional<GameLevelProvider::Levels> GameLevelProvider::cloudDocument(bool kind, Date date)
{
    const std::string name = kindName(kind);
    const std::string file = name + "_" + MenuDate::yyyyMMdd(date) + ".json";
    const std::optional<Data> bytes = fetchOutside("Json/" + capitalized(name) + "/" + file);
    if (!bytes || !isValidUTF8(textOf(*bytes)))
        return std::nullopt;
    const std::string text(textOf(*bytes));
    Levels levels = decodeGameLevels(text);
    try {
        environment_.levelsStore->write(file, text, false);
    } catch (const std::exception&) {
    }
    return levels;
}

std::optional<Data> GameLevelProvider::fetchOutside(const std::string& path)
{
    return executor_.suspend([&] { return environment_.cloud->fetchAsset(path); });
}

// A missing file and an unreadable one both count as not cached.
std::optional<GameLevelProvider::Levels> GameLevelProvider::cachedDocument(bool kind, Date date)
{
    try {
        return decodeGameLevels(environment_.levelsStore->readString(kindName(kind) + "_" + MenuDate::yyyyMMdd(date) + ".json"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Takes the latest day from the file names alone, without opening a file. Names whose middle part
// is not a day are passed over, and an unreadable store counts as empty.
std::optional<Date> GameLevelProvider::mostRecentCachedDate(bool kind)
{
    std::vector<std::string> names;
    try {
        names = environment_.levelsStore->contents("");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::string prefix = kindName(kind) + "_";
    std::optional<Date> newest;
    for (const auto& file : names) {
        if (!file.starts_with(prefix) || !file.ends_with(".json"))
            continue;
        const auto date = MenuDate::parseDayText(removeOccurrences(".json", removeOccurrences(prefix, file)));
        if (date && (!newest || *date > *newest))
            newest = date;
    }
    return newest;
}

// Throws when the resource cannot be read or decoded, which newestDocumentIsolated() turns into an
// empty list. The stored copy, "levels_bundled.json" for levels, has the name that
// currentLevelsFilePathIsolated() gives when no dated file is cached.
GameLevelProvider::Levels GameLevelProvider::shippedDocument(bool kind)
{
    const std::string name = kindName(kind);
    const auto resource = environment_.bundle.url(name, "json");
    if (!resource)
        return {};
    const Data bytes = KXFileManager(resource->parent_path(), false).readData(resource->filename().string());
    try {
        environment_.levelsStore->write(name + "_bundled.json", bytes);
    } catch (const std::exception&) {
    }
    return decodeGameLevels(textOf(bytes));
}

std::string GameLevelProvider::levelsFileName(const std::string& name)
{
    // The name comes from the game's message: it must stay one file of Json/Levels and of the store.
    const bool plain = !name.empty() && name != "." && name != ".." && std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    }) && isValidUTF8(name);
    if (!plain)
        throw GameLevelProviderError(GameLevelProviderError::invalidLevelsFileName, name);
    return addingSuffix(name, ".json");
}

Kit::Task<std::optional<std::string>> GameLevelProvider::namedLevelsFile(const std::string& name)
{
    // The name is captured by value because the task can outlive the caller's string.
    return isolated([name](GameLevelProvider& self) { return self.namedLevelsFileIsolated(name); });
}

std::optional<std::string> GameLevelProvider::namedLevelsFileIsolated(const std::string& name)
{
    // The check comes first, since the name becomes part of both the cloud path and the store
    // path.
    const std::string file = levelsFileName(name);
    const std::optional<Data> bytes = fetchOutside("Json/Levels/" + file);
    if (!bytes || !isValidUTF8(textOf(*bytes)))
        return std::nullopt;
    try {
        environment_.levelsStore->write(file, std::string(textOf(*bytes)), false);
    } catch (const std::exception&) {
    }
    try {
        return environment_.levelsStore->fullUrl(file).string();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
