// Gallery screens over the fixture catalogue on a phone and a tablet: titles and captions, columns,
// sections, the card states, the lock and offline alerts, a tap reaching the game, the sort menu's
// disabled rows, the tabs telling the game "home" once, and painted screens.
#include <filesystem>
#include <set>

#include "GalleryScreenFixture.h"
#include "GalleryMenus.h"
#include "MenuText.h"
#include "SectionedGalleryView.h"

using namespace ScreenTest;
using UI::Node;
using Lines = std::vector<std::string>;

namespace {

// Mounts gallery screens from the shared fixture and checks both what the node tree shows and what
// reaches the game. A typical test passes a view builder to show(), taps or types on the returned
// host, calls settle() so pending work lands, then reads the tree again along with the fixture's
// bridge, network, documents and dismissal count. Tests that loop over several screens clear the
// shared model before each one. Presence is checked with find calls that throw, absence with
// first(), which gives null.
class GalleryScreenTest : public ::testing::Test, protected GalleryScreenFixture {
protected:
    // The distinct left edges of the shown cards of these ids.
    std::size_t columnsOf(const std::vector<std::string>& ids)
    {
        // A set of exact doubles counts cards that share a left edge once, so eight cards at x 16
        // and 200 count as 2. An id with no node is skipped rather than failing, so the count is
        // right only when at least one full row is in the tree.
        std::set<double> lefts;
        for (const auto& id : ids) {
            if (const Node* node = host->first([&](const Node& n) { return n.mods.id && *n.mods.id == id; }))
                lefts.insert(node->frame.x);
        }
        return lefts.size();
    }
};

// Eight ids are enough to fill the widest row the column test expects: at 5 columns they make rows
// of 5 and 3, so every column has a card.
const std::vector<std::string> dailyIds = { "Kai--Lighthouse", "Kai--Dunes", "Kai--Reef", "AnaNunez--Tiles", "PainterJo--Mill",
    "AnaNunez--Garden", "AnaNunez--Cafe", "PainterJo--Lanterns" };

} // namespace

TEST_F(GalleryScreenTest, HeaderTitleAndCaptionPerGallery)
{
    const std::vector<std::tuple<GalleryOption, std::string, std::string>> cases = {
        { GalleryOption::allPatterns, "All Patterns", "1 incomplete patterns" },
        { GalleryOption::dailyPatterns, "Daily Patterns", "8 patterns" },
        { GalleryOption::aroundTheWorld, "Patterns Around the World", "2 patterns sorted by geographic region" },
        { GalleryOption::artistNamed("Kai"), "Kai", "4 patterns" },
    };
    // The model pointer is cleared on each pass so that no screen starts with the model left by
    // the case before it.
    for (const auto& [option, title, caption] : cases) {
        model.reset();
        // The init capture turns the structured binding into a real variable, since C++17 does not
        // let a lambda capture a binding by name. It also gives the builder its own copy of the
        // option.
        auto& test = show([&, option = option] { return galleryOf(option); });
        EXPECT_NO_THROW(test.findText(title)) << title;
        EXPECT_NO_THROW(test.findText(caption)) << test.dump();
        // The world caption must count the patterns actually listed, 2 in the fixture, so a fixed
        // total may not turn up on any of the four galleries.
        EXPECT_EQ(test.first([](const Node& n) { return n.text == "293 patterns sorted by geographic region"; }), nullptr);
    }
}

TEST_F(GalleryScreenTest, SearchAndListGalleriesHaveNoToolbar)
{
    auto& test = show([&] { return galleryOf(GalleryOption::search); });
    // Comparing optionals lets nodes without an id take part: an empty optional is unequal to one
    // holding "toolbar", so nothing is dereferenced.
    EXPECT_EQ(test.first([](const Node& n) { return n.mods.id == std::optional<std::string>("toolbar"); }), nullptr);
    EXPECT_NO_THROW(test.find(UI::Kind::searchField));
    test.type(test.find(UI::Kind::searchField), "Harb");
    settle();
    // The typed text has to arrive in two places, the bound search value and the model's own
    // search text, and both are read after settling.
    EXPECT_EQ(search.value, "Harb");
    EXPECT_EQ(model->searchText(), "Harb");
}

TEST_F(GalleryScreenTest, ColumnsFollowDeviceAndOrientation)
{
    // The tablet appears twice because its column count depends on orientation as well, 4 upright
    // and 5 on its side.
    const std::vector<std::tuple<Device, UI::Orientation, std::size_t>> cases = {
        { Device::phone, UI::Orientation::portrait, 2 },
        { Device::tablet, UI::Orientation::portrait, 4 },
        { Device::tablet, UI::Orientation::landscapeLeft, 5 },
    };
    for (const auto& [device, orientation, columns] : cases) {
        model.reset();
        show([&] { return galleryOf(GalleryOption::dailyPatterns); }, device, orientation);
        EXPECT_EQ(columnsOf(dailyIds), columns) << int(device) << " " << int(orientation);
    }
}

