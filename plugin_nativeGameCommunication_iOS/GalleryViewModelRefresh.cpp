/*
 * Loads the current gallery's levels, turns them into items and publishes them. startRefresh runs
 * refresh as a pool task; refresh lets one pass run at a time and repeats it when asked meanwhile.
 * A pass in refreshOnce lists the cache, asks the catalogue, builds the items with their statuses
 * and hands them to publish. The flags that coordinate this are guarded by the mutex, which is not
 * held during the pass itself.
 */
#include <algorithm>
#include <exception>

#include "GalleryViewModel.h"
#include "MenuText.h"

void GalleryViewModel::startRefresh()
{
    environment_.pool->post([self = shared_from_this()] {
        try {
            self->refresh(true);
        } catch (...) {
            // The gallery keeps what it shows; the next refresh tries again.
        }
    });
}

void GalleryViewModel::refresh(bool withStatuses)
{
    {
        std::lock_guard lock(mutex_);
        // Requests arriving during a pass are merged into one further pass. If refresh(false) and
        // refresh(true) both arrive, one pass follows, with statuses. Their callers return before
        // it runs and do not see its failure.
        if (isRefreshing_) {
            // The running refresh may have read the choices before they changed: run once more after it.
            refreshAsked_ = true;
            refreshAskedWithStatuses_ = refreshAskedWithStatuses_ || withStatuses;
            return;
        }
        isRefreshing_ = true;
    }
    for (;;) {
        // Declared inside the loop, so a failure counts for its own pass alone; when another pass
        // follows it is dropped, and the last pass decides what the caller sees.
        std::exception_ptr failure;
        try {
            refreshOnce(withStatuses);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // Checking for a request and clearing isRefreshing_ happen under one lock. With a gap
            // between them, a request could be noted just after the check and never be served.
            if (refreshAsked_) {
                withStatuses = refreshAskedWithStatuses_;
                refreshAsked_ = false;
                refreshAskedWithStatuses_ = false;
                continue;
            }
            isRefreshing_ = false;
        }
        // Thrown after isRefreshing_ is cleared; otherwise one failure would block all later
        // refreshes.
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
}

void GalleryViewModel::refreshOnce(bool withStatuses)
{
    std::vector<std::string> cached;
    if (withStatuses) {
        // Runs before the items are built, because it also adds the cached levels' ids to the set
        // that buildItems and the downloaded order consult.
        cached = addCachedPatterns();
        // Searched by halves; the store's listing usually comes in order already.
        if (!std::is_sorted(cached.begin(), cached.end()))
            std::sort(cached.begin(), cached.end());
    }
    std::vector<GameLevel> levels = sourceLevels(galleryOption());
    Items items = buildItems(levels, withStatuses, cached);
    publish(galleryOption(), std::move(items));
    onMain([](GalleryViewModel& model) { model.setShowProgress(true); });
}

// Picks the catalogue query for the gallery. A failure of the catalogue is thrown by get() and
// travels through refreshOnce to refresh.
std::vector<GameLevel> GalleryViewModel::sourceLevels(const GalleryOption& option)
{
    auto& catalogue = *environment_.catalogue;
    std::vector<GameLevel> levels;
    switch (option.value) {
    case GalleryOption::artist:
        return catalogue.levels(option.artistName).get();
    case GalleryOption::list:
        return catalogue.levels(option.levelIds).get();
    // These galleries take no levels from here, so an empty list is published for them.
    case GalleryOption::home:
    case GalleryOption::today:
    case GalleryOption::hiddenPatterns:
    case GalleryOption::completed:
        return {};
    case GalleryOption::allPatterns:
        // The four orders listed here are those for which the filter ignores the tag. They select
        // by the user's own history, so they start from all levels, not just the non-daily ones.
        switch (sortOption().value) {
        case SortOption::completedIncrease:
        case SortOption::completedDecrease:
        case SortOption::downloaded:
        case SortOption::favorites:
            return catalogue.levels().get();
        default:
            return catalogue.nonDailyLevels(true).get();
        }
    case GalleryOption::dailyPatterns:
        return catalogue.pastDailyLevels().get();
    case GalleryOption::aroundTheWorld:
        return catalogue.aroundTheWorldLevels().get();
    case GalleryOption::search: {
        const std::string text = searchText();
        levels = text.empty() ? catalogue.nonDailyLevels(true).get() : catalogue.searchLevels(text, language()).get();
        // Completed levels are left out of search results. False is passed because a demoted level
        // would report -1 and slip past the comparison with 1.0.
        std::erase_if(levels, [this](const GameLevel& level) { return progress(level->path, false) == 1.0; });
        return levels;
    }
    }
    return levels;
}

// Always asks the provider afresh; the overload below answers from a listing and suits long lists.
GalleryViewModel::Status GalleryViewModel::statusOf(const std::string& folder) const
{
    auto& assets = *environment_.gameLevelAssetsProvider;
    if (auto recorded = assets.statuses().status(addingPrefix(folder, "Levels/")))
        return *recorded;
    return assets.status(folder);
}

GalleryViewModel::Status GalleryViewModel::statusOf(std::string folder, const std::vector<std::string>& cached,
    std::string& scratch) const
{
    auto& statuses = environment_.gameLevelAssetsProvider->statuses();
    // The prefix is not doubled: "a/b" becomes "Levels/a/b", while "Levels/a/b" stays as it is.
    if (folder.starts_with("Levels/")) {
        scratch = folder;
    } else {
        scratch.assign("Levels/").append(folder);
    }
    if (auto recorded = statuses.status(scratch))
        return *recorded;
    if (auto recorded = statuses.status(folder))
        return *recorded;
    // What the provider makes up for a folder without a status, from one listing instead of a
    // file-system probe per level.
    bool present;
    // The listing is searched with forward slashes, so "a\b" is looked up as "a/b". binary_search
    // relies on the order refreshOnce established.
    if (folder.find('\\') == std::string::npos) {
        present = std::binary_search(cached.begin(), cached.end(), folder);
    } else {
        scratch = folder;
        std::replace(scratch.begin(), scratch.end(), '\\', '/');
        present = std::binary_search(cached.begin(), cached.end(), scratch);
    }
    // The folder is moved into the status last, after the lookups, and keeps its original
    // spelling.
    return present ? Status(std::move(folder), 0, {}, 0, Status::State::make(Status::State::available), 1.0)
                   : Status(std::move(folder), 0, {}, 0, Status::State::make(Status::State::none), 0);
}

GalleryViewModel::Items GalleryViewModel::buildItems(const std::vector<GameLevel>& levels, bool withStatuses,
    const std::vector<std::string>& cached)
{
    Items items;
    items.reserve(levels.size());
    // One buffer serves the lookups of the whole loop, sparing an allocation per level.
    std::string scratch;
    for (const auto& level : levels) {
        GalleryItem item(level);
        if (withStatuses) {
            item.isAvailable = isAvailable(item.id);
            // An id already known as available needs no lookup: its status is made on the spot
            // with progress 1.0.
            item.status = item.isAvailable
                ? Status(item.id, 0, {}, 0, Status::State::make(Status::State::available), 1.0)
                : statusOf(level.levelFolder(), cached, scratch);
        }
        // Without statuses the item still gets one, so later code finds a value here.
        if (!item.status)
            item.status = Status::none();
        items.push_back(std::move(item));
    }
    return items;
}

// A gallery shows either a flat list or sections. The unused one is emptied and the other filled,
// so nothing of the previous gallery remains beside the new one.
void GalleryViewModel::publish(const GalleryOption& option, Items items)
{
    switch (option.value) {
    case GalleryOption::allPatterns: {
        onMain([](GalleryViewModel& model) { model.setSectionedGalleryItems({}); });
        // Filtering and sorting happen on the refreshing thread; just the finished list goes to
        // the main queue.
        Items shown = filterAndSort(std::move(items));
        onMain([shown = std::move(shown)](GalleryViewModel& model) mutable { model.setGalleryItems(std::move(shown)); });
        return;
    }
    case GalleryOption::aroundTheWorld: {
        onMain([](GalleryViewModel& model) { model.setGalleryItems({}); });
        Sections sections = GalleryItem::sectionsByRegion(items);
        onMain([sections = std::move(sections)](GalleryViewModel& model) mutable {
            model.setSectionedGalleryItems(std::move(sections));
        });
        return;
    }
    case GalleryOption::artist: {
        onMain([](GalleryViewModel& model) { model.setGalleryItems({}); });
        // The artist's gallery is a single section titled with the artist's name.
        Sections sections { { option.artistName, std::move(items) } };
        onMain([sections = std::move(sections)](GalleryViewModel& model) mutable {
            model.setSectionedGalleryItems(std::move(sections));
        });
        return;
    }
    // The remaining galleries show their items in the order the catalogue gave, without the tag
    // and sort choices.
    default:
        onMain([](GalleryViewModel& model) { model.setSectionedGalleryItems({}); });
        onMain([items = std::move(items)](GalleryViewModel& model) mutable { model.setGalleryItems(std::move(items)); });
        return;
    }
}
