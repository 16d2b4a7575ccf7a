// The values a gallery screen derives: titles and captions, columns by device, locks and progress,
// the card's status icon and size, the toolbar's metrics and title, and the preview's resource path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GalleryScreenRules.h"
#include "Localizer.h"

using namespace GalleryScreen;
using Sort = GallerySortOption;
using State = GameLevelAssetsStatus::State;

namespace {

// Checks the functions behind a gallery screen without showing one, mostly by tables of inputs
// beside the expected text or number. device() and status() build the two larger inputs, an
// environment and a download status, varying just the parts a rule is tested on. Settings are
// local to their tests. The one shared state is the translation dictionary, which the region
// caption test saves first and puts back at its end.
UI::Environment device(UI::DeviceIdiom idiom, UI::Orientation orientation = UI::Orientation::portrait)
{
    UI::Environment environment;
    environment.idiom = idiom;
    environment.orientation = orientation;
    // Other devices keep the environment's default width.
    if (idiom == UI::DeviceIdiom::pad)
        environment.screenWidth = UI::isLandscape(orientation) ? 1180 : 820;
    return environment;
}

// Folder, counts and sizes are fixed, so a different icon or flag can come only from the state or
// the fraction.
GameLevelAssetsStatus status(State::Case state, double progress = 0)
{
    return GameLevelAssetsStatus("Levels/kai/Kai--Reef", 1, {}, 100, State::make(state), progress);
}

} // namespace

TEST(GalleryRules, TitleFollowsTheOptionAndOnAllPatternsTheSort)
{
    // The sort changes the title under allPatterns alone: the artist's gallery stays "Ann" under
    // favorites and the daily one ignores downloaded. Home, search and a fixed list have an empty
    // title.
    const std::vector<std::tuple<GalleryOption, Sort, std::string>> cases = {
        { GalleryOption::allPatterns, Sort::completedIncrease, "Completed Patterns" },
        { GalleryOption::allPatterns, Sort::completedDecrease, "Completed Patterns" },
        { GalleryOption::allPatterns, Sort::favorites, "Favorite Patterns" },
        { GalleryOption::allPatterns, Sort::downloaded, "Downloaded Patterns" },
        { GalleryOption::allPatterns, Sort::newest, "All Patterns" },
        { GalleryOption::artistNamed("Ann"), Sort::favorites, "Ann" },
        { GalleryOption::today, Sort::newest, "Today" },
        { GalleryOption::dailyPatterns, Sort::downloaded, "Daily Patterns" },
        { GalleryOption::hiddenPatterns, Sort::newest, "Hidden Patterns" },
        { GalleryOption::aroundTheWorld, Sort::newest, "Patterns Around the World" },
        { GalleryOption::completed, Sort::newest, "Completed Patterns" },
        { GalleryOption::home, Sort::newest, "" },
        { GalleryOption::search, Sort::newest, "" },
        { GalleryOption::listOf({ "a" }), Sort::newest, "" },
    };
    for (const auto& [option, sort, expected] : cases)
        EXPECT_EQ(title(option, sort), expected) << option.value << " " << sort.name();
}

TEST(GalleryRules, CaptionCountsItsOwnGalleryAndKeepsTheRegionTextWhereItHolds)
{
    // "Loading..." needs both numbers to be zero. After that the All gallery shows the first
    // number and the region gallery the second, so { 0, 12 } reads as 12 patterns there. Under All
    // the sort also picks the wording: incomplete, completed or plain patterns.
    const std::vector<std::tuple<GalleryOption, Sort, Counts, std::string>> cases = {
        { GalleryOption::allPatterns, Sort::newest, { 0, 0 }, "Loading..." },
        { GalleryOption::aroundTheWorld, Sort::newest, { 0, 0 }, "Loading..." },
        { GalleryOption::allPatterns, Sort::newest, { 57, 57 }, "57 incomplete patterns" },
        { GalleryOption::allPatterns, Sort::completedDecrease, { 3, 3 }, "3 completed patterns" },
        { GalleryOption::allPatterns, Sort::favorites, { 2, 2 }, "2 patterns" },
        // Sections count toward the test for loading, not toward the All gallery's number.
        { GalleryOption::allPatterns, Sort::newest, { 0, 4 }, "0 incomplete patterns" },
        { GalleryOption::aroundTheWorld, Sort::newest, { 0, 293 }, "293 patterns sorted by geographic region" },
        { GalleryOption::aroundTheWorld, Sort::newest, { 0, 12 }, "12 patterns sorted by geographic region" },
        { GalleryOption::dailyPatterns, Sort::newest, { 293, 293 }, "293 patterns" },
        { GalleryOption::artistNamed("Ann"), Sort::newest, { 4, 4 }, "4 patterns" },
    };
    for (const auto& [option, sort, counts, expected] : cases)
        EXPECT_EQ(caption(option, sort, counts), expected) << option.value << " " << counts.allItems;
}

