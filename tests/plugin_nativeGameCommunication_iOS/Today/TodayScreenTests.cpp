// The Today page over the fixture catalogue: its rows in document order, the gallery-mode state
// table driven from the carousel, the hand-over of a level that closes the menu only on success,
// the full-screen galleries of tags and call-to-actions, the host's actions, and painted pages.
#include <filesystem>

#include "TodayFixture.h"

using namespace TodayTest;
using UI::Node;
using Lines = std::vector<std::string>;

namespace {

class TodayScreen : public ::testing::Test, protected TodayFixture {
protected:
    // The tests read the page's mode from this height: 400 for the ordinary page, 150 for the
    // compact strip of gallery mode.
    double carouselHeight() { return host->findId(TodayView::topId).frame.height; }
    bool inlineGallery()
    {
        return host->first([](const Node& n) { return hasId(n, "inlineGallery"); }) != nullptr;
    }
    // A node without an opacity modifier is fully opaque, hence the 1.
    double rowsOpacity() { return host->findId("rows").mods.opacity.value_or(1); }
    // Taps the carousel's current page (or, compact, the banner) and lets the model's steps run.
    Lines tapCarousel()
    {
        // The point lies 60 below the carousel's top, which is inside both the 400 high carousel
        // and the 150 high strip. The tap goes to whatever target lies there, so the same helper
        // enters gallery mode and leaves it.
        const Node& carousel = host->findId(TodayView::topId);
        const Lines printed = MenuTest::printedLines([&] {
            host->tap(*host->host().targetAt({ carousel.frame.midX(), carousel.frame.y + 60 }));
            settle();
        });
        // Only the page's own lines, not the catalogue's.
        Lines own;
        // Lines that start with "[" or end with " ids" are dropped. Empty lines stay, because an
        // item without a search text prints one and the tests expect it.
        std::copy_if(printed.begin(), printed.end(), std::back_inserter(own), [](const std::string& line) { return !line.starts_with("[") && !line.ends_with(" ids"); });
        return own;
    }
    // Null means that no sheet is open, which the tests use to see that closing worked.
    const Node* sheetTitle()
    {
        return host->first([](const Node& n) { return hasId(n, "sheet-title"); });
    }
    // The components stay empty, so the page has no rows until a test adds some.
    static TodayInfo carouselOf(std::vector<TodayInfo::Carousel::CarouselItem> items)
    {
        TodayInfo info;
        info.carousel.items = std::move(items);
        return info;
    }
};

// The parameters are not in the order of the fields: the path comes last here but is filled in
// before the list.
TodayInfo::Carousel::CarouselItem item(std::optional<std::string> search, std::optional<std::vector<std::string>> list, std::optional<std::string> path = {})
{
    return { "Title", "336699", "Caption", "Menu/item.png", std::move(search), std::move(path), std::move(list) };
}

} // namespace

TEST_F(TodayScreen, TheExampleShowsItsRowsInOrderUnderTheCarousel)
{
    auto& test = showToday(TodayInfo::example());
    EXPECT_DOUBLE_EQ(carouselHeight(), 400);
    Lines order;
    // A row without an id shows up as "?" and fails the comparison below with the whole order
    // printed.
    for (const auto& child : test.findId("rows").children)
        order.push_back(child->mods.id.value_or("?"));
    EXPECT_EQ(order, (Lines { "tags", "stats", "calendar", "aroundTheWorld", "listMost Loved", "listNew Arrivals", "listInto the Blue" }));
    EXPECT_EQ(under("#aroundTheWorld/", [](const Node& n) { return hasId(n, "titleRow"); }), nullptr) << "without a list in the settings only the divider";
    EXPECT_NE(under("#aroundTheWorld/", [](const Node& n) { return hasId(n, "divider"); }), nullptr);
    EXPECT_NO_THROW(test.findText("This Week's Patterns"));
    EXPECT_NO_THROW(test.findText("Flowers"));
    // A tile takes a fifth of the phone's width, 390 * 0.2 = 78, and on the tablet below a tenth,
    // 820 * 0.1 = 82.
    const Node& harbour = *test.first([](const Node& n) { return n.kind == UI::Kind::button && hasId(n, "PainterJo--Harbour"); });
    EXPECT_DOUBLE_EQ(harbour.frame.width, 390 * 0.2);
    EXPECT_FALSE(inlineGallery());

    // Ends the page shown so far. References into it, such as harbour, must not be used from here
    // on, so the lines below look their nodes up again through host.
    host.reset();
    showToday(TodayInfo::example(), {}, ScreenTest::Device::tablet);
    const Node& onTablet = *host->first([](const Node& n) { return n.kind == UI::Kind::button && hasId(n, "PainterJo--Harbour"); });
    EXPECT_DOUBLE_EQ(onTablet.frame.width, 820 * 0.1);

    host.reset();
    showToday(carouselOf({}));
    EXPECT_DOUBLE_EQ(host->findId("rows").frame.height, 120) << "an empty page keeps 120 under the carousel";
}

