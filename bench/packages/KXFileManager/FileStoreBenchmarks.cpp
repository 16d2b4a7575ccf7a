// The file store over a folder laid out like the cloud asset cache of the gallery benchmark:
// 2,500 levels under 120 artist folders, each Levels/artist-N/LevelId/tile-assets/pattern.png,
// 7,621 entries in all. Timed: the whole walk, one folder's listing, existence and folder checks
// of present and missing files, and the attribute reads that every cached file gets.
#include "InterleavedBenchmarks.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KXFileManager.h"

namespace {

namespace fs = std::filesystem;

// Times single calls of KXFileManager on a temporary folder tree. The tree and the store over it
// are built once, on the first call of cache(), and shared by all benchmarks; these only read, so
// the order they run in does not change what they find. Paths are composed before the timed loops,
// which leaves just the store's call inside them.
constexpr int levelCount = 2500;
constexpr int artistCount = 120;

// Levels are dealt to the artists in turn and their ids go up in fours: level 250 becomes
// Levels/artist-10/Artist10--Level1000. The benchmarks rebuild paths with this function, so it
// must stay in step with the tree made by Cache.
std::string levelPath(int level)
{
    return "Levels/artist-" + std::to_string(level % artistCount) + "/Artist" + std::to_string(level % artistCount) + "--Level" + std::to_string(level * 4);
}

struct Cache {
    Cache()
    {
        // The process id keeps simultaneous runs apart; a folder left behind by an earlier process
        // with the same id is removed first.
        root = fs::temp_directory_path() / ("kxfilemanager-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (int level = 0; level < levelCount; ++level) {
            const fs::path folder = root / levelPath(level) / "tile-assets";
            fs::create_directories(folder);
            // Four bytes are enough, as no benchmark reads the picture itself.
            std::ofstream(folder / "pattern.png", std::ios::binary) << "\x89PNG";
        }
        store = std::make_unique<KXFileManager>(root, true);
        // Only level 0's file is given this attribute, and BM_ExtendedAttributeString reads that
        // same file.
        store->setExtendedAttribute("Info", std::string("{\"path\":\"x\"}"), levelPath(0) + "/tile-assets/pattern.png");
    }

    ~Cache()
    {
        // The overload taking an error code does not throw on a failed removal, which in a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    std::unique_ptr<KXFileManager> store;
};

Cache& cache()
{
    // Built on first use and destroyed at normal exit, which removes the folder. Each benchmark
    // calls cache() ahead of its loop, so building the tree is never timed.
    static Cache shared;
    return shared;
}

void BM_EnumerateCache(benchmark::State& state)
{
    auto& shared = cache();
    std::size_t count = 0;
    for (auto _ : state) {
        const auto paths = shared.store->enumerate("");
        // The count of the last pass serves both as the entries counter and, times the iterations,
        // as the items processed, which gives a rate per entry.
        count = paths.size();
        benchmark::DoNotOptimize(paths.data());
    }
    state.counters["entries"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// Artist 7 holds 21 level folders (7, 127, up to 2407), a short listing next to the 120 artist
// folders listed by BM_ContentsOfLevels.
void BM_ContentsOfAnArtistFolder(benchmark::State& state)
{
    auto& shared = cache();
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.store->contents("Levels/artist-7"));
}

void BM_ContentsOfLevels(benchmark::State& state)
{
    auto& shared = cache();
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.store->contents("Levels"));
}

void BM_FileExistsPresent(benchmark::State& state)
{
    auto& shared = cache();
    const std::string file = levelPath(17) + "/tile-assets/pattern.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.store->fileExists(file));
}

void BM_FileExistsMissing(benchmark::State& state)
{
    auto& shared = cache();
    // The level's folder exists but its thumbnail-assets folder does not, so the miss is on a
    // parent folder as well as on the file.
    const std::string file = levelPath(17) + "/thumbnail-assets/thumbnail.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.store->fileExists(file));
}

void BM_IsDirectory(benchmark::State& state)
{
    auto& shared = cache();
    const std::string folder = levelPath(17);
    // Passes the name and its parent folder separately, unlike the other checks, which take one
    // joined path.
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.store->isDirectory("tile-assets", folder));
}

void BM_FullUrl(benchmark::State& state)
{
    auto& shared = cache();
    const std::string file = levelPath(17) + "/tile-assets/pattern.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.store->fullUrl(file));
}

void BM_ExtendedAttributeString(benchmark::State& state)
{
    auto& shared = cache();
    const std::string file = levelPath(0) + "/tile-assets/pattern.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.store->extendedAttributeString("Info", file));
}

void BM_Attributes(benchmark::State& state)
{
    auto& shared = cache();
    const std::string file = levelPath(17) + "/tile-assets/pattern.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.store->attributes(file));
}

// The full walk covers thousands of entries and is shown in milliseconds; the others make one
// narrower call per iteration and use microseconds.
BENCHMARK(BM_EnumerateCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContentsOfAnArtistFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContentsOfLevels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileExistsPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileExistsMissing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsDirectory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullUrl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtendedAttributeString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Attributes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return VyrBench::RunInterleaved(argc, argv);
}
