// The daily calendar over the fixture catalogue on a phone and a tablet: header, count and month
// titles, the bonus column, taps on locked, missing, offline and downloaded days, a day opened for
// the game, the month the game asked for, the day cell model, and painted screens.
#include <algorithm>
#include <filesystem>

#include "DailyCalendarView.h"
#include "GalleryTabs.h"
#include "DayCellViewModel.h"
#include "HapticFeedback.h"
#include "MenuServicesFixture.h"

using namespace ScreenTest;
using UI::Node;
using Lines = std::vector<std::string>;

namespace {

// The fixture dates its bonus on the Saturday; the calendar looks for it under the Sunday after.
class SundayBonusCatalogue : public GameLevelProvider {
public:
    // The base class is initialised before the member, so the inner provider is still there when
    // its cloud and store are read, and only then is it moved into place. Swapping the inner
    // provider for its parts would lose the lookup that the override forwards to.
    SundayBonusCatalogue(std::shared_ptr<GameLevelProvider> inner, std::shared_ptr<Kit::Clock> clock)
        : GameLevelProvider({ inner->cloud(), inner->levelsStore(), MenuTest::LevelsFixture::bundle(), std::move(clock), Kit::TaskPool::makeInline() })
        , inner_(std::move(inner))
    {
    }

    // Waits for the inner provider's result, moves the one bonus from Saturday 7 March to Sunday 8
    // March, and returns the map as a task from an inline pool. A result without that entry passes
    // through unchanged. Key and date change together, since the calendar finds a bonus by its key
    // while the lock rule reads the date.
    Kit::Task<std::map<std::string, GameLevel>> dailyLevels(std::optional<int> year, std::optional<int> month) override
    {
        auto levels = inner_->dailyLevels(year, month).get();
        if (const auto found = levels.find("2026-03-07-bonus"); found != levels.end()) {
            // Copied before the erase, which would end the life of the entry it refers to.
            GameLevel moved = found->second;
            moved.edit().dailyPuzzle = "2026-03-08";
            levels.erase(found);
            levels.emplace("2026-03-08-bonus", moved);
        }
        return Kit::TaskPool::makeInline()->spawn([levels] { return levels; });
    }

private:
    std::shared_ptr<GameLevelProvider> inner_;
};

// Shows the calendar over the shared menu services and finds cells and alerts in the resulting
// node tree. Tests that use the default inline pool only need to settle after a tap; a test that
// passes the real pool has to pump until the results arrive.
class DailyCalendarTest : public ::testing::Test, protected MenuServicesFixture {
protected:
    // Starts from the fixture's services and replaces only the catalogue, so downloads, network
    // state and the game bridge stay the ones the tests inspect.
    MenuServices calendarServices(std::shared_ptr<Kit::TaskPool> tasks = Kit::TaskPool::makeInline())
    {
        auto made = services(std::move(tasks));
        made.catalogue = std::make_shared<SundayBonusCatalogue>(provider, clock);
        return made;
    }

    UI::Testing::TestHost& showCalendar(Settings settings, Device device = Device::phone,
        std::shared_ptr<Kit::TaskPool> tasks = Kit::TaskPool::makeInline())
    {
        // Most tests pass bare settings but search for English text, so an empty language becomes
        // "en"; a language set by the test is kept.
        if (settings.language.empty())
            settings.language = "en";
        const auto made = calendarServices(std::move(tasks));
        // The closure holds its own copies of the settings and services and does not depend on
        // this function's locals. The load flag is bound to the fixture instead, so its value
        // carries over when a test shows the calendar a second time.
        return show([made, settings, this] { return DailyCalendarView { settings, showLoad.binding(), [made] { return made; } }; }, device);
    }

    // The first shown node inside the day cell of a level.
    const Node* inCell(const std::string& path, const std::function<bool(const Node&)>& match)
    {
        // The trailing slash limits the match to nodes below the cell and keeps a longer id from
        // matching: the bonus placeholder "__placeholder__2026-03-14" is a prefix of the day
        // placeholder "__placeholder__2026-03-1414". Returns null when nothing matches, which some
        // tests expect.
        return host->first([&](const Node& n) { return n.path().find("#" + path + "/") != std::string::npos && match(n); });
    }