TEST_F(TodayScreen, ACarouselItemSwitchesGalleryModeAndAnyNextOneSwitchesBack)
{
    // The first item has a list and no search, the second a search and no list, so the two ways
    // into gallery mode are driven from one page.
    auto info = carouselOf({ item(std::nullopt, std::vector<std::string> { "Kai--Reef", "Kai--Fjord" }), item("sea", std::nullopt) });
    info.components.push_back({ TodayComponent::Calendar {} });
    showToday(info);
    // Without a search text the tap prints one empty line. An item that has one prints the text
    // and then "search", as the second item does below.
    EXPECT_EQ(tapCarousel(), (Lines { "" }));
    EXPECT_DOUBLE_EQ(carouselHeight(), 150);
    // The rows are faded out and not removed: they can still be found by id while the gallery
    // shows.
    EXPECT_EQ(rowsOpacity(), 0);
    ASSERT_TRUE(inlineGallery());
    EXPECT_NO_THROW(host->findId("close"));
    // The modifier is an optional, so this also demands that an opacity is set; a missing one
    // would not equal 1.0.
    EXPECT_EQ(host->findId("close").mods.opacity, 1.0);

    // The tap on the compact strip leads back to the ordinary page and opens no further gallery.
    const Lines back = tapCarousel();
    EXPECT_DOUBLE_EQ(carouselHeight(), 400);
    EXPECT_EQ(rowsOpacity(), 1);
    EXPECT_FALSE(inlineGallery()) << "the option is back to all patterns";

    // The second item, once the carousel has turned to it, opens a search gallery.
    const auto page = [&] { return host->findId("pages").scrollOffset / 390; };
    // At most three ticks are tried, and the loop stops as soon as the second page stands exactly
    // in place. The assertion after it catches a carousel that did not turn.
    for (int tick = 0; tick < 3 && page() != 1; ++tick) {
        // Three seconds bring the carousel's tick, and drain lets the page act on it. The slide
        // then needs time of its own: read halfway, the offset would give a page such as 0.5,
        // which is not 1.
        clock->advance(std::chrono::seconds(3));
        host->drain();
        // The page's slide.
        clock->advance(std::chrono::milliseconds(600));
        host->drain();
    }
    ASSERT_EQ(page(), 1);
    EXPECT_EQ(tapCarousel(), (Lines { "sea", "search" }));
    EXPECT_TRUE(inlineGallery());
    EXPECT_DOUBLE_EQ(carouselHeight(), 150);
}

