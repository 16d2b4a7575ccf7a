// Decoding a catalogue of 10,000 levels with its localization document, and building every level
// list of the catalogue provider from it.
#include "InterleavedBenchmarks.h"

#include <iostream>
#include <sstream>

#include <unicode/timezone.h>

#include "GameLevel.h"
#include "GameLevelLists.h"
#include "MenuDate.h"

using nlohmann::json;

namespace {

// Two JSON texts are generated once, and the benchmarks time decoding them, building the lists
// from the decoded levels, and both in one go. The passes with the JSON library alone show how
// much of the decoding is plain parsing. The lookups in buildEveryList name ids that the generator
// makes from the level's index, so the count, the modulus of 120 and the id format must change
// together with them. The time zone has to be set before the first document is generated.
constexpr int levelCount = 10000;

// Levels as the daily catalogue holds them: about a third daily (one a day), weekly bonuses,
// around-the-world groups, a few tags and a handful of translated titles each.
struct Documents {
    std::string levels;
    std::string localization;
};

const Documents& documents()
{
    // Built on the first call and kept for the whole process. Benchmarks that decode inside their
    // loop call documents() beforehand, so that generation is not timed.
    static const Documents made = [] {
        const char* tags[] = { "flowers", "animals", "places", "night", "food", "geometric", "winter", "café" };
        json levels = json::array();
        json localization = json::array();
        const Date first = *MenuDate::parseDayText("20240101");
        for (int i = 0; i < levelCount; ++i) {
            const std::string artist = "Artist " + std::to_string(i % 120);
            // The artist follows from the index: 9959 % 120 = 119 gives Artist119--Level9959, the
            // level that buildEveryList looks up behind its folder name.
            const std::string id = "Artist" + std::to_string(i % 120) + "--Level" + std::to_string(i);
            // The second tag moves on every eight levels, so pairs vary: level 10 has places and
            // animals. The two can coincide, as in level 9, which has animals twice.
            json level = { { "path", id },
                { "originalPath", id },
                { "title", "Pattern number " + std::to_string(i) },
                { "artist", artist },
                { "artistFolder", "artist-" + std::to_string(i % 120) },
                { "city", "City" },
                { "province", "" },
                { "tags", { tags[i % 8], tags[(i / 8) % 8] } },
                { "accentColor", "d8008e" },
                { "dailyPuzzle", "" },
                { "wallpaper", "" },
                { "milestone", i % 50 == 0 ? 1 : 0 },
                { "uuid", "uuid-" + std::to_string(i) },
                { "imageWidth", 1024 },
                { "imageHeight", 1024 },
                { "odr", "" },
                { "odrPreservation", 0.5 },
                { "odrTag", "" } };
            // Every translated title is present but empty here; the translations come from the
            // localization document.
            for (const auto& title : GameLevel::localizedTitles())
                level[title.key] = "";
            if (i % 3 == 0) {
                // Each daily level gets the next day: level 0 falls on 1 January 2024, level 3 on
                // the 2nd. With the benchmarks' date of 1 January 2026, 731 days later, level 2193
                // is that day's, so the catalogue holds both past and future dailies.
                level["dailyPuzzle"] = MenuDate::dayKey(*MenuDate::addingDays(first, i / 3)) + "T00:00:00Z";
                // Every 21st level is every seventh daily one, so bonuses are a week apart.
                if (i % 21 == 0)
                    level["weeklyBonus"] = "x";
            }
            // One level in ten gets a group, spread over 31 numbers from 0 up. It may be a daily
            // level too: 21 is daily, a weekly bonus and in group 21.
            if (i % 10 == 1)
                level["aowGroup"] = i % 31;
            levels.push_back(std::move(level));
            // The path equals the level's own, which gives localizedLevels a key shared by both
            // documents.
            localization.push_back({ { "path", id },
                { "loc_fr", "Motif numéro " + std::to_string(i) },
                { "loc_de", "Muster " + std::to_string(i) },
                { "loc_ja", "パターン " + std::to_string(i) },
                { "loc_es", "Patrón " + std::to_string(i) } });
        }
        return Documents { levels.dump(), localization.dump() };
    }();
    return made;
}

// Both texts are parsed anew on each call, so a timed decode covers two documents and their
// merging.
std::vector<GameLevel> decodeCatalogue()
{
    return GameLevel::localizedLevels(decodeGameLevels(documents().levels), decodeGameLevels(documents().localization));
}

// Every list the provider answers, each from the whole catalogue.
void buildEveryList(const std::vector<GameLevel>& catalogue, Date now)
{
    benchmark::DoNotOptimize(catalogue.size());
    benchmark::DoNotOptimize(GameLevelLists::levels(catalogue, "Artist 7", "Artist7--Level7"));
    benchmark::DoNotOptimize(GameLevelLists::level(catalogue, "artist-119/Artist119--Level9959"));
    benchmark::DoNotOptimize(GameLevelLists::levels(catalogue, "Artist 7"));
    {
        // The id list reports on standard output; keep that out of the benchmark's own output.
        std::ostringstream discarded;
        // The old buffer must be put back before discarded goes out of scope, or std::cout would
        // write into a destroyed one. The id nope belongs to no level, so the call also covers a
        // miss.
        std::streambuf* console = std::cout.rdbuf(discarded.rdbuf());
        benchmark::DoNotOptimize(GameLevelLists::levels(
            catalogue, std::vector<std::string> { "Artist1--Level1", "Artist2--Level2", "Artist3--Level3", "nope" }));
        std::cout.rdbuf(console);
    }
    benchmark::DoNotOptimize(GameLevelLists::levelsWithTag(catalogue, "night"));
    // The last level's uuid, so a search from the front passes the whole catalogue.
    benchmark::DoNotOptimize(GameLevelLists::levelWithUUID(catalogue, "uuid-9999"));
    benchmark::DoNotOptimize(GameLevelLists::nonDailyLevels(catalogue, false));
    benchmark::DoNotOptimize(GameLevelLists::nonDailyLevels(catalogue, true));
    benchmark::DoNotOptimize(GameLevelLists::pastDailyLevels(catalogue, now));
    benchmark::DoNotOptimize(GameLevelLists::dailyLevels(catalogue, std::nullopt, std::nullopt));
    benchmark::DoNotOptimize(GameLevelLists::aroundTheWorldLevels(catalogue));
    benchmark::DoNotOptimize(GameLevelLists::searchLevels(catalogue, "Café", "fr", now));
    benchmark::DoNotOptimize(GameLevel::levelsByPath(catalogue));
    benchmark::DoNotOptimize(GameLevelLists::levelsByUUID(catalogue));
}

void BM_DecodeCatalogue(benchmark::State& state)
{
    documents();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeCatalogue());
    // Makes the library report levels per second.
    state.SetItemsProcessed(state.iterations() * levelCount);
}