    // Looks for the button with the level's path as its id. A failed search throws with a dump of
    // the tree, so the failure shows what was on the screen and callers need no null check.
    const Node& tile(const std::string& path)
    {
        const Node* found = host->first([&](const Node& n) { return n.kind == UI::Kind::button && n.mods.id == std::optional<std::string>(path); });
        if (!found)
            throw std::runtime_error("no tile " + path + "\n" + host->dump());
        return *found;
    }

    // Joins title and message into one string per alert, so a single comparison also proves that
    // no second alert is open.
    std::vector<std::string> alertTitles()
    {
        Lines titles;
        for (const auto& alert : host->alerts())
            titles.push_back(alert.title + ": " + alert.message);
        return titles;
    }
};

} // namespace

TEST_F(DailyCalendarTest, HeaderCountWeekdaysAndTheNewestMonthFirst)
{
    auto& test = showCalendar({});
    EXPECT_NO_THROW(test.findText("Daily Patterns"));
    EXPECT_NO_THROW(test.findText("8 puzzles sorted by date")) << "bonus entries count as well";
    for (const char* day : { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Bonus" })
        EXPECT_NO_THROW(test.findText(day)) << day;
    EXPECT_NO_THROW(test.findText("March 2026"));
    const Node& march = test.findId("2026-3");
    const Node* february = test.first([](const Node& n) { return n.mods.id == std::optional<std::string>("2026-2"); });
    ASSERT_NE(february, nullptr);
    // Vertical positions grow downwards, so the smaller value is the month higher on the screen.
    EXPECT_LT(march.frame.y, february->frame.y) << "newest first";
    // The first week of March 2026: Sunday the 1st to Saturday the 7th, then its bonus.
    EXPECT_NE(inCell("Kai--Lighthouse", [](const Node& n) { return n.image.name == "star.fill"; }), nullptr);
    // The order along the row proves the placement by weekday: the level of Sunday the 1st is
    // leftmost and the bonus sits to the right of the days.
    EXPECT_LT(tile("PainterJo--Lanterns").frame.x, tile("Kai--Dunes").frame.x);
    EXPECT_LT(tile("Kai--Dunes").frame.x, tile("Kai--Lighthouse").frame.x);
    EXPECT_NE(inCell("PainterJo--Lanterns", [](const Node& n) { return n.text == "1"; }), nullptr);
}

TEST_F(DailyCalendarTest, TapsExplainLockedMissingAndOfflineDays)
{
    Settings settings;
    // Lighthouse is the bonus of the first week, and a locked bonus explains itself with an alert
    // where a locked ordinary day would stay silent.
    settings.locked = { "Kai--Lighthouse" };
    auto& test = showCalendar(settings);
    EXPECT_NE(inCell("Kai--Lighthouse", [](const Node& n) { return n.image.name == "calendar-lock"; }), nullptr);
    test.tap(tile("Kai--Lighthouse"));
    settle();
    EXPECT_EQ(alertTitles(), Lines { "Weekly Bonus: Complete previous 7 patterns to unlock this weekly bonus!" });
    test.dismissAlert("Continue");
    settle();

    // The second week, 8 to 14 March, has no bonus. Its placeholder carries the date of the
    // Saturday, without a day number after it.
    test.tap(tile("__placeholder__2026-03-14"));
    settle();
    EXPECT_EQ(alertTitles(), Lines { "Weekly Bonus: Weekly bonus puzzles were added in late 2024. There is currently no bonus puzzle for this week." });
    test.dismissAlert("Continue");
    settle();

    // The counter is read first and compared afterwards, so taps made earlier do not affect the
    // result.
    const int impacts = HapticFeedback::heavyImpacts();
    // The path is the date 2026-03-20 followed by the day number 20. The settings do not lock this
    // day; its date alone does.
    test.tap(tile("__placeholder__2026-03-2020"));
    settle();
    EXPECT_TRUE(test.alerts().empty()) << "a day after today is locked and a tap does nothing";
    EXPECT_EQ(HapticFeedback::heavyImpacts(), impacts);
    EXPECT_TRUE(bridge->postedSelections().empty());
}

TEST_F(DailyCalendarTest, OfflineADayNotOnTheDeviceShowsTheOfflineAlert)
{
    // Reported before the calendar is shown, so the cell already draws its offline picture when it
    // first appears.
    network->reportPath(false);
    auto& test = showCalendar({});
    EXPECT_NE(inCell("PainterJo--Lanterns", [](const Node& n) { return n.image.name == "thumbnail-offline"; }), nullptr);
    test.tap(tile("PainterJo--Lanterns"));
    settle();
    EXPECT_EQ(alertTitles(), Lines { "Offline: This device is currently offline. Please choose a puzzle that has already downloaded." });
    EXPECT_TRUE(bridge->postedSelections().empty());
}

TEST_F(DailyCalendarTest, ADayOnTheDeviceIsSentToTheGameAndTheMenuCloses)
{
    // Being offline rules out a download, so the selection can only come from the pattern file
    // added on the next line.
    network->reportPath(false);
    cloud->addAsset(Data(16, 7), "Levels/kai/Kai--Reef/tile-assets/pattern.png");
    auto& test = showCalendar({});
    const int impacts = HapticFeedback::heavyImpacts();
    test.tap(tile("Kai--Reef"));
    settle();
    EXPECT_EQ(bridge->postedSelections(), Lines { "Kai--Reef" }) << "offline, a pattern on the device still opens";
    EXPECT_EQ(dismissals, 1);
    // Opening a day gives exactly one heavy impact, unlike the tap on a locked day, which gives
    // none.
    EXPECT_EQ(HapticFeedback::heavyImpacts(), impacts + 1);
}

TEST_F(DailyCalendarTest, ATapDownloadsADayAndTheNextTapOpensIt)
{
    // Uses the real pool, so levels and downloads arrive from other threads. Each wait drains the
    // host inside its condition, because otherwise finished work would not reach the tree being
    // searched.
    auto& test = showCalendar({}, Device::phone, pool);
    ASSERT_TRUE(pumpUntil([&] {
        host->drain();
        return host->first([](const Node& n) { return n.mods.id == std::optional<std::string>("AnaNunez--Cafe"); }) != nullptr;
    })) << "the dated levels arrive from the pool";
    const int impacts = HapticFeedback::heavyImpacts();
    test.tap(tile("AnaNunez--Cafe"));
    ASSERT_TRUE(pumpUntil([&] {
        host->drain();
        // Waits for both signs of the end: the file can be on the device while the cell still
        // shows its ring, and the next tap should meet a cell that has finished.
        return assets->isPatternAvailable("AnaNunez--Cafe") && !inCell("AnaNunez--Cafe", [](const Node& n) { return n.mods.id == std::optional<std::string>("ring"); });
    }));
    settle();
    EXPECT_TRUE(bridge->postedSelections().empty()) << "the end of a download opens nothing";
    // The tap that starts the download gives the impact; its completion adds no second one.
    EXPECT_EQ(HapticFeedback::heavyImpacts(), impacts + 1);
    // The tile is looked up again, since the tree may have been rebuilt while the download ran.
    test.tap(tile("AnaNunez--Cafe"));
    ASSERT_TRUE(pumpUntil([&] {
        host->drain();
        return !bridge->postedSelections().empty();
    }));
    EXPECT_EQ(bridge->postedSelections(), Lines { "AnaNunez--Cafe" });
}

TEST_F(DailyCalendarTest, CompletedStartedAndOpenDaysShowTheirStatus)
{
    Settings settings;
    // Three cases in one month: a fraction of 1.0 shows the check mark, 0.4 shows a bar with that
    // same value, and a level without an entry shows neither.
    settings.progress = { { "Kai--Reef", 1.0 }, { "AnaNunez--Tiles", 0.4 } };
    showCalendar(settings);
    EXPECT_NE(inCell("Kai--Reef", [](const Node& n) { return n.image.name == "checkmark.circle.fill"; }), nullptr);
    const Node* bar = inCell("AnaNunez--Tiles", [](const Node& n) { return n.kind == UI::Kind::progress; });
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->progress, 0.4);
    EXPECT_EQ(inCell("PainterJo--Mill", [](const Node& n) { return n.kind == UI::Kind::progress || n.image.name == "checkmark.circle.fill"; }), nullptr);
}

TEST_F(DailyCalendarTest, ScrollsOnceToTheMonthTheGameAskedFor)
{
    // Reads the host at each call instead of keeping a reference to its log, because the host is
    // replaced further down.
    const auto scrolledTo = [this](const std::string& id) {
        const auto& log = host->scrollLog();
        return std::any_of(log.begin(), log.end(), [&](const UI::ScrollLogEntry& entry) { return entry.id == id; });
    };
    Settings settings;
    // Six digits, read as December 2025; the month's id is "2025-12".
    settings.load = "202512";
    showCalendar(settings);
    EXPECT_TRUE(scrolledTo("2025-12"));
    EXPECT_TRUE(showLoad.value);

    // Only the host goes. The load flag belongs to the fixture and stays true, so showing the same
    // settings again must not scroll, and it resets the flag to false.
    host.reset();
    showCalendar(settings);
    EXPECT_FALSE(scrolledTo("2025-12")) << "the flag was set already";
    EXPECT_FALSE(showLoad.value);

    // Too long, too short and not numeric. The flag is false at the start of each round, so the
    // absence of a scroll is due to the text alone, and a rejected text leaves the flag as it was.
    for (const char* load : { "2025123", "20251", "2025ab" }) {
        host.reset();
        settings.load = load;
        showCalendar(settings);
        EXPECT_TRUE(host->scrollLog().empty()) << load;
        EXPECT_FALSE(showLoad.value);
    }
}

TEST_F(DailyCalendarTest, DayCellModelStepsDownloadsOnceAndWaitsWithoutAPreview)
{
    auto model = std::make_shared<DayCellViewModel>(assets, std::make_shared<GalleryThumbnailProvider>(nullptr, bundle()), mainQueue);
    // A new model waits for a picture at full opacity, before any level is given to it.
    EXPECT_EQ(model->p.get(), "");
    EXPECT_TRUE(model->isWaiting.get());
    EXPECT_DOUBLE_EQ(model->imageOpacity.get(), 1.0);
    // Five whole tenths less one gives 40, as in the rules table; no fraction clears the text
    // again.
    model->setProgress(0.55);
    EXPECT_EQ(model->p.get(), "40");
    model->setProgress(std::nullopt);
    EXPECT_EQ(model->p.get(), "");

    // A path that belongs to no level: loading its thumbnail must end without a picture and leave
    // the model waiting.
    GameLevel unknown;
    unknown.edit().path = "Nobody--Here";
    EXPECT_FALSE(model->isAvailable(unknown));
    model->loadThumbnail(unknown);
    drainAll();
    EXPECT_TRUE(model->isWaiting.get());
    EXPECT_EQ(model->image.get(), nullptr);

    const auto cafe = assets->level("ana-nunez/AnaNunez--Cafe");
    ASSERT_TRUE(cafe);
    // The delay holds the first download open long enough for the second call to overlap with it.
    database->setDelay(std::chrono::seconds(3));
    auto first = pool->spawn([&] { model->download(*cafe); });
    // The fetch must have begun before the second call is made; otherwise the two could start in
    // either order and the test would not show which one was turned away.
    ASSERT_TRUE(pumpUntil([&] { return model->isDownloading() && database->calls().fetchRecords > 0; }));
    auto second = pool->spawn([&] { model->download(*cafe); });
    // The second task becomes ready while the first is still held by the delay, so it neither
    // waits for that download nor starts its own.
    ASSERT_TRUE(pumpUntil([&] { return second.isReady(); })) << "a second download returns at once";
    EXPECT_EQ(model->p.get(), "0");
    // Ends the delay early, so the test does not have to sit through the three seconds.
    database->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return first.isReady(); }));
    // Taking the result rethrows anything the download task threw, which waiting for readiness
    // alone would not reveal.
    EXPECT_NO_THROW(first.get());
    drainAll();
    EXPECT_EQ(model->p.get(), "") << "a finished download clears the ring";
    EXPECT_FALSE(model->isDownloading());
    EXPECT_TRUE(model->isAvailable(*cafe));
}