TEST_F(TodayScreen, ThePageHoldsStillInGalleryModeAndScrollsAgainAfter)
{
    showToday(TodayInfo::example());
    const auto pageOffset = [&] { return host->findId("page").scrollOffset; };
    // The stroke starts at y 100, which is on the carousel in both of its heights, and the wheel
    // turns at y 600, below it. Both ways of scrolling are tried, since either could move the page
    // on its own.
    const auto tryToScroll = [&] {
        host->drag({ 195, 100 }, 0, -300);
        host->host().wheel(0, -3, 195, 600);
        host->drain();
    };
    tapCarousel();
    ASSERT_DOUBLE_EQ(carouselHeight(), 150);
    tryToScroll();
    EXPECT_EQ(pageOffset(), 0) << "strokes and the wheel leave the page in gallery mode";
    // The sideways stroke of 200 is more than half of the 390 wide page, so an offset of 0 shows
    // that the strip ignores it.
    host->drag({ 195, 100 }, -200, 0);
    EXPECT_EQ(host->findId("pages").scrollOffset, 0) << "nor does the compact strip turn";

    tapCarousel();
    ASSERT_DOUBLE_EQ(carouselHeight(), 400);
    tryToScroll();
    // The drag is 300 long, so its length alone does not pass this bound; further movement, such
    // as the wheel's, has to add to it.
    EXPECT_GT(pageOffset(), 300) << "the rows' page scrolls again";
}

TEST_F(TodayScreen, ATagSwitchesAnimationsOnForTheWholeApp)
{
    TodayInfo info;
    info.components.push_back({ TodayInfo::Tags { "tags", { { "Flowers", "bloom", "flowers", "D9488B" } } } });
    auto& test = showToday(info);
    // Switched off after the page is shown, so that the tap on the tag is what must switch
    // animations on again. The setting is shared by the whole process and not tied to this host.
    UI::setAnimationsEnabled(false);
    MenuTest::printedLines([&] {
        test.tapText("Flowers");
        settle();
    });
    EXPECT_TRUE(UI::animationsEnabled());
}

TEST_F(TodayScreen, AListWinsOverASearchAndAnItemWithNeitherOpensNoGallery)
{
    // This item has both a search and a list. The printed lines are those of a search all the
    // same, so the missing search field below is what tells which gallery was opened.
    showToday(carouselOf({ item("sea", std::vector<std::string> { "Kai--Reef" }) }));
    EXPECT_EQ(tapCarousel(), (Lines { "sea", "search" }));
    ASSERT_TRUE(inlineGallery());
    EXPECT_EQ(host->first([](const Node& n) { return n.kind == UI::Kind::searchField; }), nullptr) << "a list gallery, not the search one";

    host.reset();
    // Without a search, a list or a level the tap still shrinks the carousel to the strip; just
    // the gallery under it is missing.
    showToday(carouselOf({ item(std::nullopt, std::nullopt) }));
    tapCarousel();
    EXPECT_DOUBLE_EQ(carouselHeight(), 150);
    EXPECT_FALSE(inlineGallery());
}

TEST_F(TodayScreen, AnItemWithALevelHandsItOverAndTheMenuClosesOnlyOnSuccess)
{
    // The item has a search as well, but its level comes first: the level is posted once, the menu
    // closes and the carousel keeps its height of 400.
    showToday(carouselOf({ item("sea", std::nullopt, "Kai--Reef") }));
    tapCarousel();
    EXPECT_EQ(bridge->postedSelections(), Lines { "Kai--Reef" });
    EXPECT_EQ(dismissals, 1);
    EXPECT_DOUBLE_EQ(carouselHeight(), 400) << "no gallery mode";

    host.reset();
    // The counter belongs to the fixture and outlives the host, so it still holds the 1 from
    // above. The failure is switched on before the next page is built.
    dismissals = 0;
    failingBridge = true;
    showToday(carouselOf({ item(std::nullopt, std::nullopt, "Kai--Reef") }));
    tapCarousel();
    EXPECT_EQ(dismissals, 0) << "a failed hand-over keeps the screen";
    EXPECT_NO_THROW(host->findId(TodayView::topId));
}