TEST_F(GalleryScreenTest, SectionsShowTheirHeadersAndCards)
{
    auto& test = show([&] { return galleryOf(GalleryOption::aroundTheWorld); });
    // Two different region headers, each with its own numbered background, show that the sections
    // are built one by one; the card text below shows that they also hold their patterns.
    EXPECT_NO_THROW(test.findText("Scandinavia"));
    EXPECT_NO_THROW(test.findText("Northern Africa"));
    EXPECT_NO_THROW(test.findImage("aow-background-1"));
    EXPECT_NO_THROW(test.findImage("aow-background-2"));
    EXPECT_NO_THROW(test.findText("Fjord"));
    // The section index counts from zero and the image numbers from one, so index 29 gives image
    // 30. Index 30 wraps round to image 1, and the dark scheme adds its word before the number.
    EXPECT_EQ(SectionedGalleryView::headerImageName(29, UI::ColorScheme::dark), "aow-background-dark-30");
    EXPECT_EQ(SectionedGalleryView::headerImageName(30, UI::ColorScheme::light), "aow-background-1");
}

TEST_F(GalleryScreenTest, LockedCardShowsItsAlertAndPostsNothing)
{
    Settings settings;
    // The lock comes from the settings handed to the screen, not from the catalogue, so the same
    // card can be tapped unlocked in other tests.
    settings.locked = { "Kai--Reef" };
    auto& test = show([&] { return galleryOf(GalleryOption::dailyPatterns, settings); });
    test.tap(test.findId("Kai--Reef"));
    settle();
    // This is a copy taken while the alert is up, so the checks on it do not depend on the later
    // dismissal. The size is asserted first because the lines after it index element 0.
    const auto alerts = test.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Weekly Bonus");
    EXPECT_EQ(alerts[0].message, "Complete previous 7 patterns to unlock this weekly bonus!");
    EXPECT_EQ(alerts[0].buttons, Lines { "Continue" });
    test.dismissAlert("Continue");
    settle();
    EXPECT_TRUE(test.alerts().empty());
    // Checked after the alert is dismissed, so it covers the Continue button as well as the tap:
    // neither may send the locked pattern to the game.
    EXPECT_TRUE(bridge->postedSelections().empty());
}

TEST_F(GalleryScreenTest, OfflineTapOnAMissingPatternShowsTheOfflineAlert)
{
    // The list pairs a pattern that is on the device with one that is not, and the missing one is
    // tapped.
    auto& test = show([&] { return galleryOf(GalleryOption::listOf({ "PainterJo--Harbour", "Kai--Reef" })); });
    // The network drops after the screen is mounted, so the card has to react to the change; its
    // offline image must appear before any tap.
    network->reportPath(false);
    settle();
    EXPECT_NO_THROW(test.findImage("thumbnail-offline"));
    test.tap(test.findId("Kai--Reef"));
    settle();
    ASSERT_EQ(test.alerts().size(), 1u);
    EXPECT_EQ(test.alerts()[0].title, "Offline");
    EXPECT_TRUE(bridge->postedSelections().empty());
}

TEST_F(GalleryScreenTest, TapOnAPatternOnTheDevicePlaysItAndClosesTheMenu)
{
    auto& test = show([&] { return galleryOf(GalleryOption::listOf({ "PainterJo--Harbour", "Kai--Reef" })); });
    test.tap(test.findId("PainterJo--Harbour"));
    settle();
    // The selection is posted as the artist's folder form, a slash and the pattern id, and the
    // whole-list comparison also rules out a second post.
    EXPECT_EQ(bridge->postedSelections(), Lines { "painter-jo/PainterJo--Harbour" });
    EXPECT_TRUE(model->dismiss.get());
    // The model's dismiss flag and the screen's dismissal count are separate: the flag shows that
    // the model asked to close, the count that the screen acted on it exactly once.
    EXPECT_EQ(dismissals, 1);
}