TEST_F(DailyCalendarTest, PaintsPhoneAndTabletCalendars)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "calendar-screens";
    std::filesystem::create_directories(folder);
    Settings settings;
    settings.locked = { "Kai--Lighthouse" };
    settings.progress = { { "Kai--Reef", 1.0 }, { "AnaNunez--Tiles", 0.4 } };
    for (const auto device : { Device::phone, Device::tablet }) {
        host.reset();
        auto& test = showCalendar(settings, device);
        const auto path = folder / (device == Device::phone ? "calendar-phone.png" : "calendar-tablet.png");
        ASSERT_TRUE(test.writePNG(path.string()));
        const Node& reef = tile("Kai--Reef");
        // Samples the centre of a completed day's tile. Anything but opaque white counts as
        // painted, which avoids tying the test to exact colours.
        const auto inside = test.pixel({ reef.frame.x + reef.frame.width / 2, reef.frame.y + reef.frame.height / 2 });
        EXPECT_NE(inside, (std::array<int, 4> { 255, 255, 255, 255 })) << "the tile is painted";
    }
}

TEST_F(DailyCalendarTest, TheDailyTabShowsTheCalendar)
{
    GalleryPages pages;
    pages.makeViewModel = [this] { return makeModel(); };
    pages.makeThumbnails = [](const GalleryViewModel&) { return std::make_shared<GalleryThumbnailProvider>(nullptr, bundle()); };
    pages.documents = documents;
    // The services are built once and captured by value, so each call of the page's closure hands
    // out the same set, and the post function below comes from it too.
    const auto made = calendarServices();
    pages.services = [made] { return made; };
    pages.post = made.post;
    // The tab is chosen by the settings text rather than by a tap, which is why nothing is
    // expected in storage at the end.
    const GalleryTabView root(R"({"tab": "Daily", "language": "en"})", pages);
    auto& test = show([root] { return root; });
    EXPECT_NO_THROW(test.findText("8 puzzles sorted by date"));
    EXPECT_NO_THROW(test.findText("March 2026"));
    EXPECT_FALSE(documents->fileExists("GalleryTab")) << "nothing is stored until the player picks a tab";
}

