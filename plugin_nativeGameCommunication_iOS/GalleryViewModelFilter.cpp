/*
 * Applies the user's tag, artist and sort choices to a gallery's items. Both public overloads go
 * through filteredAndSorted, which copies the choices under the mutex and then works without the
 * lock. Until the last step the items are handled as pointers into the caller's list: first the
 * tag filter, then the filter that belongs to the chosen order, then the sort. A Taker finally
 * copies or moves the kept items into the result, so the list has to stay in place until then.
 */
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string_view>
#include <unordered_set>

#include "GalleryViewModel.h"
#include "UnicodeText.h"

namespace {

// The choices and settings of one call, read together.
struct Choices {
    GalleryTag tag;
    std::string artist;
    GallerySortOption sort;
    std::unordered_set<std::string> available; // read only by the downloaded order
    // The views in `completed` point at the keys of this copy's progress, so it must not be
    // replaced or changed once they are collected.
    Settings settings;
    std::set<std::string> favorites;
    // The ids whose progress is exactly 1, over the keys of settings.progress.
    std::unordered_set<std::string_view> completed;

    // A level without a progress entry counts as 0, so it sorts together with levels that were
    // opened but not advanced.
    double progress(const GalleryItem& item) const
    {
        const auto found = settings.progress.find(item.id);
        return found == settings.progress.end() ? 0 : found->second;
    }
    bool isCompleted(const GalleryItem& item) const { return completed.contains(item.id); }
    bool isFavorite(const GalleryItem& item) const
    {
        return favorites.contains(item.id);
    }
    // Compared by code point: UTF-8 bytes order as their code points do.
    std::string title(const GalleryItem& item) const
    {
        return UnicodeText::canonical(item.gameLevel.localizedTitle(settings.language));
    }
};

// These four orders pick items by what the user did with them, so a tag chosen earlier is not
// applied. With a tag set and the favorites order, taggedItems passes the whole list on.
bool ignoresTag(GallerySortOption sort)
{
    switch (sort.value) {
    case GallerySortOption::downloaded:
    case GallerySortOption::favorites:
    case GallerySortOption::completedDecrease:
    case GallerySortOption::completedIncrease:
        return true;
    default:
        return false;
    }
}

// The result points into `items` and keeps its order; it is valid just as long as that list is
// neither destroyed nor resized.
std::vector<const GalleryItem*> taggedItems(const std::vector<GalleryItem>& items, const Choices& choices)
{
    std::vector<const GalleryItem*> kept;
    kept.reserve(items.size());
    if (choices.tag == GalleryTag::none || ignoresTag(choices.sort)) {
        for (const auto& item : items)
            kept.push_back(&item);
    } else if (choices.tag == GalleryTag::artistSelected && !choices.artist.empty()) {
        // The wanted artist is brought to canonical form once, outside the loop; both sides need
        // that form to compare equal when the same name is encoded differently.
        const std::string artist = UnicodeText::canonical(choices.artist);
        for (const auto& item : items) {
            if (UnicodeText::canonical(item.gameLevel->artist) == artist)
                kept.push_back(&item);
        }
    } else {
        // Tags match by lowercased name, so a level tagged "Animals" is found under a choice named
        // "animals". One matching tag is enough.
        const std::string key = UnicodeText::lowercased(choices.tag.name());
        for (const auto& item : items) {
            const auto& tags = item.gameLevel->tags;
            if (std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) { return UnicodeText::lowercased(tag) == key; })) {
                kept.push_back(&item);
            }
        }
    }
    return kept;
}

// The kept item itself, moved out when the caller gave its list away (each is kept at most once).
struct Taker {
    // True when the list came in through the rvalue overload. That list is not const, which is
    // what makes the const_cast below legal.
    bool moving;
    GalleryItem operator()(const GalleryItem* item) const
    {
        // Leaves a moved-from item behind in the caller's list, so nothing may read it through the
        // pointer afterwards.
        if (moving)
            return std::move(*const_cast<GalleryItem*>(item));
        return *item;
    }
};

// Stable sort of the items by a key made once per item.
template <class Key, class Before>
std::vector<GalleryItem> sortedBy(const std::vector<const GalleryItem*>& items, Taker take, Key key, Before before)
{
    using Value = decltype(key(*items.front()));
    // All keys are made before the first item is taken, because a key function must not see an
    // item that has been moved out.
    std::vector<Value> keys;
    keys.reserve(items.size());
    for (const auto* item : items)
        keys.push_back(key(*item));
    // Sorting positions moves four bytes where sorting the keys would move whole texts.
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    // Stability keeps items with equal keys in their incoming order. Milestones 5, 9, 5 sorted
    // with `greater` turn positions 0, 1, 2 into 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return before(keys[a], keys[b]); });
    std::vector<GalleryItem> sorted;
    sorted.reserve(order.size());
    for (const std::uint32_t position : order)
        sorted.push_back(take(items[position]));
    return sorted;
}

