/*
 * Turns a gallery's option, sort order, tag, settings and item counts into the texts, icon names,
 * sizes and column count its screen shows. The functions keep no state of their own and build on
 * each other: columnCount uses isPad and cellSize, toolbarMetrics uses sizeAdjustment, and
 * toolbarTitle and filterIcon fall through to tagTitle and tagIcon. Two of them check incoming
 * text before it is used further, hexColor for colour digits and thumbnailResource for folder
 * names. Where there is nothing to show, the icon and title functions give an empty string.
 */
#include "GalleryScreenRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "MenuText.h"
#include "QDColor.h"
#include "Views.h"

namespace GalleryScreen {

namespace {

constexpr const char* fixedRegionCaption = "293 patterns sorted by geographic region";
// Searched for as digits in the translated region caption, so it must stay the number written in
// fixedRegionCaption and in its translations.
constexpr std::size_t fixedRegionCount = 293;

// Gives the untranslated key that title passes to localized. An artist gallery uses the artist's
// own name, and home, search and list have no title.
std::string optionTitle(const GalleryOption& option)
{
    switch (option.value) {
    case GalleryOption::today:
        return "Today";
    case GalleryOption::allPatterns:
        return "All Patterns";
    case GalleryOption::dailyPatterns:
        return "Daily Patterns";
    case GalleryOption::hiddenPatterns:
        return "Hidden Patterns";
    case GalleryOption::aroundTheWorld:
        return "Patterns Around the World";
    case GalleryOption::completed:
        return "Completed Patterns";
    case GalleryOption::artist:
        return option.artistName;
    case GalleryOption::home:
    case GalleryOption::search:
    case GalleryOption::list:
        break;
    }
    return {};
}

// Titles in declaration order of the tag's cases.
constexpr std::array<const char*, 33> tagTitles { "Remove Filter", "", "Abstract", "Activities & Hobbies", "Animals",
    "Artistic", "Autumn", "At the Beach", "Birds", "Bugs & Insects", "Fantasy & Fairy Tales", "Fishes of the Sea",
    "Flowers & Plants", "Food & Drink", "Fun & Playful", "Geometric", "Holidays", "On the Land", "Fun for Kids",
    "Lettering", "Maps", "Nighttime", "People", "Places & Travel", "Realism", "Shapes & Objects", "In the Sky",
    "Up in Space", "Spring", "Summer", "Vintage", "Watercolor", "Winter" };

bool isCompletedSort(const GallerySortOption& sort)
{
    return sort == GallerySortOption::completedDecrease || sort == GallerySortOption::completedIncrease;
}

} // namespace

bool isPad(const UI::Environment& environment)
{
    return environment.idiom == UI::DeviceIdiom::pad;
}

// Only the All gallery looks at the sort: completed in either direction, favorites and downloaded
// bring a title of their own. These are the same sorts for which showsFilter is false, so a change
// to one belongs in the other.
std::string title(const GalleryOption& option, const GallerySortOption& sort)
{
    if (option.value == GalleryOption::allPatterns) {
        if (isCompletedSort(sort))
            return localized("Completed Patterns");
        if (sort == GallerySortOption::favorites)
            return localized("Favorite Patterns");
        if (sort == GallerySortOption::downloaded)
            return localized("Downloaded Patterns");
    }
    return localized(optionTitle(option));
}

// The order of the tests matters: with no items at all the caption is the loading text, whatever
// the option. After that the All gallery counts only the plain items, so it can show 0 while the
// sections hold some.
std::string caption(const GalleryOption& option, const GallerySortOption& sort, Counts counts)
{
    if (counts.allItems == 0)
        return localized("Loading...");
    if (option.value == GalleryOption::allPatterns)
        return std::to_string(counts.galleryItems) + " " + localized(sort.countCaption());
    // The region caption's translation is keyed by its fixed text; the count in it is the real one.
    if (option.value == GalleryOption::aroundTheWorld) {
        std::string text = localized(fixedRegionCaption);
        const std::string fixedCount = std::to_string(fixedRegionCount);
        // With 310 items, "293 patterns sorted by geographic region" starts with 310 instead. A
        // translation without the digits 293 is returned unchanged.
        if (const auto at = text.find(fixedCount); at != std::string::npos)
            text.replace(at, fixedCount.size(), std::to_string(counts.allItems));
        return text;
    }
    return std::to_string(counts.allItems) + " " + localized("patterns");
}

int columnCount(const UI::Environment& environment)
{
    const int wanted = isPad(environment) ? (UI::isLandscape(environment.orientation) ? 5 : 4) : 2;
    // A window narrower than the device (a tablet's window on a smaller desktop) takes no more
    // columns than its cards fit side by side in, between the grid's side margins.
    constexpr double sideMargins = 40, gap = UI::defaultSpacing;
    const double cell = cellSize(environment.screenWidth).width;
    // A row of n cards needs n cells and n - 1 gaps, so one gap is added to the free width before
    // dividing by cell plus gap. At 320 wide the cells are 100, giving (280 + gap) / (100 + gap),
    // which rounds down to 2 for any gap up to 80.
    const int fitting = static_cast<int>(std::floor((environment.screenWidth - sideMargins + gap) / (cell + gap)));
    // The lower bound keeps one column even when not a single card fits and fitting is 0 or less.
    return std::clamp(fitting, 1, wanted);
}

double sizeAdjustment(const UI::Environment& environment)
{
    return isPad(environment) ? 1.25 : 1.0;
}

bool isLocked(const Settings& settings, const std::string& itemId)
{
    return settings.isLocked(lastPathComponent(itemId));
}

std::string lockIcon(const GalleryOption& option, const Settings& settings, const std::string& itemId)
{
    if (!isLocked(settings, itemId))
        return {};
    return option.value == GalleryOption::dailyPatterns ? "calendar-star" : "calendar-lock";
}

double progress(const Settings& settings, const std::string& itemId)
{
    return settings.progressFor(lastPathComponent(itemId));
}

std::string lockedAlertTitle(const GalleryOption& option)
{
    return option.value == GalleryOption::dailyPatterns ? "Weekly Bonus" : "Puzzle Locked";
}

// Untranslated, like lockedAlertTitle, so the caller has to pass it through localized to show it
// in another language.
std::string lockedAlertMessage(const GalleryOption& option)
{
    return option.value == GalleryOption::dailyPatterns ? "Complete previous 7 patterns to unlock this weekly bonus!"
                                                        : "Complete the previous region to unlock this pattern!";
}

std::optional<UI::Color> hexColor(const std::string& text)
{
    // The package reads stray characters as 0; a level's colour is only what its digits say.
    const std::size_t digits = text.size() >= 8 ? 8 : 6;
    // The size test comes first, so begin() + digits never passes the end. The cast is needed
    // because isxdigit is undefined for a negative char. A leading '#' is no digit, so "#d8008e"
    // gives none while "d8008e" goes on.
    if (text.size() < 6 || !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(digits), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    const auto color = CGColor::hex(text);
    const auto rgba = color ? color->rgba() : std::nullopt;
    if (!rgba)
        return std::nullopt;
    return UI::Color::rgb(rgba->red, rgba->green, rgba->blue, rgba->alpha);
}

// Names the ring one step behind the tenth reached: 0.37 gives tenths 3, then 3 * 10 - 10 = 20, so
// "progress-20". Fractions below 0.2 give 0, and 1.0 gives 90.
std::string downloadRingName(double fraction)
{
    // NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
    // first.
    if (std::isnan(fraction))
        return "progress-0";
    // Clamp before the cut, so no huge or infinite value reaches the integer conversion.
    const double tenths = std::trunc(std::clamp(fraction, -1.0, 2.0) * 10);
    const int n = std::clamp(static_cast<int>(tenths) * 10 - 10, 0, 90);
    return "progress-" + std::to_string(n);
}

// Being online matters only while nothing has been fetched. A failed download shows the same icon
// as one that can be started, and a canceled one shows none, like a missing status.
std::string statusIconName(const std::optional<GameLevelAssetsStatus>& status, bool online)
{
    if (!status)
        return {};
    using State = GameLevelAssetsStatus::State;
    switch (status->state.value) {
    case State::none:
        return online ? "thumbnail-download" : "thumbnail-offline";
    case State::waiting:
        return "progress-0";
    case State::downloading:
        return downloadRingName(status->progress);
    case State::complete:
    case State::available:
        return "thumbnail-downloaded";
    case State::error:
        return "thumbnail-download";
    case State::canceled:
        break;
    }
    return {};
}

bool isBusy(const std::optional<GameLevelAssetsStatus>& status)
{
    using State = GameLevelAssetsStatus::State;
    return status && (status->state == State::waiting || status->state == State::downloading || status->state == State::error);
}

// Not the opposite of isBusy: a missing status and a canceled download are neither, so negating
// one does not give the other.
bool isIdle(const std::optional<GameLevelAssetsStatus>& status)
{
    using State = GameLevelAssetsStatus::State;
    return status && (status->state == State::none || status->state == State::complete || status->state == State::available);
}

// The limit itself belongs to the large size: 374 gives the small card, 375 the large one.
// columnCount divides by this width, so a change here also changes how many columns fit.
CellSize cellSize(double screenWidth)
{
    if (screenWidth < 375)
        return { 100, 160 };
    return { 160, 240 };
}

ToolbarMetrics toolbarMetrics(const UI::Environment& environment)
{
    const double scale = sizeAdjustment(environment);
    const bool pad = isPad(environment);
    // The values must follow the order of the ToolbarMetrics fields; all are doubles, so a swap
    // would compile unnoticed. On a tablet the scale turns 24 into 30, 14 into 17.5 and 55 into
    // 68.75, while the last two are set per device.
    return { 24 * scale, 14 * scale, 55 * scale, pad ? -20.0 : -16.0, pad ? 28.0 : 23.0 };
}

bool showsFilter(const GalleryOption& option, const GallerySortOption& sort)
{
    return option.value == GalleryOption::allPatterns && !isCompletedSort(sort) && sort != GallerySortOption::downloaded
        && sort != GallerySortOption::favorites;
}

std::string tagTitle(GalleryTag tag)
{
    if (tag == GalleryTag::artistSelected)
        return {};
    // The tag's number is used as an unchecked index, so each tag needs its entry in tagTitles at
    // the same position. The empty entry there keeps the later titles aligned.
    return localized(tagTitles[static_cast<std::size_t>(tag.value)]);
}

std::string tagIcon(GalleryTag tag)
{
    if (tag == GalleryTag::none)
        return "filter-cancel";
    if (tag == GalleryTag::artistSelected)
        return "filter";
    return "tag-" + tag.name();
}

// The tag names the screen only while showsFilter holds, so a tag still set when the user sorts by
// favorites does not hide "Favorite Patterns".
std::string toolbarTitle(const GalleryOption& option, const GallerySortOption& sort, GalleryTag tag,
    const std::string& artist, const std::string& screenTitle)
{
    if (tag == GalleryTag::none || !showsFilter(option, sort))
        return screenTitle;
    if (tag == GalleryTag::artistSelected)
        return localized(artist);
    return tagTitle(tag);
}

// For none, tagIcon gives the icon for cancelling a filter, which does not suit a button with no
// filter set, so that case is answered here.
std::string filterIcon(GalleryTag tag)
{
    return tag == GalleryTag::none ? "filter" : tagIcon(tag);
}

std::optional<std::string> thumbnailResource(const std::string& folder, bool calendar)
{
    // After empty and absolute names are refused, each part between slashes is compared whole:
    // "a/../b" gives none, but "a..b" passes.
    if (folder.empty() || folder.front() == '/')
        return std::nullopt;
    std::size_t start = 0;
    while (start <= folder.size()) {
        // For the last part find gives npos, which min turns into the size; start then becomes
        // size + 1 and the loop ends.
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        const std::string_view component(folder.data() + start, end - start);
        if (component == "..")
            return std::nullopt;
        start = end + 1;
    }
    return "GalleryAssets/" + folder + "/thumbnail-assets/thumbnail" + (calendar ? "-calendar" : "");
}

} // namespace GalleryScreen
