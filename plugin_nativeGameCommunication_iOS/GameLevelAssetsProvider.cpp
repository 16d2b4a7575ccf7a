/*
 * Answers requests for level images by finding the level, building the asset's path from its
 * folder, asking the cloud store for the bytes and decoding them as PNG. Looked-up levels and the
 * latest status of each request sit in two locked tables, so calls from several threads can share
 * them. Updates from the cloud store pass through recording, which fills the status table before
 * the caller hears of them. Objects come from make, because recording needs a shared owner and the
 * built-in patterns are copied to the cache from there.
 */
#include "GameLevelAssetsProvider.h"

#include <atomic>
#include <iostream>
#include <stdexcept>
#include <set>

#include "AppCloudContainer.h"
#include "MenuText.h"

namespace {

std::optional<CGImage> decodedPNG(const std::optional<Data>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return CGImage::imagePNG(*bytes);
}

} // namespace

std::optional<GameLevel> GameLevelAssetsProvider::Levels::level(const std::string& id) const
{
    std::lock_guard lock(mutex_);
    const auto found = levels_.find(id);
    if (found == levels_.end())
        return std::nullopt;
    // The copy is made while the lock is held, so callers never hold a reference into the map.
    return found->second;
}

void GameLevelAssetsProvider::Levels::set(const GameLevel& level, const std::string& id)
{
    std::lock_guard lock(mutex_);
    // Two threads may miss the same id and both look it up; the later result simply replaces the
    // earlier one.
    levels_.insert_or_assign(id, level);
}

const std::shared_ptr<GameLevelAssetsProvider>& GameLevelAssetsProvider::shared()
{
    // A function-local static is initialised once even when threads race here, so the built-in
    // patterns are posted for copying once for the shared provider.
    static const std::shared_ptr<GameLevelAssetsProvider> instance = make({ QDCloudKitResources::ckr(appCloudContainerIdentifier(), "Assets"), GameLevelProvider::shared() });
    return instance;
}

std::shared_ptr<GameLevelAssetsProvider> GameLevelAssetsProvider::make(Environment environment)
{
    // The constructor is protected, which rules out std::make_shared. The shared_ptr must exist
    // before any call to recording, since weak_from_this is empty without an owner.
    std::shared_ptr<GameLevelAssetsProvider> provider(new GameLevelAssetsProvider(std::move(environment)));
    // The task holds its own shared_ptr, so the provider stays alive until the copying ends even
    // if the caller drops it.
    provider->environment_.pool->post([provider] { provider->addBuiltInPatternsToCache(); });
    return provider;
}

GameLevelAssetsProvider::GameLevelAssetsProvider(Environment environment)
    : environment_(std::move(environment))
{
}

std::string GameLevelAssetsProvider::patternPath(const GameLevel& level)
{
    // requestLevelAssets spells out the same "/tile-assets/pattern.png" ending, so the two must
    // change together.
    return addingSuffix(addingPrefix(level.levelFolder(), "Levels/"), "/tile-assets/pattern.png");
}

std::string GameLevelAssetsProvider::thumbnailPath(const GameLevel& level)
{
    return addingSuffix(addingPrefix(level.levelFolder(), "Levels/"), "/thumbnail-assets/thumbnail.png");
}

std::optional<GameLevel> GameLevelAssetsProvider::level(const std::string& id)
{
    // A known id is answered without the catalogue, so later catalogue changes to that level are
    // not seen here.
    if (auto known = levels_.level(id))
        return known;
    // Blocks until the catalogue's task ends, with no lock held meanwhile. Only a found level is
    // stored, so an id that was missing is asked for again next time.
    auto found = environment_.catalogue->level(id).get();
    if (found)
        levels_.set(*found, id);
    return found;
}

QDCloudKitResources::UpdateClosure GameLevelAssetsProvider::recording(const UpdateClosure& update, bool print)
{
    // The store may outlive the provider, so the closure does not keep it or reach it once gone.
    return [weak = weak_from_this(), update, print](const QDCloudRequest::Update& cloudUpdate) {
        // The locked pointer keeps the provider alive for the rest of this update. Once the
        // provider is gone, the caller's closure is not called either.
        const auto self = weak.lock();
        if (!self)
            return;
        const Status status(cloudUpdate);
        if (print)
            std::cout << status.progress << std::endl;
        // Storing comes first so that a closure calling status() for this id does not read an
        // older state.
        self->setStatus(status);
        if (update)
            update(status);
    };
}