TEST_F(DailyCalendarTest, OpensOnTheCurrentMonthUnderItsHeaderOnBothDevices)
{
    for (const auto device : { Device::phone, Device::tablet }) {
        host.reset();
        auto& test = showCalendar({}, device);
        const Node* months = test.first([](const Node& n) { return n.kind == UI::Kind::scrollView; });
        ASSERT_NE(months, nullptr);
        EXPECT_EQ(months->scrollOffset, 0) << "nothing scrolls without a month to load";
        // The bottom edge of the divider marks where the fixed header ends and the scrolling
        // months begin.
        const double divider = test.findId("divider").frame.maxY();
        EXPECT_GE(test.findText("March 2026").frame.y, divider) << "the first month starts under the weekday row";
        EXPECT_GE(tile("PainterJo--Lanterns").frame.y, divider) << "its first day too";

        // A width change goes back to a month that was on the screen, not to one built ahead of it.
        const UI::Rect viewport = months->frame;
        std::vector<std::string> onScreen;
        // Month ids such as "2026-3" start with "202" and have their hyphen at index 4. That
        // separates them from level paths and from ids such as "divider".
        for (const Node* month : test.all([](const Node& n) { return n.mods.id && n.mods.id->rfind("202", 0) == 0 && n.mods.id->find('-') == 4; }))
            if (month->frame.intersects(viewport))
                onScreen.push_back(*month->mods.id);
        // Twenty points narrower at the same height, so only the width can cause the scroll that
        // follows.
        test.host().setSize(static_cast<int>(viewport.width) - 20, static_cast<int>(test.host().size().height), 1);
        settle();
        ASSERT_FALSE(test.scrollLog().empty());
        const auto& entry = test.scrollLog().back();
        // Which visible month is chosen is left open; the check only rules out one that was built
        // but lay outside the viewport.
        EXPECT_NE(std::find(onScreen.begin(), onScreen.end(), entry.id), onScreen.end()) << entry.id;
    }
}