TEST(GalleryRules, TheRegionCaptionIsTranslatedByItsFixedTextAndKeepsTheCount)
{
    // Put back on the last line. The checks in between do not end the test, so that line is
    // reached.
    const auto kept = Localizer::shared().dictionary();
    Localizer::shared().merge({ { "293 patterns sorted by geographic region", "293 motifs classés par région" } });
    // The text with 293 is the lookup key whatever the real count is. The 293 in the translation
    // is then replaced, here by 12; looking up "12 patterns..." would find no translation.
    EXPECT_EQ(caption(GalleryOption::aroundTheWorld, Sort::newest, { 0, 12 }), "12 motifs classés par région");
    EXPECT_EQ(caption(GalleryOption::aroundTheWorld, Sort::newest, { 0, 293 }), "293 motifs classés par région");
    // Merging the same key again replaces the earlier translation.
    Localizer::shared().merge({ { "293 patterns sorted by geographic region", "Motifs par région" } });
    EXPECT_EQ(caption(GalleryOption::aroundTheWorld, Sort::newest, { 0, 12 }), "Motifs par région") << "a translation without the number is shown as written";
    Localizer::shared().setDictionary(kept);
}

TEST(GalleryRules, ColumnsAndScaleByDeviceAndOrientation)
{
    using UI::DeviceIdiom;
    using UI::Orientation;
    // A tablet gains a fifth column in landscape, and both portrait and both landscape directions
    // count alike. A phone stays at 2 when turned, and a tv gets the phone's values.
    const std::vector<std::tuple<DeviceIdiom, Orientation, int, double>> cases = {
        { DeviceIdiom::phone, Orientation::portrait, 2, 1.0 },
        { DeviceIdiom::phone, Orientation::landscapeLeft, 2, 1.0 },
        { DeviceIdiom::pad, Orientation::portrait, 4, 1.25 },
        { DeviceIdiom::pad, Orientation::portraitUpsideDown, 4, 1.25 },
        { DeviceIdiom::pad, Orientation::landscapeLeft, 5, 1.25 },
        { DeviceIdiom::pad, Orientation::landscapeRight, 5, 1.25 },
        { DeviceIdiom::tv, Orientation::landscapeLeft, 2, 1.0 },
    };
    for (const auto& [idiom, orientation, columns, scale] : cases) {
        EXPECT_EQ(columnCount(device(idiom, orientation)), columns) << int(idiom) << " " << int(orientation);
        EXPECT_EQ(sizeAdjustment(device(idiom, orientation)), scale);
    }
    // A window narrower than the device holds only the 160-point cards that fit side by side.
    for (const auto& [width, columns] : std::vector<std::pair<double, int>> { { 640, 3 }, { 500, 2 }, { 300, 2 }, { 150, 1 } }) {
        // Starts as a portrait tablet, which has 4 columns at 820, so the lower counts come from
        // the width alone.
        UI::Environment narrow = device(DeviceIdiom::pad);
        narrow.screenWidth = width;
        EXPECT_EQ(columnCount(narrow), columns) << width;
    }
}