TEST_F(GalleryScreenTest, SortMenuDisablesTheCurrentOrderAndCompletedSortsWithoutCompletions)
{
    // The current order is handed over as its displayed title, so the menu finds the selected row
    // by comparing titles.
    SortMenuOptionsView menu { false, GallerySortOption(GallerySortOption::random).title(), [](GallerySortOption) {} };
    std::vector<std::string> disabled;
    for (const auto& option : SortMenuOptionsView::sortOptions()) {
        if (menu.isDisabled(option))
            disabled.push_back(option.name());
    }
    // Two rules meet here: random is disabled for being the current choice, and the two completed
    // sorts because completedEnabled is false. The names are listed in the order sortOptions()
    // gives them.
    EXPECT_EQ(disabled, (Lines { "random", "completedIncrease", "completedDecrease" }));
    menu.completedEnabled = true;
    // A title that matches no option leaves no row selected; with completed sorts enabled too,
    // both reasons to disable a row are gone.
    menu.selectedItem = "no such title";
    for (const auto& option : SortMenuOptionsView::sortOptions())
        EXPECT_FALSE(menu.isDisabled(option)) << option.name();

    auto& test = show([&] { return galleryOf(GalleryOption::allPatterns); });
    // The toolbar's first menu in tree order is the filter menu and the second is the sort menu,
    // an order the next test relies on as well.
    const Node& sortMenu = *test.first([](const Node& n) { return n.kind == UI::Kind::menu; });
    EXPECT_EQ(test.menuItems(sortMenu).size(), 2u) << "the filter menu: Artist and Tags";
}

TEST_F(GalleryScreenTest, ChoosingASortScrollsToTheTopAfterAFewTenths)
{
    auto& test = show([&] { return galleryOf(GalleryOption::allPatterns); });
    std::vector<const Node*> menus = test.all([](const Node& n) { return n.kind == UI::Kind::menu; });
    ASSERT_EQ(menus.size(), 2u);
    test.chooseMenuItem(*menus[1], { GallerySortOption(GallerySortOption::oldest).title() });
    EXPECT_EQ(model->sortOption(), GallerySortOption::oldest);
    // The count is taken after the choice but before the clock moves, so any growth comes from the
    // delayed scroll and not from scrolling done while the screen was set up.
    const auto before = test.scrollLog().size();
    // The fixture's clock is moved by hand, which runs out the delay without the test having to
    // wait for it.
    clock->advance(std::chrono::milliseconds(350));
    settle();
    EXPECT_GT(test.scrollLog().size(), before);
}

TEST_F(GalleryScreenTest, HomeTellsTheGameOnceAndOtherTabsAreStored)
{
    Lines posted;
    GalleryPages pages;
    pages.makeViewModel = [this] { return makeModel(); };
    pages.makeThumbnails = [](const GalleryViewModel&) { return std::make_shared<GalleryThumbnailProvider>(nullptr, bundle()); };
    // Type and message are joined into one string, so a single list comparison checks both parts
    // and the number of posts.
    pages.post = [&](const std::string& type, const std::string& message) { posted.push_back(type + ":" + message); };
    pages.documents = documents;
    const GalleryTabView root(R"({"tab": "", "localizations": {"All": "Alle"}})", pages);
    EXPECT_EQ(root.initialSelection, GalleryOption::allPatterns);
    auto& test = show([&] { return root; });
    // The localizations sent in the opening JSON must reach the tab labels: the tab keyed "All" is
    // shown as "Alle".
    EXPECT_NO_THROW(test.findText("Alle"));
    test.selectTab("World");
    settle();
    // What is stored is the gallery's option word, not the label of the tab that was tapped.
    EXPECT_EQ(documents->readString("GalleryTab"), "aroundTheWorld");
    test.selectTab("Home");
    settle();
    EXPECT_EQ(posted, Lines { ":home" });
    EXPECT_EQ(dismissals, 1);
    // Home closes the menu without replacing the stored tab, so the next opening comes back to
    // World, as the views built below confirm.
    EXPECT_EQ(documents->readString("GalleryTab"), "aroundTheWorld");

    // JSON that cannot be parsed must not stop the menu from opening: the stored tab is used and
    // the settings stay at their defaults.
    const GalleryTabView next(R"({)", pages);
    EXPECT_EQ(next.initialSelection, GalleryOption::aroundTheWorld);
    EXPECT_EQ(next.settings, Settings {});
    // Arrays nested 20000 deep are balanced, but following them by recursion could exhaust the
    // stack. The view treats the whole message as unreadable, so even its "Daily" tab is ignored
    // and the stored tab wins.
    const GalleryTabView deep(R"({"tab": "Daily", "nested": )" + std::string(20000, '[') + std::string(20000, ']') + "}", pages);
    EXPECT_EQ(deep.initialSelection, GalleryOption::aroundTheWorld);
    EXPECT_EQ(deep.settings, Settings {});
}