TEST_F(DailyCalendarTest, AWidthChangeBringsBackTheLastMonthSeen)
{
    auto& test = showCalendar({});
    // The length of the log before the resize, so that only an entry added by it can satisfy the
    // check.
    const auto before = test.scrollLog().size();
    test.host().setSize(600, 844, 1);
    settle();
    ASSERT_GT(test.scrollLog().size(), before);
    const auto& entry = test.scrollLog().back();
    // The lazy list builds a few months beyond the screen; the last of them to appear is the one.
    EXPECT_NE(entry.id, "bottom");
    EXPECT_TRUE(entry.found) << entry.id;
    EXPECT_EQ(entry.anchor, UI::UnitPoint::center());
}

// Scrolled by the wheel, a window made wider keeps the month that was in the middle of the screen
// in view, however far the list was scrolled.
TEST_F(DailyCalendarTest, AWiderWindowKeepsTheMonthInView)
{
    // Three distances, so that the rule is tested near the top and well into the older months.
    // Each starts from a new host at the top of the list.
    for (const int notches : { 8, 20, 40 }) {
        host.reset();
        auto& test = showCalendar({});
        // Finds the month whose frame contains a height, both edges included. The result is empty
        // when the height falls between months, which the test rules out before using it.
        const auto monthAt = [&](double y) -> std::string {
            for (const Node* month : test.all([](const Node& n) { return n.mods.id && n.mods.id->rfind("202", 0) == 0 && n.mods.id->find('-') == 4; }))
                if (month->frame.y <= y && month->frame.maxY() >= y)
                    return *month->mods.id;
            return {};
        };
        for (int i = 0; i < notches; ++i) {
            test.host().wheel(0, -1, 200, 500);
            // Settling after each notch lets the lazy list build the months that come into reach
            // before the next notch moves on.
            settle();
        }
        const UI::Rect viewport = test.first([](const Node& n) { return n.kind == UI::Kind::scrollView; })->frame;
        // Remembered as an id, because the node itself may be replaced when the width changes.
        const std::string seen = monthAt(viewport.midY());
        ASSERT_FALSE(seen.empty()) << notches;
        // Wider first, then back to 390. The month remembered before the first change must survive
        // both, so a drift that adds up over several changes would show.
        for (const int width : { 450, 390 }) {
            test.host().setSize(width, 844, 1);
            settle();
            const Node* month = test.first([&](const Node& n) { return n.mods.id == std::optional<std::string>(seen); });
            ASSERT_NE(month, nullptr) << notches << " " << seen;
            const UI::Rect shown = test.first([](const Node& n) { return n.kind == UI::Kind::scrollView; })->frame;
            // Row heights depend on the width, so the exact offset changes; it is enough that part
            // of the month is still inside the viewport.
            EXPECT_TRUE(month->frame.intersects(shown)) << notches << " notches, " << seen << " at " << width << ", " << monthAt(shown.midY()) << " shown";
        }
    }
}