TEST_F(TodayScreen, TagsAndCallsToActionOpenTheFullScreenGallery)
{
    TodayInfo info;
    info.components.push_back({ TodayInfo::Tags { "tags", { { "Flowers", "bloom", "flowers", "D9488B" } } } });
    info.components.push_back({ TodayInfo::List { "list", "Blue Things", "More", "", "", "flowers", { "Kai--Reef" }, "" } });
    info.components.push_back({ TodayInfo::List { "list", "Coast", "See All", "", "", "", { "Kai--Reef", "Kai--Fjord" }, "" } });
    auto& test = showToday(info);
    const auto tapCta = [&](const std::string& row) {
        // Both lists have a node called "cta", so the row's id in the node's path picks the right
        // one. The slash after it keeps a row whose id merely begins the same way from matching.
        test.tap(*host->first([&](const Node& n) { return hasId(n, "cta") && n.path().find("#" + row + "/") != std::string::npos; }));
        settle();
    };
    tapCta("listCoast");
    ASSERT_NE(sheetTitle(), nullptr);
    EXPECT_EQ(sheetTitle()->text, "Coast");
    EXPECT_EQ(host->first([](const Node& n) { return hasId(n, "sheet-icon"); }), nullptr);
    // The sheet is closed before the next step, as the lookups take the first match and could
    // otherwise find this gallery's title again.
    test.tap(test.findId("sheet-close"));
    settle();
    EXPECT_EQ(sheetTitle(), nullptr);

    MenuTest::printedLines([&] {
        test.tapText("Flowers");
        settle();
    });
    ASSERT_NE(sheetTitle(), nullptr);
    EXPECT_EQ(sheetTitle()->text, "Flowers") << "a tag after a list gallery opens a search";
    // A tag's gallery has an icon beside its title, which the list gallery above did not have.
    EXPECT_EQ(test.findId("sheet-icon").image.name, "tag-flowers");
    test.tap(test.findId("sheet-close"));
    settle();

    // "Blue Things" has a search text and a level, and the gallery is titled with the search text.
    // A row's call-to-action thus prefers the search, whereas a carousel item with both opens its
    // list.
    tapCta("listBlue Things");
    EXPECT_EQ(sheetTitle()->text, "flowers");
}

TEST_F(TodayScreen, TheWeekAndAroundTheWorldLinksGoToTheHost)
{
    TodayInfo info;
    info.components.push_back({ TodayComponent::Calendar {} });
    info.components.push_back({ TodayComponent::AroundTheWorld {} });
    Settings settings;
    // The component in the page carries no list. The row's title, link and levels come from the
    // settings, and without them just a divider would show.
    settings.aroundTheWorld = TodayInfo::List { "list", "Around the World", "Explore", "", "", "", { "Kai--Fjord", "Kai--Dunes" }, "" };
    auto& test = showToday(info, settings, ScreenTest::Device::tablet);
    test.tapText("View Full Calendar \u276F");
    test.tapText("Explore \u276F");
    settle();
    // Both links are reported to the host in the order of the taps, and neither carries further
    // data.
    EXPECT_EQ(actions, (std::vector<TodayView::Action> { { TodayView::Action::Case::dailyPatterns, {} }, { TodayView::Action::Case::aroundTheWorld, {} } }));

    // Marked as downloaded so that the tap selects the level; otherwise it would ask for a
    // download or alert, as Today::openTap decides.
    todayAssets->setDownloaded("Kai--Fjord");
    test.tap(*test.first([](const Node& n) { return n.kind == UI::Kind::button && hasId(n, "Kai--Fjord"); }));
    settle();
    EXPECT_EQ(bridge->postedSelections(), Lines { "Kai--Fjord" });
    EXPECT_EQ(dismissals, 1);
}