void BM_BuildEveryList(benchmark::State& state)
{
    // Decoded outside the loop, so only the list building is timed.
    const auto catalogue = decodeCatalogue();
    const Date now = *MenuDate::parseDayText("20260101");
    for (auto _ : state)
        buildEveryList(catalogue, now);
}

void BM_DecodeAndBuildEveryList(benchmark::State& state)
{
    documents();
    const Date now = *MenuDate::parseDayText("20260101");
    for (auto _ : state)
        buildEveryList(decodeCatalogue(), now);
}

// Yardsticks: the JSON library's own passes over the levels document alone.
void BM_JSONLibrarySAXPass(benchmark::State& state)
{
    // Every callback accepts its value and drops it, so the pass costs reading and checking the
    // text without keeping a tree. Returning true carries the parse on; parse_error returns false
    // to stop it.
    struct Nothing : nlohmann::json_sax<json> {
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
    };
    documents();
    for (auto _ : state) {
        Nothing sax;
        benchmark::DoNotOptimize(json::sax_parse(documents().levels, &sax));
    }
}

// The same text parsed into a full tree, freed again in each iteration; the gap to the SAX pass is
// the cost of building and freeing it. The localization document is not included, unlike in
// BM_DecodeCatalogue.
void BM_JSONLibraryTree(benchmark::State& state)
{
    documents();
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(documents().levels));
}

BENCHMARK(BM_DecodeCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildEveryList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndBuildEveryList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONLibrarySAXPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONLibraryTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Day keys depend on the zone; fix it so that runs compare.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin"));
    return VyrBench::RunInterleaved(argc, argv);
}