TEST(GalleryRules, LocksAndProgressUseTheLastPathComponent)
{
    Settings settings;
    // The empty name is there on purpose: "kai/" ends in an empty component, so it matches this
    // entry.
    settings.locked = { "Kai--Reef", "" };
    settings.progress = { { "Kai--Reef", 0.5 }, { "Jo--Bay", 1.0 } };
    EXPECT_TRUE(isLocked(settings, "kai/Kai--Reef"));
    EXPECT_TRUE(isLocked(settings, "Kai--Reef"));
    EXPECT_TRUE(isLocked(settings, "kai/"));
    // Names are compared with their case, so "kai--reef" is another level.
    EXPECT_FALSE(isLocked(settings, "kai/kai--reef"));
    // The same locked level gets a different icon in the daily gallery. An unlocked one gets an
    // empty name, which means no icon.
    EXPECT_EQ(lockIcon(GalleryOption::dailyPatterns, settings, "kai/Kai--Reef"), "calendar-star");
    EXPECT_EQ(lockIcon(GalleryOption::search, settings, "kai/Kai--Reef"), "calendar-lock");
    EXPECT_EQ(lockIcon(GalleryOption::allPatterns, settings, "jo/Jo--Bay"), "");
    EXPECT_EQ(progress(settings, "kai/Kai--Reef"), 0.5);
    EXPECT_EQ(progress(settings, "Jo--Bay"), 1.0);
    // A level without an entry counts as not begun.
    EXPECT_EQ(progress(settings, "nobody/None"), 0.0);
    // The wording follows the gallery, not the level: the daily gallery speaks of a weekly bonus,
    // the others tested here of a locked puzzle or region.
    EXPECT_EQ(lockedAlertTitle(GalleryOption::dailyPatterns), "Weekly Bonus");
    EXPECT_EQ(lockedAlertTitle(GalleryOption::aroundTheWorld), "Puzzle Locked");
    EXPECT_EQ(lockedAlertMessage(GalleryOption::dailyPatterns), "Complete previous 7 patterns to unlock this weekly bonus!");
    EXPECT_EQ(lockedAlertMessage(GalleryOption::artistNamed("Ann")), "Complete the previous region to unlock this pattern!");
    EXPECT_EQ(lockIcon(GalleryOption::allPatterns, Settings {}, "kai/Kai--Reef"), "");
}

TEST(GalleryRules, StatusIconByStateAndDownloadFraction)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The ring is one step behind the full tenths: 0.25 has two full tenths and gives
    // "progress-10", 0.95 has nine and gives 80, 1.0 gives 90. Below two tenths it stays at 0. NaN
    // and negatives also give 0, and anything huge stops at 90, so no name without a picture is
    // formed.
    const std::vector<std::pair<double, std::string>> rings = {
        { 0.19, "progress-0" },
        { 0.25, "progress-10" },
        { 0.95, "progress-80" },
        { 1.0, "progress-90" },
        { -0.5, "progress-0" },
        { nan, "progress-0" },
        { inf, "progress-90" },
        { -inf, "progress-0" },
        { 1e300, "progress-90" },
    };
    for (const auto& [fraction, expected] : rings) {
        EXPECT_EQ(downloadRingName(fraction), expected) << fraction;
        // While downloading, the card's icon must be the same ring, whatever the fraction.
        EXPECT_EQ(statusIconName(status(State::downloading, fraction), true), expected) << fraction;
    }
    // Being online matters for a level that is not on the device: offline there is nothing to tap
    // for. A level already available keeps its downloaded icon without a network.
    EXPECT_EQ(statusIconName(status(State::none), true), "thumbnail-download");
    EXPECT_EQ(statusIconName(status(State::none), false), "thumbnail-offline");
    EXPECT_EQ(statusIconName(status(State::waiting), true), "progress-0");
    EXPECT_EQ(statusIconName(status(State::complete), true), "thumbnail-downloaded");
    EXPECT_EQ(statusIconName(status(State::available), false), "thumbnail-downloaded");
    // After an error the download is offered again, while a canceled or missing status shows no
    // icon.
    EXPECT_EQ(statusIconName(status(State::error), true), "thumbnail-download");
    EXPECT_EQ(statusIconName(status(State::canceled), true), "");
    EXPECT_EQ(statusIconName(std::nullopt, true), "");

    // Busy and idle are not opposites. An error counts as busy, and a canceled or missing status
    // is neither, so code must not take "not busy" for idle.
    EXPECT_TRUE(isBusy(status(State::waiting)) && isBusy(status(State::downloading)) && isBusy(status(State::error)));
    EXPECT_TRUE(isIdle(status(State::none)) && isIdle(status(State::complete)) && isIdle(status(State::available)));
    EXPECT_FALSE(isBusy(status(State::canceled)) || isIdle(status(State::canceled)));
    EXPECT_FALSE(isBusy(std::nullopt) || isIdle(std::nullopt));
}

TEST(GalleryRules, CellSizeSwitchesAt375Points)
{
    // 375 itself belongs to the larger size; one point less drops the card from 160 by 240 to 100
    // by 160.
    EXPECT_EQ(cellSize(374).width, 100);
    EXPECT_EQ(cellSize(374).height, 160);
    EXPECT_EQ(cellSize(375).width, 160);
    EXPECT_EQ(cellSize(375).height, 240);
}

