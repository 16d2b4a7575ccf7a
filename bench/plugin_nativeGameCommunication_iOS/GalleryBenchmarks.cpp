// The gallery view model over a catalogue of 10,000 levels, a quarter of them with their pattern
// in the cache: whole refreshes of the All Patterns gallery under each sort option, with and
// without statuses, the other galleries' refreshes, and filtering and sorting alone.
#include "InterleavedBenchmarks.h"

#include <cstdlib>
#include <filesystem>
#include <future>

#include "FolderDatabase.h"
#include "GalleryViewModel.h"
#include "KXSearchPathDirectory.h"

namespace {

// The benchmarks share one Gallery, built on first use, whose model is made with inline task pools
// and a main queue that is drained by hand. The gallery, sort, tag and search choices stay on that
// model from one benchmark to the next, and repetitions are interleaved at random, so each
// benchmark sets the gallery it needs before its timed loop. Building the catalogue, filling the
// cache and changing options stay outside the timing.
constexpr int levelCount = 10000;
namespace fs = std::filesystem;

// Gives a task that is complete from the start: the promise is fulfilled before its future is
// shared, and the shared state outlives the local promise.
template <class T>
Kit::Task<T> ready(T value)
{
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return Kit::Task<T>(promise.get_future().share());
}

// The catalogue held in memory, so that the view model's own work is what is measured.
class MemoryCatalogue : public GameLevelProvider {
public:
    MemoryCatalogue(Environment environment, Levels levels)
        : GameLevelProvider(std::move(environment))
        , levels_(std::move(levels))
    {
    }

    // The argument of ready() is taken by value, so each call copies the whole container, and that
    // copy is part of a timed refresh.
    Kit::Task<Levels> levels() override { return ready(levels_); }
    Kit::Task<Levels> nonDailyLevels(bool) override { return ready(levels_); }
    Kit::Task<Levels> aroundTheWorldLevels() override
    {
        Levels grouped;
        for (const auto& level : levels_) {
            if (level->aowGroup)
                grouped.push_back(level);
        }
        return ready(grouped);
    }
    Kit::Task<Levels> searchLevels(const std::string& text, const std::string& language) override
    {
        Levels found;
        for (const auto& level : levels_) {
            if (level.matches(text, language))
                found.push_back(level);
        }
        return ready(found);
    }

private:
    Levels levels_;
};

// Every field is derived from the index, so a second call gives the same catalogue.
// BM_FilterAndSort counts on this when it builds items that correspond to the shared gallery's
// levels.
std::vector<GameLevel> makeLevels()
{
    const char* tags[] = { "flowers", "Animals", "places", "night", "food", "geometric", "winter", "café" };
    const char* words[] = { "Harbour", "Café", "Éclair", "zebra", "Mill", "Ängel", "night sky", "Dunes" };
    std::vector<GameLevel> levels;
    for (int i = 0; i < levelCount; ++i) {
        GameLevel::Fields level;
        level.path = level.originalPath = "Artist" + std::to_string(i % 120) + "--Level" + std::to_string(i);
        // 7919 shares no factor with 10,000, so the numbers are a permutation of 0 to 9,999 and
        // the titles start out unsorted: i = 1 gives 7919, i = 2 gives 5838.
        level.title = std::string(words[i % 8]) + " " + std::to_string((i * 7919) % levelCount);
        level.loc_fr = i % 2 ? "Motif " + std::to_string(i) : "";
        level.artist = "Artist " + std::to_string(i % 120);
        level.artistFolder = "artist-" + std::to_string(i % 120);
        // The second tag moves on once every eight levels, so 64 levels run through all 64 pairs.
        // Where both indices agree, as at i = 9, the same tag is given twice.
        level.tags = { tags[i % 8], tags[(i / 8) % 8] };
        // The values repeat after 997 levels, so about ten levels share each milestone and a sort
        // by it meets ties.
        level.milestone = (i * 31) % 997;
        // The added half keeps the group non-zero even where i % 31 is 0, as at i = 31.
        if (i % 10 == 1)
            level.aowGroup = static_cast<float>(i % 31) + 0.5f;
        levels.emplace_back(std::move(level));
    }
    return levels;
}

// One view model over a temporary Documents folder whose cache holds every fourth pattern.
struct Gallery {
    Gallery()
    {
        // The process id keeps two runs at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("gallery-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "container");
        fs::create_directories(root / "bundle");
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, root / "Documents");
        QDCloudKitResources::Environment cloudEnvironment;
        cloudEnvironment.database = std::make_shared<Cloud::FolderDatabase>(root / "container");
        cloudEnvironment.mainQueue = &mainQueue;
        cloudEnvironment.pool = Kit::TaskPool::makeInline();
        cloud = QDCloudKitResources::make("iCloud.bench.gallery", "Assets", cloudEnvironment);

        const auto levels = makeLevels();
        const Data pattern = { 0x89, 'P', 'N', 'G' };
        for (int i = 0; i < levelCount; i += 4) {
            cloud->addAsset(pattern, GameLevelAssetsProvider::patternPath(levels[static_cast<std::size_t>(i)]));
        }
        catalogue = std::make_shared<MemoryCatalogue>(
            GameLevelProvider::Environment { cloud, std::make_shared<KXFileManager>(root / "Documents" / "LevelsJson", false),
                Bundle(root / "bundle"), Kit::Clock::system(), Kit::TaskPool::makeInline() },
            levels);