// Months scrolled up pass under the header: it is drawn over them, opaque, the same picture as
// before the scroll.
TEST_F(DailyCalendarTest, ScrolledMonthsPassUnderAnOpaqueHeader)
{
    for (const auto device : { Device::phone, Device::tablet }) {
        host.reset();
        auto& test = showCalendar({}, device);
        const UI::Rect header = test.findId("header").frame;
        // The full width of the window from its top edge to the bottom of the divider, so the
        // weekday row is compared together with the title.
        const UI::PixelRect band { 0, 0, static_cast<int>(test.host().size().width), static_cast<int>(test.findId("divider").frame.maxY()) };
        test.host().paint();
        const auto before = test.host().copyRGBA(band);
        // The distance from the first day up to the top of the header. Dragging by that much
        // brings the day behind the header instead of merely close to it.
        const double lift = tile("PainterJo--Lanterns").frame.y - header.y;
        test.drag({ 200, 600 }, 0, -lift);
        settle();
        // Without this check a drag that moved nothing would leave the two pictures equal and the
        // test would pass for the wrong reason.
        ASSERT_LT(tile("PainterJo--Lanterns").frame.y, test.findId("count").frame.maxY()) << "a day went under the header";
        test.host().paint();
        // Compared as a plain condition, so a failure prints the device name and not every pixel
        // value.
        EXPECT_TRUE(test.host().copyRGBA(band) == before) << (device == Device::phone ? "phone" : "tablet");
        ASSERT_TRUE(test.writePNG((std::filesystem::path(::testing::TempDir()) / (std::string("calendar-scrolled-") + (device == Device::phone ? "phone" : "tablet") + ".png")).string()));
    }
}