TEST_F(GalleryScreenTest, PaintsPhoneAndTabletScreens)
{
    // The opening circle test below writes to this folder too; create_directories accepts one that
    // already exists, so the tests can run in either order.
    const auto folder = std::filesystem::path(::testing::TempDir()) / "gallery-screens";
    std::filesystem::create_directories(folder);
    for (const auto device : { Device::phone, Device::tablet }) {
        model.reset();
        auto& test = show([&] { return galleryOf(GalleryOption::dailyPatterns); }, device);
        const auto path = folder / (device == Device::phone ? "daily-phone.png" : "daily-tablet.png");
        ASSERT_TRUE(test.writePNG(path.string()));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        // White background beside the grid; the divider line under the header title.
        EXPECT_EQ(test.pixel({ 2, 300 }), (std::array<int, 4> { 255, 255, 255, 255 }));
        // The sample point follows the card's frame, halfway across and 60 points down, so it
        // stays on the card at both the phone's and the tablet's card width.
        const Node& card = test.findId("Kai--Lighthouse");
        const auto inside = test.pixel({ card.frame.x + card.frame.width / 2, card.frame.y + 60 });
        EXPECT_NE(inside, (std::array<int, 4> { 255, 255, 255, 255 })) << "the card is painted";
        // The daily date pill, white, near the top of the card.
        EXPECT_EQ(test.pixel({ card.frame.x + 12, card.frame.y + 22 }), (std::array<int, 4> { 255, 255, 255, 255 }));
    }
}

// The opening circle covers the screen and shrinks away without changing the layout under it: with
// the overlay on, the settled menu is the same picture as with it off, on the phone and the tablet.
TEST_F(GalleryScreenTest, TheOpeningCircleLeavesTheLayoutAlone)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "gallery-screens";
    std::filesystem::create_directories(folder);
    GalleryPages pages;
    pages.makeThumbnails = [](const GalleryViewModel&) { return std::make_shared<GalleryThumbnailProvider>(nullptr, bundle()); };
    pages.documents = documents;
    for (const auto device : { Device::phone, Device::tablet }) {
        // Both arrays are indexed by the overlay flag: element 0 holds the run without the circle
        // and element 1 the run with it.
        std::vector<std::uint8_t> pictures[2];
        std::string frames[2];
        for (const bool overlay : { false, true }) {
            model.reset();
            model = makeModel();
            // The model is made here and handed to the page through the factory, so the screen and
            // the fixture's model pointer share one object.
            pages.makeViewModel = [shown = model] { return shown; };
            const GalleryTabView root(std::string(R"({"tab": "all", "overlay": )") + (overlay ? "true" : "false") + "}", pages);
            ASSERT_EQ(root.settings.overlay, overlay);
            // The root view is captured by value because it is local to this pass, while the
            // builder is held by the host.
            auto& test = show([root] { return root; }, device);
            const UI::Size window = test.host().size();
            for (const char* tab : { "Home", "All", "Daily", "World", "Search" }) {
                const UI::Rect frame = test.findText(localized(tab)).frame;
                EXPECT_GE(frame.x, 0) << tab;
                EXPECT_LE(frame.maxX(), window.width) << tab;
            }
            for (const Node* menu : test.all([](const Node& n) { return n.kind == UI::Kind::menu; }))
                EXPECT_LE(menu->frame.maxX(), window.width) << "the sort and filter buttons are on the screen";
            if (overlay) {
                const Node& circle = test.findId("black-circle");
                EXPECT_NEAR(circle.frame.midX(), window.width / 2, 0.5);
                EXPECT_NEAR(circle.frame.midY(), window.height / 2, 0.5);
                // The circle's layout frame keeps its full width, 844 for a 390 by 844 window,
                // even after it has shrunk. The shrinking is therefore a drawing effect, and the
                // layout under it has no reason to move.
                EXPECT_DOUBLE_EQ(circle.frame.width, std::max(window.width, window.height));
            }
            // The window is painted before its pixels are copied, so the copy shows the settled
            // state.
            test.host().paint();
            pictures[overlay] = test.host().copyRGBA({ 0, 0, static_cast<int>(window.width), static_cast<int>(window.height) });
            // Pattern ids hold a double dash, which picks the cards out from the other nodes with
            // ids. Each card adds its id and position to one string, so a single comparison covers
            // order and placement.
            for (const Node* card : test.all([](const Node& n) { return n.mods.id && n.mods.id->find("--") != std::string::npos; }))
                frames[overlay] += *card->mods.id + " " + std::to_string(card->frame.x) + "," + std::to_string(card->frame.y) + "\n";
            ASSERT_TRUE(test.writePNG((folder / (std::string("overlay-") + (overlay ? "on-" : "off-") + (device == Device::phone ? "phone" : "tablet") + ".png")).string()));
        }
        // Without this, two runs that showed no cards at all would compare equal and pass.
        EXPECT_FALSE(frames[0].empty());
        EXPECT_EQ(frames[0], frames[1]);
        // The vectors are compared inside EXPECT_TRUE so that a mismatch does not make the test
        // framework print raw pixel bytes.
        EXPECT_TRUE(pictures[0] == pictures[1]) << "the shrunk circle leaves the same picture";
    }
}