std::optional<CGImage> GameLevelAssetsProvider::assetImage(const std::string& path, const GameLevel& level,
    float downloadPriority,
    const QDCloudKitResources::UpdateClosure& update)
{
    return decodedPNG(environment_.cloud->asset(path, downloadPriority, level->odrPreservation, update));
}

std::optional<CGImage> GameLevelAssetsProvider::patternImage(const std::string& id, const UpdateClosure& update,
    float downloadPriority)
{
    const auto found = level(id);
    if (!found)
        return std::nullopt;
    // Updates are recorded here, so a pattern download shows up in the status table;
    // thumbnailImage and menuImage pass an empty closure and leave no status.
    return assetImage(patternPath(*found), *found, downloadPriority, recording(update, false));
}

std::optional<CGImage> GameLevelAssetsProvider::thumbnailImage(const std::string& id)
{
    const auto found = level(id);
    if (!found)
        return std::nullopt;
    return assetImage(thumbnailPath(*found), *found, 1.0f, {});
}

std::optional<CGImage> GameLevelAssetsProvider::menuImage(const std::string& path)
{
    // Other paths are refused before the cloud store is asked; the comparison is case-sensitive.
    if (!path.starts_with("Menu/"))
        return std::nullopt;
    return decodedPNG(environment_.cloud->asset(path, 1.0f, 1.0f, {}));
}