TEST(GalleryRules, ToolbarMetricsOnPhoneAndPad)
{
    // The tablet's values are the phone's times 1.25: 24 becomes 30, 14 becomes 17.5 and 55
    // becomes 68.75. The caption offset is cut to a whole number, as 23 * 1.25 is 28.75 and 28 is
    // expected.
    const auto pad = toolbarMetrics(device(UI::DeviceIdiom::pad));
    EXPECT_EQ(pad.titleSize, 30);
    EXPECT_EQ(pad.captionSize, 17.5);
    EXPECT_EQ(pad.barHeight, 68.75);
    EXPECT_EQ(pad.bottomPadding, -20);
    EXPECT_EQ(pad.captionOffset, 28);
    const auto phone = toolbarMetrics(device(UI::DeviceIdiom::phone));
    EXPECT_EQ(phone.titleSize, 24);
    EXPECT_EQ(phone.captionSize, 14);
    EXPECT_EQ(phone.barHeight, 55);
    EXPECT_EQ(phone.bottomPadding, -16);
    EXPECT_EQ(phone.captionOffset, 23);
}

TEST(GalleryRules, ToolbarTitleAndFilterIconFollowTheChosenTag)
{
    const GalleryOption all = GalleryOption::allPatterns;
    // The filter shows for all patterns under newest but not under favorites, and not in the daily
    // gallery.
    EXPECT_TRUE(showsFilter(all, Sort::newest));
    EXPECT_EQ(toolbarTitle(all, Sort::newest, GalleryTag::spring, "", "All Patterns"), "Spring");
    EXPECT_EQ(filterIcon(GalleryTag::spring), "tag-spring");
    EXPECT_FALSE(showsFilter(all, Sort::favorites));
    // The tag is still set, but a sort that hides the filter keeps the title it was given.
    EXPECT_EQ(toolbarTitle(all, Sort::favorites, GalleryTag::spring, "", "Favorite Patterns"), "Favorite Patterns");
    // This tag has no title of its own, so the artist's name stands in. Without the tag the name
    // is ignored, as the check with GalleryTag::none shows.
    EXPECT_EQ(toolbarTitle(all, Sort::titleIncrease, GalleryTag::artistSelected, "Ann", "All Patterns"), "Ann");
    // The artist tag has no icon of its own and falls back to the plain filter icon.
    EXPECT_EQ(filterIcon(GalleryTag::artistSelected), "filter");
    EXPECT_EQ(filterIcon(GalleryTag::none), "filter");
    EXPECT_EQ(toolbarTitle(all, Sort::newest, GalleryTag::none, "Ann", "All Patterns"), "All Patterns");
    EXPECT_FALSE(showsFilter(GalleryOption::dailyPatterns, Sort::newest));
    EXPECT_EQ(tagTitle(GalleryTag::houses), "On the Land");
    EXPECT_EQ(tagTitle(GalleryTag::artistSelected), "");
    // In the list of tags "none" is the entry that clears the filter, so its icon differs from the
    // one filterIcon() gives for it.
    EXPECT_EQ(tagIcon(GalleryTag::none), "filter-cancel");
    EXPECT_EQ(tagIcon(GalleryTag::watercolor), "tag-watercolor");
}

TEST(GalleryRules, PreviewResourceRefusesFoldersThatLeaveTheAssets)
{
    EXPECT_EQ(thumbnailResource("kai/Kai--Reef", false), "GalleryAssets/kai/Kai--Reef/thumbnail-assets/thumbnail");
    EXPECT_EQ(thumbnailResource("kai/Kai--Reef", true), "GalleryAssets/kai/Kai--Reef/thumbnail-assets/thumbnail-calendar");
    // Two dots inside a name are allowed; a folder is refused only where ".." is a whole path
    // component.
    EXPECT_EQ(thumbnailResource("kai..x/Kai", false), "GalleryAssets/kai..x/Kai/thumbnail-assets/thumbnail");
    // Covers ".." alone, at the start, in the middle and at the end, then an absolute path and an
    // empty one. The result is no path at all, not a corrected one.
    for (const char* folder : { "..", "../secrets", "kai/../../etc", "kai/..", "/etc/passwd", "" })
        EXPECT_EQ(thumbnailResource(folder, false), std::nullopt) << folder;
}