        GalleryViewModel::Environment environment;
        environment.catalogue = catalogue;
        environment.gameLevelAssetsProvider = GameLevelAssetsProvider::make({ cloud, catalogue, Bundle(root / "bundle"), Kit::TaskPool::makeInline() });
        environment.networkAvailability = std::make_shared<NetworkAvailability>(true);
        environment.bridge = std::make_shared<PluginGameCommunication>();
        environment.fileManager = std::make_shared<KXFileManager>(root / "Documents", false);
        environment.mainQueue = &mainQueue;
        environment.pool = Kit::TaskPool::makeInline();
        model = GalleryViewModel::make(std::move(environment));

        Settings settings;
        settings.language = "fr";
        // Even multiples of three get 0.25 and odd ones 1.0: levels 0 and 6 are partly done, 3 and
        // 9 have the full value.
        for (int i = 0; i < levelCount; i += 3)
            settings.progress[levels[static_cast<std::size_t>(i)]->originalPath] = i % 2 ? 1.0 : 0.25;
        for (int i = 0; i < levelCount; i += 50)
            settings.favorites.push_back(levels[static_cast<std::size_t>(i)]->originalPath);
        model->setSettings(settings);
        // Runs what the set-up left on the main queue, so that it does not fall into the first
        // timed refresh.
        drain();
    }

    ~Gallery()
    {
        // The owners are released in the reverse order of their making, and the queue is drained
        // once more while it and the folder still exist.
        model.reset();
        catalogue.reset();
        cloud.reset();
        drain();
        KXSearchPath::setRoot(KXSearchPathDirectory::documents, std::nullopt);
        // With an error code remove_all reports failure without throwing, which must not happen in
        // a destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void drain()
    {
        // A task may post another while it runs, so rounds go on until one finds nothing to do.
        while (mainQueue.drain() > 0) {
        }
    }

    // A refresh and the main-queue rounds that publish its result.
    void refresh(bool withStatuses)
    {
        model->refresh(withStatuses);
        drain();
    }

    fs::path root;
    // Declared before the cloud and the model, which are given its address, so that it is
    // destroyed after them.
    Kit::MainQueue mainQueue;
    std::shared_ptr<QDCloudKitResources> cloud;
    std::shared_ptr<MemoryCatalogue> catalogue;
    std::shared_ptr<GalleryViewModel> model;
};

Gallery& gallery()
{
    static Gallery shared;
    return shared;
}

// The setters' queued work is drained here, before the caller starts its timed loop.
void chooseSort(Gallery& gallery, int sort)
{
    gallery.model->setGalleryOption(GalleryOption::allPatterns);
    gallery.model->setSortOption(static_cast<GallerySortOption::Case>(sort));
    gallery.drain();
}

void BM_RefreshAllPatterns(benchmark::State& state)
{
    auto& shared = gallery();
    chooseSort(shared, static_cast<int>(state.range(0)));
    state.SetLabel(GallerySortOption(static_cast<GallerySortOption::Case>(state.range(0))).name());
    for (auto _ : state)
        shared.refresh(true);
    state.counters["shown"] = static_cast<double>(shared.model->galleryItems.get().size());
}

void BM_RefreshAllPatternsWithoutStatuses(benchmark::State& state)
{
    auto& shared = gallery();
    chooseSort(shared, GallerySortOption::newest);
    for (auto _ : state)
        shared.refresh(false);
}

void BM_RefreshAllPatternsWithTag(benchmark::State& state)
{
    auto& shared = gallery();
    chooseSort(shared, GallerySortOption::titleIncrease);
    shared.model->setTagOption(GalleryTag::night);
    shared.drain();
    for (auto _ : state)
        shared.refresh(true);
    // The model is shared, so a tag left set would narrow the galleries of whichever benchmark
    // runs next.
    shared.model->setTagOption(GalleryTag::none);
    shared.drain();
}

void BM_RefreshAroundTheWorld(benchmark::State& state)
{
    auto& shared = gallery();
    shared.model->setGalleryOption(GalleryOption::aroundTheWorld);
    for (auto _ : state)
        shared.refresh(true);
}

void BM_RefreshSearch(benchmark::State& state)
{
    auto& shared = gallery();
    shared.model->setGalleryOption(GalleryOption::search);
    shared.model->setSearchText("CAFÉ");
    shared.drain();
    for (auto _ : state)
        shared.refresh(true);
}

void BM_FilterAndSort(benchmark::State& state)
{
    auto& shared = gallery();
    chooseSort(shared, GallerySortOption::downloaded);
    // A full refresh with statuses comes before the timing, so the state it leaves in the model is
    // the same whichever sort is measured.
    shared.refresh(true);
    std::vector<GalleryItem> items;
    for (const auto& level : makeLevels())
        items.emplace_back(level);
    chooseSort(shared, static_cast<int>(state.range(0)));
    state.SetLabel(GallerySortOption(static_cast<GallerySortOption::Case>(state.range(0))).name());
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.model->filterAndSort(items));
}

// DenseRange includes both ends, so each value from 0 to favorites becomes a benchmark of its own;
// a sort option numbered after favorites would not be measured.
BENCHMARK(BM_RefreshAllPatterns)->DenseRange(0, GallerySortOption::favorites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAllPatternsWithoutStatuses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAllPatternsWithTag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAroundTheWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterAndSort)->DenseRange(0, GallerySortOption::favorites)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return VyrBench::RunInterleaved(argc, argv);
}