std::optional<std::filesystem::path> GameLevelAssetsProvider::patternURL(const std::string& id)
{
    std::optional<GameLevel> found;
    try {
        // A catalogue failure leaves found empty and so ends like an unknown level, whereas
        // isPatternAvailable lets the same failure through.
        found = level(id);
    } catch (const std::exception&) {
    }
    if (!found)
        return std::nullopt;
    const std::string path = patternPath(*found);
    try {
        // Checked first so that a path is handed out only for a file the store reports as present.
        if (!environment_.cloud->isAssetAvailable(path))
            return std::nullopt;
        return environment_.cloud->assetURL(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool GameLevelAssetsProvider::isPatternAvailable(const std::string& id)
{
    const auto found = level(id);
    if (!found)
        return false;
    if (environment_.cloud->isAssetAvailable(patternPath(*found)))
        return true;
    // A pattern that went missing or was found damaged after its download is no longer downloaded:
    // its recorded status falls back, so the card shows it and a tap fetches it again.
    const std::string request = addingPrefix(id, "Levels/");
    // Only the two finished states are reset. A waiting, downloading, canceled or failed request
    // keeps its status, so asking about a pattern during its download does not wipe the progress.
    if (const auto recorded = statuses_.status(request);
        recorded && (recorded->state == Status::State::complete || recorded->state == Status::State::available))
        setStatus(Status(request, 0, {}, 0, Status::State::make(Status::State::none), 0));
    return false;
}

bool GameLevelAssetsProvider::isThumbnailAvailable(const std::string& id)
{
    const auto found = level(id);
    return found && environment_.cloud->isAssetAvailable(thumbnailPath(*found));
}

std::optional<Data> GameLevelAssetsProvider::builtInPatternData(const std::string& id)
{
    // Built-in files are found by the id alone, without the catalogue, so they can be read when
    // level() would fail.
    const auto url = environment_.bundle.url("LevelAssets/" + id + "/tile-assets/pattern", "png");
    if (!url)
        return std::nullopt;
    try {
        return KXFileManager(url->parent_path(), false).readData(url->filename().string());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CGImage> GameLevelAssetsProvider::builtInPatternImage(const std::string& id)
{
    // builtInPatternData already turns a failed read into no data; this block does the same for an
    // exception from decoding.
    try {
        return decodedPNG(builtInPatternData(id));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> GameLevelAssetsProvider::builtInLevelIds()
{
    const auto folder = environment_.bundle.url("LevelAssets", "");
    if (!folder)
        return {};
    std::vector<std::string> ids;
    std::error_code error;
    // The error_code overloads do not throw on file system errors: the walk stops at the first one
    // and the ids gathered so far are returned.
    for (std::filesystem::recursive_directory_iterator entry(*folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string relative = entry->path().lexically_relative(*folder).generic_string();
        if (!relative.ends_with("pattern.png"))
            continue;
        if (auto id = levelIdComponent(relative))
            ids.push_back(std::move(*id));
    }
    return ids;
}

std::vector<std::string> GameLevelAssetsProvider::cachedLevelIds()
{
    std::vector<std::string> ids;
    // Each path with an id adds one entry, so a level with several cached files appears several
    // times; addBuiltInPatternsToCache removes the repeats with a set.
    for (const auto& path : allFilePaths()) {
        if (auto id = levelIdComponent(path))
            ids.push_back(std::move(*id));
    }
    return ids;
}

void GameLevelAssetsProvider::addBuiltInPatternsToCache()
{
    const std::vector<std::string> ids = builtInLevelIds();
    const std::vector<std::string> cachedIds = cachedLevelIds();
    const std::set<std::string> cached(cachedIds.begin(), cachedIds.end());
    for (const auto& id : ids) {
        if (cached.count(id))
            continue;
        const auto bytes = builtInPatternData(id);
        if (!bytes)
            continue;
        std::optional<GameLevel> found;
        try {
            // The level is needed because the cache path is built from its folder, not from the
            // id. A failure here or in addAsset skips this one level and the loop goes on.
            found = level(id);
        } catch (const std::exception&) {
        }
        if (!found)
            continue;
        try {
            environment_.cloud->addAsset(*bytes, patternPath(*found));
        } catch (const std::exception&) {
        }
    }
}

void GameLevelAssetsProvider::requestLevelAssets(const std::string& folder, const UpdateClosure& update,
    float downloadPriority, float preservationPriority)
{
    const std::string path = addingPrefix(folder, "Levels/");
    std::cout << "requestLevelAssets: " << path << std::endl;
    // Shared because the closure given to the cloud store may outlive this call, and atomic
    // because updates may arrive on another thread.
    auto reported = std::make_shared<std::atomic<bool>>(false);
    const UpdateClosure noting = [reported, update](const Status& status) {
        *reported = true;
        if (update)
            update(status);
    };
    // A request that ends without a word (the server could not even list the level's files) or fails before
    // it reports still ends in the error state, so the level shows its failure instead of nothing.
    const auto fail = [&](std::exception_ptr failure) {
        // The status id is the prefixed path, the same key that isPatternAvailable looks up.
        const Status failed(path, 0, {}, 0, Status::State { Status::State::error, std::move(failure) }, 0);
        setStatus(failed);
        if (update)
            update(failed);
    };
    try {
        // For each update, recording stores the status first, then noting marks the request as
        // reported and calls the caller's closure.
        environment_.cloud->requestAssets(path, downloadPriority, preservationPriority, recording(noting, true));
    } catch (...) {
        // The error status is stored and passed to update before the same exception goes on to the
        // caller.
        fail(std::current_exception());
        throw;
    }
    // Silence with the pattern present is no error and leaves the status alone. With path
    // "Levels/a", no update and no pattern, the status becomes error, yet the call returns
    // normally.
    if (!*reported && !isAssetAvailable(path + "/tile-assets/pattern.png"))
        fail(std::make_exception_ptr(std::runtime_error("the files of " + path + " could not be listed")));
}

void GameLevelAssetsProvider::cancelLevelAssets(const std::string& folder)
{
    // The prefix must be added as in requestLevelAssets, or the path would not name the same
    // request.
    environment_.cloud->cancelRequest(addingPrefix(folder, "Levels/"));
}

std::vector<std::string> GameLevelAssetsProvider::allFilePaths()
{
    return environment_.cloud->allFilePaths();
}

bool GameLevelAssetsProvider::isAssetAvailable(const std::string& path)
{
    return environment_.cloud->isAssetAvailable(path);
}

GameLevelAssetsProvider::Status GameLevelAssetsProvider::status(const std::string& id)
{
    // A stored status wins over what the cache holds now; the cache is asked only for ids without
    // one.
    if (auto stored = statuses_.status(id))
        return *stored;
    bool available = false;
    try {
        // The id is used as the asset path as it stands. A failing check counts as not available,
        // giving state none and progress 0 instead of 1.0.
        available = isAssetAvailable(id);
    } catch (const std::exception&) {
    }
    return available ? Status(id, 0, {}, 0, Status::State::make(Status::State::available), 1.0)
                     : Status(id, 0, {}, 0, Status::State::make(Status::State::none), 0);
}

void GameLevelAssetsProvider::setStatus(const Status& status)
{
    statuses_.set(status, status.id);
}