// Takes the items in the order of the pointers; in spite of the name they are moved when the Taker
// says so.
std::vector<GalleryItem> copies(const std::vector<const GalleryItem*>& items, Taker take)
{
    std::vector<GalleryItem> result;
    result.reserve(items.size());
    for (const auto* item : items)
        result.push_back(take(item));
    return result;
}

} // namespace

GalleryViewModel::Items GalleryViewModel::filterAndSort(const Items& items) const
{
    return filteredAndSorted(items, false);
}

GalleryViewModel::Items GalleryViewModel::filterAndSort(Items&& items) const
{
    return filteredAndSorted(items, true);
}

GalleryViewModel::Items GalleryViewModel::filteredAndSorted(const Items& items, bool moving) const
{
    const Taker take { moving };
    Choices choices;
    {
        // One lock for all the choices, so a change made meanwhile cannot mix an old tag with a
        // new order. The lock ends before the sorting, which would otherwise hold up the setters.
        std::lock_guard lock(mutex_);
        choices.tag = tagOption_;
        choices.artist = artistOption_;
        choices.sort = sortOption_;
        // The set can be large, so it is copied just for the order that reads it.
        if (choices.sort.value == SortOption::downloaded)
            choices.available = available_;
        choices.settings = settings_;
    }
    choices.favorites.insert(choices.settings.favorites.begin(), choices.settings.favorites.end());
    for (const auto& [id, value] : choices.settings.progress) {
        // Exactly 1 means completed; a level at 0.99 still counts as unfinished. The binding
        // refers to the stored key, so the view taken from it outlives the loop.
        if (value == 1.0)
            choices.completed.insert(id);
    }
    std::vector<const GalleryItem*> kept = taggedItems(items, choices);
    if (kept.empty())
        return {};

    // Drops pointers from `kept` and leaves the items themselves alone, so it is fine on a const
    // list.
    const auto keep = [&](auto test) { std::erase_if(kept, [&](const GalleryItem* item) { return !test(*item); }); };
    const auto notCompleted = [&](const GalleryItem& item) { return !choices.isCompleted(item); };
    const auto title = [&](const GalleryItem& item) { return choices.title(item); };
    const auto progress = [&](const GalleryItem& item) { return choices.progress(item); };
    const auto milestone = [](const GalleryItem& item) { return item.gameLevel->milestone; };
    const auto less = [](const auto& a, const auto& b) { return a < b; };
    const auto greater = [](const auto& a, const auto& b) { return a > b; };

    switch (choices.sort.value) {
    case SortOption::titleDecrease:
        keep(notCompleted);
        return sortedBy(kept, take, title, greater);
    case SortOption::titleIncrease:
        keep(notCompleted);
        return sortedBy(kept, take, title, less);
    case SortOption::progressDecrease:
        keep(notCompleted);
        return sortedBy(kept, take, progress, greater);
    case SortOption::progressIncrease:
        keep(notCompleted);
        return sortedBy(kept, take, progress, less);
    case SortOption::oldest:
        keep(notCompleted);
        return sortedBy(kept, take, milestone, less);
    case SortOption::newest:
        keep(notCompleted);
        return sortedBy(kept, take, milestone, greater);
    case SortOption::random: {
        keep(notCompleted);
        // One generator per thread, seeded on first use: refreshes run on pool threads, and a
        // shared generator would need a lock.
        thread_local std::mt19937_64 generator { std::random_device {}() };
        // Shuffling the pointers is cheap; the items are taken once, in the final order. Each call
        // gives a new order, so a refresh rearranges the gallery.
        std::shuffle(kept.begin(), kept.end(), generator);
        return copies(kept, take);
    }
    case SortOption::completedDecrease:
        keep([&](const GalleryItem& item) { return choices.isCompleted(item); });
        return sortedBy(kept, take, title, greater);
    case SortOption::completedIncrease:
        keep([&](const GalleryItem& item) { return choices.isCompleted(item); });
        return sortedBy(kept, take, title, less);
    case SortOption::downloaded:
        keep([&](const GalleryItem& item) { return choices.available.contains(item.id); });
        // Pairs compare by their first part and false sorts before true: unfinished levels come
        // first, then completed ones, each group by title. (false, "B") therefore precedes (true,
        // "A").
        return sortedBy(
            kept, take, [&](const GalleryItem& item) { return std::make_pair(choices.isCompleted(item), title(item)); }, less);
    case SortOption::favorites:
        keep([&](const GalleryItem& item) { return choices.isFavorite(item) || choices.isCompleted(item); });
        return sortedBy(kept, take, title, less);
    }
    // Reached when the order matches none of the cases; the items then keep their incoming order.
    return copies(kept, take);
}