TEST_F(TodayScreen, PaintsTheExamplePageOnPhonesAndATablet)
{
    // A fixed day keeps the painted week the same whenever the test runs.
    setNow("20260306", 12);
    const auto folder = std::filesystem::path(::testing::TempDir()) / "today-screens";
    std::filesystem::create_directories(folder);
    Settings settings;
    settings.language = "en";
    settings.progress = { { "PainterJo--Lanterns", 1.0 }, { "AnaNunez--Cafe", 0.4 } };
    settings.aroundTheWorld = TodayInfo::List { "list", "Around the World", "Explore", "", "", "", { "Kai--Fjord", "Kai--Dunes", "PainterJo--Harbour" }, "" };
    todayAssets->setDownloaded("Kai--Fjord");
    struct Form {
        const char* name;
        ScreenTest::Device device;
        std::optional<UI::Size> size;
    };
    // An empty size leaves the device its own, while "small" keeps the phone's layout and squeezes
    // it into 320 by 480.
    for (const auto& [name, device, size] : { Form { "phone", ScreenTest::Device::phone, {} }, Form { "small", ScreenTest::Device::phone, UI::Size { 320, 480 } },
             Form { "tablet", ScreenTest::Device::tablet, {} } }) {
        host.reset();
        auto& test = showToday(TodayInfo::example(), settings, device, size);
        const double width = test.host().size().width;
        const auto path = (folder / (std::string("today-") + name)).string();
        ASSERT_TRUE(test.writePNG(path + ".png"));
        const Node& title = test.findText("Spring Is Here");
        EXPECT_LT(title.frame.maxX(), width);
        // The text block sits three title heights above the page's foot.
        int white = 0;
        // Layout and paint differ here: the title is painted 400 - 3 * 40 = 280 below its frame.
        // One row of pixels through its middle is scanned, and more than 20 pure white ones count
        // as text.
        for (double x = title.frame.x; x < title.frame.maxX(); x += 1)
            white += test.pixel({ x, title.frame.midY() + 400 - 3 * 40 }) == std::array<int, 4> { 255, 255, 255, 255 };
        EXPECT_GT(white, 20) << "white title text over the picture";
        EXPECT_NE(test.pixel({ 10, 10 }), (std::array<int, 4> { 255, 255, 255, 255 })) << "the carousel's picture";
        const Node& tag = *host->first([](const Node& n) { return hasId(n, "background"); });
        EXPECT_EQ(test.pixel({ tag.frame.x + 4, tag.frame.midY() }), (std::array<int, 4> { 255, 255, 255, 255 })) << "a white tag button";
        // The point lies 1.5 below the button's edge, where the page would be white without a
        // shadow.
        EXPECT_NE(test.pixel({ tag.frame.x + 4, tag.frame.maxY() + 1.5 }), (std::array<int, 4> { 255, 255, 255, 255 })) << "its shadow";

        // Further down: the lists' tiles.
        const double height = test.host().size().height;
        // Drags upwards from 100 above the foot, so that the page moves up to 600 further down.
        test.drag({ width / 2, height - 100 }, 0, -600);
        test.drain();
        ASSERT_TRUE(test.writePNG(path + "-lower.png"));
        const Node& harbour = *host->first([](const Node& n) { return n.kind == UI::Kind::button && hasId(n, "PainterJo--Harbour"); });
        // On a low screen the tile may still reach below the foot, where no painted pixel can be
        // read, so the colour is checked just when its lower edge is inside.
        if (harbour.frame.maxY() < height)
            EXPECT_NE(test.pixel({ harbour.frame.midX(), harbour.frame.midY() }), (std::array<int, 4> { 255, 255, 255, 255 })) << "the tile is painted";
        test.drag({ width / 2, height - 100 }, 0, -600);
        test.drain();
        ASSERT_TRUE(test.writePNG(path + "-bottom.png"));

        // Gallery mode from the first carousel item: the strip over the gallery of its levels.
        host.reset();
        auto& gallery = showToday(TodayInfo::example(), settings, device, size);
        tapCarousel();
        ASSERT_TRUE(gallery.writePNG(path + "-gallery.png"));
        EXPECT_DOUBLE_EQ(carouselHeight(), 150);
        std::printf("painted %s.png, the page below it and its gallery mode\n", path.c_str());
    }
}
