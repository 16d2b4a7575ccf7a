// The Today page's rows hosted alone: the title row, the tag buttons in both colour schemes, the
// statistics in two languages, the list cell's looks and taps, the list row's loading, the week
// row's days, and the carousel's paging, compact form and taps.
#include <filesystem>

#include "CarouselView.h"
#include "HapticFeedback.h"
#include "HorizontalListView.h"
#include "HorizontalStatsView.h"
#include "HorizontalTagView.h"
#include "HorizontalTitleRow.h"
#include "HorizontalWeekView.h"
#include "ListCell.h"
#include "TodayFixture.h"

using namespace TodayTest;
using UI::Node;
using Lines = std::vector<std::string>;

namespace {

// A node without a font of its own draws with the one its environment hands down, so size checks
// have to read the effective font and not the optional alone.
UI::Font fontOf(const Node& node)
{
    return node.font.value_or(node.env.font);
}

// Fixture for the row tests. A test builds its row through showRow and then reads the resulting
// tree through host or the reference showRow gave back. Tests that show a second row reset the
// host first, so that lookups cannot meet nodes of the earlier row. GoogleTest makes a new fixture
// object for each test, so the recorded actions below start empty.
class TodayRows : public ::testing::Test, protected TodayFixture {
protected:
    // Finds a level's button by its path. A missing tile throws with the whole tree in the
    // message, which ends the test there, while inCell answers null because absence is often what
    // its caller checks. The tests look a tile up again for each tap, since the tree may have been
    // rebuilt since the last one.
    const Node& tile(const std::string& path)
    {
        const Node* found = host->first([&](const Node& n) { return n.kind == UI::Kind::button && hasId(n, path); });
        if (!found)
            throw std::runtime_error("no tile " + path + "\n" + host->dump());
        return *found;
    }
    const Node* inCell(const std::string& path, const std::string& id)
    {
        // The slash closes the id: "#Kai--Reef/" does not occur in "#Kai--Reef2/", so a path that
        // merely begins another one cannot stand in for it.
        return under("#" + path + "/", [&](const Node& n) { return hasId(n, id); });
    }
    // The id has to be one the fixture's assets know, because the result is dereferenced at once.
    // The level comes back by value, which lets a test edit its own.
    GameLevel level(const std::string& id) { return *assets->level(id); }
    // A cell under its level's identity, as a row shows it.
    static UI::View cell(const GameLevel& level, bool locked, std::function<void(const std::string&)> select, const MenuServices& made)
    {
        // The id set here is what tile, inCell and blurred search by; a cell hosted without it
        // could not be told from its neighbour.
        return UI::HStack(UI::View(ListCell { level, 80, locked, std::move(select), made }).id(level->path));
    }
    // Whether the cell's thumbnail is shown blurred; none without a thumbnail.
    std::optional<bool> blurred(const std::string& path)
    {
        // Just bitmaps count as the thumbnail, so images from another kind of source in the same
        // cell do not answer for it.
        const Node* picture = under("#" + path + "/", [](const Node& n) { return n.kind == UI::Kind::image && n.image.type == UI::ImageSource::Type::bitmap; });
        if (!picture)
            return std::nullopt;
        // Together with the early return this gives three answers: nothing when no thumbnail has
        // been drawn yet, false for a sharp one and true for a blurred one. Tests on the pool wait
        // for has_value() before they read the blur.
        return picture->blurRadius.has_value();
    }

    // What the rows' callbacks reported, in order of arrival. The tests check the size before they
    // index, so a missing action fails cleanly instead of reading past the end.
    std::vector<HorizontalListView::Action> listActions;
    std::vector<HorizontalWeekView::Action> weekActions;
    std::vector<int> carouselTaps;
};

// Items whose texts follow from their letter: "b" gives "Title b", "Caption b" and "Menu/b.png",
// and its index 1 is what a tap on it should report. They share one colour, so pages are told
// apart by text.
TodayInfo::Carousel threeItems()
{
    TodayInfo::Carousel carousel;
    for (const char* name : { "a", "b", "c" })
        carousel.items.push_back({ std::string("Title ") + name, "336699", std::string("Caption ") + name, std::string("Menu/") + name + ".png" });
    return carousel;
}

} // namespace

TEST_F(TodayRows, TheTitleRowScalesItsTextsAndRunsItsLink)
{
    int taps = 0;
    auto& test = showRow([&taps](const MenuServices&) { return HorizontalTitleRow { "This Week", std::string("Mar 01 - Mar 07"), "", 18, [&taps] { ++taps; } }; });
    EXPECT_DOUBLE_EQ(fontOf(test.findId("title")).size, 18);
    // The smaller texts follow the title's size: 12.6 is 0.7 of 18, and the link's 14.4 below is
    // 0.8 of it.
    EXPECT_DOUBLE_EQ(fontOf(test.findId("superTitle")).size, 12.6);
    const Node& cta = test.findId("cta");
    EXPECT_EQ(cta.text, " \u276F") << "an empty label still shows the mark";
    EXPECT_DOUBLE_EQ(fontOf(cta).size, 14.4);
    EXPECT_DOUBLE_EQ(cta.frame.maxX(), 390) << "at the trailing end";
    test.tap(cta);
    EXPECT_EQ(taps, 1);

    host.reset();
    // Without a super title the node is missing altogether, not present with an empty text. The
    // link still shows although its callback is empty.
    auto& bare = showRow([](const MenuServices&) { return HorizontalTitleRow { "Lists", std::nullopt, "More", 18, {} }; });
    EXPECT_EQ(bare.first([](const Node& n) { return hasId(n, "superTitle"); }), nullptr);
    EXPECT_EQ(bare.findId("cta").text, "More \u276F");
}

TEST_F(TodayRows, TheWeeksTitleAndItsLinkKeepOneLineEachOnEveryPhone)
{
    // The narrow size is the hard case: with 20 of padding on either side, 280 points are left for
    // the title and the link together.
    for (const UI::Size size : { UI::Size { 390, 844 }, UI::Size { 320, 480 } }) {
        host.reset();
        auto& test = showRow([](const MenuServices&) {
            return UI::View(HorizontalTitleRow { "This Week's Patterns", std::string("Mar 2 - Mar 8"), "View Full Calendar", 18, {} }).padding(UI::Edge::horizontal, 20);
        },
            ScreenTest::Device::phone, Kit::TaskPool::makeInline(), size);
        const Node& title = test.findId("title");
        const Node& cta = test.findId("cta");
        for (const Node* text : { &title, &cta }) {
            // The layout is kept under a general pointer type and static_pointer_cast does no
            // check at run time, so this is right for text nodes alone. The assertion after it
            // catches a layout that was never made.
            const auto block = std::static_pointer_cast<const UI::TextBlock>(text->textLayout);
            ASSERT_TRUE(block);
            EXPECT_EQ(block->lines.size(), 1u) << size.width << ": " << text->text;
            EXPECT_FALSE(block->overflows) << size.width << ": " << text->text << " is whole";
            // The block holds the size really drawn and fontOf the size asked for. A title asked
            // for at 18 must therefore be drawn larger than 12.42.
            EXPECT_GT(block->fontSize, fontOf(*text).size * 0.69) << "shrunk by less than a third";
        }
        // Frames can be wider than the words in them, so the widths come from the laid-out text:
        // the title is measured from its left edge and the link back from its right edge. Half a
        // point is allowed for rounding.
        EXPECT_LE(title.frame.x + std::static_pointer_cast<const UI::TextBlock>(title.textLayout)->size.width, cta.frame.maxX() - std::static_pointer_cast<const UI::TextBlock>(cta.textLayout)->size.width + 0.5)
            << "the texts do not overlap";
        EXPECT_LE(cta.frame.maxX(), size.width - 20 + 0.5);
    }
}

// A tile's title at the size of a phone's list tile: each letter stands where the text system put
// it, at any fraction of a pixel, so no gap inside a word ("LANTE RNS") opens wider than the others.
TEST_F(TodayRows, TheLettersOfATileTitleStandWhereTheyWereSet)
{
    std::vector<std::vector<double>> drift; // per start: each letter's ink centre less its place
    for (int tenth = 0; tenth < 10; ++tenth) {
        // Ten starts from 20.0 to 20.9 put the same word at each tenth of a pixel, so a letter
        // that is rounded to whole pixels shows up as one whose ink wanders.
        const double start = 20 + tenth / 10.0;
        host.reset();
        auto& test = showRow([start](const MenuServices&) {
            return UI::Text("LANTERNS").font(UI::Font::custom("Overlock", 11.7)).foregroundColor(UI::Color::black()).offset(start, 0).frame(UI::FrameSpec { {}, {}, {}, UI::infinity, {}, UI::infinity, UI::Alignment::topLeading() }).id("word");
        });
        const Node& word = *test.first([](const Node& n) { return n.kind == UI::Kind::text; });
        const auto block = std::static_pointer_cast<const UI::TextBlock>(word.textLayout);
        ASSERT_TRUE(block);
        const auto& glyphs = block->lines.front().run.glyphs;
        // The offset moves what is drawn but not the node's content box, so the start is added by
        // hand to find where the ink lies.
        const double left = word.content.x + start;
        std::vector<double> letters;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            // A letter's slot runs from its own place to the next letter's; the last one has no
            // successor and ends at the line's width.
            const double from = left + glyphs[i].x, to = i + 1 < glyphs.size() ? left + glyphs[i + 1].x : left + block->lines.front().width;
            double mass = 0, moment = 0;
            for (int x = static_cast<int>(from) - 1; x <= static_cast<int>(to) + 1; ++x) {
                // A pixel belongs to the slot that holds its centre, with the right end left out,
                // so no column counts for two letters. With from at 20.3 the scan begins at x =
                // 19, skips the centre 19.5 and takes 20.5 first.
                if (x + 0.5 < from || x + 0.5 >= to)
                    continue;
                for (double y = word.frame.y; y < word.frame.maxY(); y += 1) {
                    // The fourth channel is alpha. As nothing is painted behind the word, alpha
                    // alone tells how much ink covers the pixel.
                    const double ink = test.pixel({ x + 0.5, y + 0.5 })[3] / 255.0; // black letters on nothing
                    mass += ink;
                    moment += ink * (x + 0.5);
                }
            }
            // A slot without ink would make the next line divide by zero.
            ASSERT_GT(mass, 0) << i;
            // The ink's mean x, weighted by coverage, less the place the layout gave the letter.
            // Its value depends on the letter's shape; just its change from one start to another
            // matters.
            letters.push_back(moment / mass - from);
        }
        drift.push_back(letters);
    }
    for (std::size_t letter = 0; letter < drift.front().size(); ++letter) {
        // Both begin far outside what a letter of this size can drift, so the first start replaces
        // them.
        double least = 99, most = -99;
        for (const auto& letters : drift) {
            least = std::min(least, letters[letter]);
            most = std::max(most, letters[letter]);
        }
        // Letters snapped to whole pixels would spread by 0.9 over ten starts a tenth apart. The
        // 0.3 leaves room for the uneven way edges are rasterised.
        EXPECT_LT(most - least, 0.3) << "letter " << letter << " moves against its place with the start";
    }
}

TEST_F(TodayRows, TagButtonsHaveThePagesSizesAndHandTheWholeTagOn)
{
    // The two tags differ in title and colour alone, so a callback that looked the tag up by its
    // other fields could return the wrong one. The second colour, "12", is too short to be a hex
    // colour and tests the fallback.
    const TodayInfo::Tags tags { "tags", { { "Flowers", "bloom", "flowers", "D9488B" }, { "Roses", "bloom", "flowers", "12" } } };
    std::vector<TodayInfo::Tags::Tag> chosen;
    auto& test = showRow([&](const MenuServices&) { return HorizontalTagView { tags, 40, 20, [&](const TodayInfo::Tags::Tag& tag) { chosen.push_back(tag); } }; });
    const Node* background = under("#Flowers/", [](const Node& n) { return hasId(n, "background"); });
    ASSERT_NE(background, nullptr);
    EXPECT_DOUBLE_EQ(background->frame.height, 32);
    EXPECT_DOUBLE_EQ(background->frame.x, 20) << "the first button starts a border from the edge";
    const Node* icon = under("#Flowers/", [](const Node& n) { return hasId(n, "icon"); });
    EXPECT_EQ(icon->image.name, "tag-flowers");
    EXPECT_DOUBLE_EQ(icon->frame.width, 22);
    EXPECT_DOUBLE_EQ(icon->frame.height, 22);
    EXPECT_DOUBLE_EQ(icon->frame.x - background->frame.x, 12);
    EXPECT_DOUBLE_EQ(fontOf(test.findText("Flowers")).size, 18);
    EXPECT_EQ(fontOf(test.findText("Flowers")).name, "Overlock");
    // The tint reaches the icon as the inherited foreground. This helper and backgroundColor
    // search the tree on each call, because the change of scheme further down may replace the
    // nodes found before it.
    const auto tint = [&](const std::string& title) { return under("#" + title + "/", [](const Node& n) { return hasId(n, "icon"); })->env.foreground; };
    EXPECT_EQ(tint("Flowers"), UI::Color::rgb(0xD9 / 255.0, 0x48 / 255.0, 0x8B / 255.0));
    // A colour that cannot be read falls back to black instead of leaving the icon without a tint.
    EXPECT_EQ(tint("Roses"), UI::Color::black());
    const auto backgroundColor = [&] { return host->first([](const Node& n) { return hasId(n, "background"); })->color; };
    EXPECT_EQ(backgroundColor(), UI::Color::whiteColor());

    test.tapText("Roses");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], tags.buttons[1]) << "the tapped tag, though another has its search";

    // The environment is copied, changed and set back as a whole, and the drain lets the views
    // rebuild. Read before that, the colours could still be those of the light scheme.
    auto environment = test.host().environment();
    environment.colorScheme = UI::ColorScheme::dark;
    test.host().setEnvironment(environment);
    test.drain();
    EXPECT_EQ(backgroundColor(), HorizontalTagView::darkGray);
    EXPECT_EQ(tint("Flowers"), UI::Color::rgb(0xD9 / 255.0, 0x48 / 255.0, 0x8B / 255.0)) << "tints stay";
}

TEST_F(TodayRows, StatsShowTodayInTheLanguageAndADividerAfterEachFigure)
{
    const TodayInfo::Stats stats { "stats", { { "New", "12", "this week" }, { "Artists", "48", "worldwide" } } };
    // Both passes show the same day of the fixture's clock. The French date keeps the month in
    // front, "mars 9", so the names are translated but the order is not.
    for (const auto& [language, weekday, date] : std::vector<std::tuple<std::string, std::string, std::string>> { { "en", "Monday", "Mar 9" }, { "fr", "lundi", "mars 9" } }) {
        host.reset();
        auto& test = showRow([&, language = language](const MenuServices& made) { return HorizontalStatsView { stats, 70, 20, language, made.clock->now() }; });
        EXPECT_EQ(test.findId("weekday").text, weekday);
        EXPECT_EQ(test.findId("date").text, date);
    }
    // The host still holds the last pass's row here. The sizes are shares of the 70 passed in:
    // 12.6 is 0.18 of it, 38.5 is 0.55 and the figures' 31.5 is 0.45.
    EXPECT_DOUBLE_EQ(fontOf(host->findId("weekday")).size, 12.6);
    EXPECT_DOUBLE_EQ(fontOf(host->findId("date")).size, 38.5);
    EXPECT_DOUBLE_EQ(fontOf(host->findText("12")).size, 31.5);
    const Node& today = host->findId("today");
    EXPECT_DOUBLE_EQ(today.frame.x, 0);
    EXPECT_DOUBLE_EQ(host->findId("weekday").frame.x, 20);
    // A divider's id is the figure's first and third texts run together with "-divider", which
    // makes "Artistsworldwide-divider" here.
    EXPECT_NE(host->first([](const Node& n) { return hasId(n, "Artistsworldwide-divider"); }), nullptr) << "the last figure has one too";
    EXPECT_EQ(host->all([](const Node& n) { return n.mods.id && n.mods.id->ends_with("-divider"); }).size(), 2u);

    host.reset();
    // With no figures at all the part that shows today's date must remain, with no divider after
    // it.
    showRow([](const MenuServices& made) { return HorizontalStatsView { {}, 70, 20, "en", made.clock->now() }; });
    EXPECT_TRUE(host->all([](const Node& n) { return n.mods.id && n.mods.id->ends_with("-divider"); }).empty());
    EXPECT_NO_THROW(host->findId("date"));
}

TEST_F(TodayRows, ALockedCellAlertsOnlyForAWeeklyBonus)
{
    GameLevel bonus = level("Kai--Lighthouse");
    GameLevel plain = level("Kai--Reef");
    std::vector<std::string> selected;
    // Both cells are locked and built alike, so the different answers to a tap come from the
    // levels themselves.
    auto& test = showRow([&](const MenuServices& made) {
        const auto chosen = [&](const std::string& p) { selected.push_back(p); };
        return UI::HStack(cell(bonus, true, chosen, made), cell(plain, true, chosen, made));
    });
    EXPECT_NE(inCell("Kai--Lighthouse", "lock"), nullptr);
    EXPECT_EQ(inCell("Kai--Lighthouse", "wheel"), nullptr) << "no busy wheel on a locked cell";
    // The count is kept outside the fixture and goes on across tests, so it is compared with a
    // starting value and never with zero.
    const int impacts = HapticFeedback::heavyImpacts();
    // The plain cell goes first, while no alert has been raised, so an empty alert list proves
    // that this tap was ignored.
    test.tap(tile("Kai--Reef"));
    settle();
    EXPECT_TRUE(test.alerts().empty());
    test.tap(tile("Kai--Lighthouse"));
    settle();
    EXPECT_EQ(alertTitles(), Lines { "Weekly Bonus: Complete previous 7 patterns to unlock this weekly bonus!" });
    test.dismissAlert("Continue");
    settle();
    EXPECT_TRUE(test.alerts().empty());
    EXPECT_EQ(HapticFeedback::heavyImpacts(), impacts);
    // The tap on the bonus ends at its alert: it neither asks for a download nor selects the
    // level.
    EXPECT_TRUE(todayAssets->requested().empty());
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(blurred("Kai--Lighthouse"), true) << "a locked thumbnail is blurred";
}

TEST_F(TodayRows, OfflineACellSelectsOnlyWhatIsOnTheDevice)
{
    // Reported before the row is built, so the cells start out offline. One of the two levels is
    // marked as present, which makes the pair differ in that alone.
    network->reportPath(false);
    todayAssets->setDownloaded("Kai--Reef");
    std::vector<std::string> selected;
    auto& test = showRow([&](const MenuServices& made) {
        const auto chosen = [&](const std::string& p) { selected.push_back(p); };
        return UI::HStack(cell(level("Kai--Reef"), false, chosen, made), cell(level("Kai--Fjord"), false, chosen, made));
    });
    const int impacts = HapticFeedback::heavyImpacts();
    test.tap(tile("Kai--Fjord"));
    settle();
    EXPECT_EQ(alertTitles(), Lines { "Offline: This device is currently offline. Please choose a puzzle that has already downloaded." });
    // A refused tap gives no haptic impact; the accepted one further down gives exactly one.
    EXPECT_EQ(HapticFeedback::heavyImpacts(), impacts);
    test.dismissAlert("Continue");
    settle();
    test.tap(tile("Kai--Reef"));
    settle();
    EXPECT_EQ(selected, Lines { "Kai--Reef" });
    EXPECT_EQ(HapticFeedback::heavyImpacts(), impacts + 1);
}

TEST_F(TodayRows, OnlineATapDownloadsOnceShowingItsStepsAndTheNextTapSelects)
{
    // Holding the downloads keeps the tap's request unfinished, so the step image and the blur can
    // be looked at for as long as the test needs.
    todayAssets->hold(true);
    std::vector<std::string> selected;
    auto& test = showRow([&](const MenuServices& made) { return cell(
                                                             level("Kai--Fjord"), false, [&](const std::string& p) { selected.push_back(p); }, made); },
        ScreenTest::Device::phone, pool);
    // With the pool, work ends on its own time, so the test drains and looks again until the
    // thumbnail arrives. Checking at once could find no picture at all.
    ASSERT_TRUE(pumpUntil([&] { host->drain(); return blurred("Kai--Fjord").has_value(); }));
    EXPECT_EQ(blurred("Kai--Fjord"), false);
    const int impacts = HapticFeedback::heavyImpacts();
    test.tap(tile("Kai--Fjord"));
    ASSERT_TRUE(pumpUntil([&] { host->drain(); return inCell("Kai--Fjord", "step") != nullptr; }));
    EXPECT_EQ(inCell("Kai--Fjord", "step")->image.name, "progress-40");
    EXPECT_EQ(blurred("Kai--Fjord"), true) << "dimmed while it downloads";

    test.tap(tile("Kai--Fjord"));
    // The second tap is felt like the first, hence two more impacts, although it must not lead to
    // a second request. Waiting for the count makes sure that tap was handled before the requests
    // are compared.
    ASSERT_TRUE(pumpUntil([&] { return HapticFeedback::heavyImpacts() == impacts + 2; }));
    EXPECT_EQ(todayAssets->requested(), Lines { "kai/Kai--Fjord" }) << "a second tap starts no second download";

    // Letting go lets the download finish. The step then disappears and the blur with it, and from
    // here on the level counts as being on the device.
    todayAssets->hold(false);
    ASSERT_TRUE(pumpUntil([&] { host->drain(); return inCell("Kai--Fjord", "step") == nullptr; }));
    EXPECT_EQ(blurred("Kai--Fjord"), false);
    EXPECT_TRUE(selected.empty()) << "the end of a download selects nothing";
    // The same tap now takes the other branch: with the level present it selects where it
    // downloaded before.
    test.tap(tile("Kai--Fjord"));
    ASSERT_TRUE(pumpUntil([&] { host->drain(); return !selected.empty(); }));
    EXPECT_EQ(selected, Lines { "Kai--Fjord" });
}

TEST_F(TodayRows, AFailedDownloadCanBeTriedAgain)
{
    // One failure is set up, so the first request fails and the retry can succeed. The hold makes
    // the step visible before that failure is let through.
    todayAssets->failNext(1);
    todayAssets->hold(true);
    auto& test = showRow([&](const MenuServices& made) { return cell(level("Kai--Fjord"), false, {}, made); }, ScreenTest::Device::phone, pool);
    test.tap(tile("Kai--Fjord"));
    ASSERT_TRUE(pumpUntil([&] { host->drain(); return inCell("Kai--Fjord", "step") != nullptr; }));
    todayAssets->hold(false);
    ASSERT_TRUE(pumpUntil([&] { host->drain(); return inCell("Kai--Fjord", "step") == nullptr; })) << "the failure clears the step";
    test.tap(tile("Kai--Fjord"));
    // Two requests are the failed one and its retry. Had the cell gone on believing that a
    // download was running, the second tap would have been swallowed as in the test above and this
    // would stay at one.
    ASSERT_TRUE(pumpUntil([&] { return todayAssets->requested().size() == 2; }));
    ASSERT_TRUE(pumpUntil([&] { return todayAssets->isPatternAvailable("Kai--Fjord"); }));
}

TEST_F(TodayRows, APlaceholderWaitsForeverAndFetchesNothing)
{
    // With empty texts the placeholder's path is the bare "__placeholder__". Rows that show
    // several need something added to it, since paths serve as identities.
    const GameLevel placeholder(GameLevel::Empty::placeholder, "", "", false);
    auto& test = showRow([&](const MenuServices& made) { return cell(placeholder, false, {}, made); });
    EXPECT_NE(inCell("__placeholder__", "waiting"), nullptr);
    EXPECT_NE(inCell("__placeholder__", "wheel"), nullptr);
    EXPECT_EQ(blurred("__placeholder__"), std::nullopt) << "no thumbnail is asked for";
    // The button's first child is the plain colour behind the cell, which is all a placeholder has
    // in place of a picture.
    EXPECT_EQ(tile("__placeholder__").children.front()->color, DailyCalendar::lightGray());
    const int impacts = HapticFeedback::heavyImpacts();
    // The tap is felt as on any open cell, but no request may follow from it.
    test.tap(tile("__placeholder__"));
    settle();
    EXPECT_EQ(HapticFeedback::heavyImpacts(), impacts + 1);
    EXPECT_TRUE(todayAssets->requested().empty()) << "the empty folder would name every level";
    network->reportPath(false);
    // Offline, the same tap brings the usual alert, so being a placeholder does not exempt the
    // cell from that check.
    test.tap(tile("__placeholder__"));
    settle();
    EXPECT_EQ(alertTitles(), Lines { "Offline: This device is currently offline. Please choose a puzzle that has already downloaded." });
}

TEST_F(TodayRows, AListRowShowsPlaceholdersThenItsLevelsInCatalogueOrder)
{
    // The three paths test two things at once: the one the catalogue does not know is dropped, and
    // the other two come out in catalogue order, Harbour before Reef, not in the order written
    // here.
    const TodayInfo::List list { "list", "Favourites", "See All", "allPatterns", "progressDecrease", "", { "Kai--Reef", "Nobody--Here", "PainterJo--Harbour" }, "big" };
    auto& test = showRow([&](const MenuServices& made) {
        return HorizontalListView(
            list, 12, 20, { 78, 78 }, {}, [this](const HorizontalListView::Action& a) { listActions.push_back(a); }, made);
    },
        ScreenTest::Device::phone, pool);
    // Gathers the ids of the buttons in tree order. The wait below compares the whole list, so it
    // ends neither on the placeholders shown at first nor on a half-filled row. The optional id is
    // read unchecked, so each button of the row must carry one.
    const auto tiles = [&] {
        Lines paths;
        for (const Node* n : host->all([](const Node& n) { return n.kind == UI::Kind::button; }))
            paths.push_back(*n->mods.id);
        return paths;
    };
    ASSERT_TRUE(pumpUntil([&] { host->drain(); return tiles() == Lines { "PainterJo--Harbour", "Kai--Reef" }; })) << host->dump();
    const Node& first = tile("PainterJo--Harbour");
    const Node& second = tile("Kai--Reef");
    // That is 25.6: the border of 20, less 10, plus a gap of a fifth of the tile. The next tile
    // starts a tile and a gap further on, 78 + 15.6 = 93.6.
    EXPECT_DOUBLE_EQ(first.frame.x, 20 - 10 + 0.2 * 78);
    EXPECT_DOUBLE_EQ(second.frame.x - first.frame.x, 78 + 0.2 * 78);
    EXPECT_EQ(test.findId("cta").text, "See All \u276F");

    test.tap(test.findId("cta"));
    ASSERT_EQ(listActions.size(), 1u);
    EXPECT_EQ(listActions[0].value, HorizontalListView::Action::Case::cta);
    EXPECT_EQ(listActions[0].list, list) << "the list unchanged";
    // Marked as present before the tap, so that one tap selects; otherwise it would start a
    // download and no second action would arrive.
    todayAssets->setDownloaded("Kai--Reef");
    test.tap(tile("Kai--Reef"));
    ASSERT_TRUE(pumpUntil([&] { host->drain(); return listActions.size() == 2; }));
    EXPECT_EQ(listActions[1].value, HorizontalListView::Action::Case::select);
    EXPECT_EQ(listActions[1].path, "Kai--Reef");
    EXPECT_EQ(host->first([](const Node& n) { return hasId(n, "lock"); }), nullptr) << "no tile of a list is locked";
}

TEST_F(TodayRows, AListRowStartsWithDistinctPlaceholdersUpToItsLimit)
{
    TodayInfo::List many { "list", "Many" };
    for (int i = 0; i < 20; ++i)
        many.list.push_back("Kai--" + std::to_string(i));
    // Built without a host, so nothing has loaded and levels holds what the constructor put there.
    // Twenty paths against a limit of twelve give twelve placeholders.
    const HorizontalListView row(many, 12, 20, { 78, 78 }, {}, {}, todayServices());
    ASSERT_EQ(row.levels.size(), 12u);
    std::set<std::string> paths;
    for (const auto& placeholder : row.levels) {
        EXPECT_TRUE(placeholder.isPlaceholder());
        paths.insert(placeholder->path);
    }
    EXPECT_EQ(paths.size(), 12u) << "each placeholder has an identity of its own";
    // No paths means no placeholders: the limit is a ceiling and not a number to fill up to.
    EXPECT_TRUE(HorizontalListView({ "list", "None" }, 12, 20, { 78, 78 }, {}, {}, todayServices()).levels.empty());

    // Twenty catalogue levels: the first twelve in catalogue order.
    TodayInfo::List all { "list", "All" };
    const auto levels = provider->levels().get();
    // Putting each path in front turns the list into reverse catalogue order. With a limit of 3
    // the row must then sort before it cuts; cutting first would leave the catalogue's last three
    // levels.
    for (const auto& level : levels)
        all.list.insert(all.list.begin(), level->path);
    auto& test = showRow([&](const MenuServices& made) { return HorizontalListView(all, 3, 20, { 78, 78 }, {}, {}, made); });
    const auto shown = test.all([](const Node& n) { return n.kind == UI::Kind::button; });
    // Asserted, not just expected, because the loop below indexes three entries.
    ASSERT_EQ(shown.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(*shown[i]->mods.id, levels[i]->path);

    host.reset();
    // The flag at the end makes this catalogue's queries fail. It has to be in place before
    // showRow, which hands the row its services.
    catalogue = std::make_shared<TableCatalogue>(provider, clock, std::map<std::string, GameLevel> {}, true);
    auto& failed = showRow([&](const MenuServices& made) { return HorizontalListView(all, 12, 20, { 78, 78 }, {}, {}, made); });
    EXPECT_TRUE(failed.all([](const Node& n) { return n.kind == UI::Kind::button; }).empty()) << "a failed query leaves the row empty";
    EXPECT_NO_THROW(failed.findId("cta"));
}

TEST_F(TodayRows, TheWeekRowShowsEightDaysWithFutureOnesLocked)
{
    // The fourth of March 2026 is a Wednesday, so the row runs from Sunday the first to Saturday
    // the seventh, with the bonus of Sunday the eighth as its eighth day.
    setNow("20260304", 12);
    GameLevel today = level("AnaNunez--Tiles"), tomorrow = level("Kai--Reef"), bonus = level("Kai--Lighthouse"), locked = level("Kai--Dunes");
    today.edit().dailyPuzzle = "2026-03-04";
    tomorrow.edit().dailyPuzzle = "2026-03-05";
    bonus.edit().dailyPuzzle = "2026-03-08";
    locked.edit().dailyPuzzle = "2026-03-02";
    // Days are looked up by date, and the bonus has its own key with "-bonus" after the date, so
    // it cannot be taken for the ordinary level of that Sunday. The days left out here are there
    // to show placeholders.
    catalogue = std::make_shared<TableCatalogue>(provider, clock,
        std::map<std::string, GameLevel> { { "2026-03-04", today }, { "2026-03-05", tomorrow }, { "2026-03-08-bonus", bonus }, { "2026-03-02", locked } });
    Settings settings;
    settings.language = "en";
    // This level's day, the second, is already past, so the settings are the one reason for its
    // lock. That keeps the check apart from the lock on future days.
    settings.locked = { "Kai--Dunes" };
    settings.progress = { { "AnaNunez--Tiles", 1.0 } };
    auto& test = showRow([&](const MenuServices& made) {
        return HorizontalWeekView { 390, 20, settings, [this](const HorizontalWeekView::Action& a) { weekActions.push_back(a); }, {}, made };
    });
    EXPECT_EQ(test.findId("superTitle").text, "Mar 01 - Mar 07");
    EXPECT_EQ(test.findId("title").text, "This Week's Patterns");
    // Takes the direct children of the "days" container and leaves out the spacers between them,
    // so the index is the day's place in the week: 3 is the fourth of March and 7 the bonus.
    const auto days = test.all([](const Node& n) { return n.parent && n.parent->mods.id == std::optional<std::string>("days") && n.kind != UI::Kind::spacer; });
    ASSERT_EQ(days.size(), 8u) << test.dump();
    // A day without a level carries its date in the placeholder's path, which keeps the identities
    // of several empty days apart.
    EXPECT_EQ(*days[0]->mods.id, "__placeholder__2026-03-01");
    EXPECT_EQ(*days[3]->mods.id, "AnaNunez--Tiles");
    EXPECT_EQ(*days[7]->mods.id, "Kai--Lighthouse");
    // The width less both borders is 350; an eighth is 43.75 and 0.85 of that is 37.1875. A day is
    // twice as tall as wide, 74.375.
    const double c = (390.0 - 40) / 8 * 0.85;
    EXPECT_DOUBLE_EQ(days[0]->frame.width, c);
    EXPECT_DOUBLE_EQ(days[0]->frame.height, 2 * c);
    EXPECT_DOUBLE_EQ(days[7]->frame.maxX(), 370) << "the bonus ends at the trailing edge";
    EXPECT_NE(inCell("Kai--Reef", "lock"), nullptr) << "tomorrow is locked";
    EXPECT_NE(inCell("Kai--Lighthouse", "lock"), nullptr) << "the bonus day lies ahead";
    EXPECT_NE(inCell("Kai--Dunes", "lock"), nullptr) << "locked by the settings";
    EXPECT_EQ(inCell("AnaNunez--Tiles", "lock"), nullptr) << "today is open";
    // The sixth lies ahead like the fifth, but a lock needs a level to belong to.
    EXPECT_EQ(inCell("__placeholder__2026-03-06", "lock"), nullptr) << "a day without a level is not locked";

    test.tap(test.findId("cta"));
    ASSERT_EQ(weekActions.size(), 1u);
    EXPECT_EQ(weekActions[0].value, HorizontalWeekView::Action::Case::viewFullCalendar);
    todayAssets->setDownloaded("AnaNunez--Tiles");
    // Printed lines are captured around the tap and its settling, because selecting a day also
    // prints the level's path and the test wants to see that line.
    const auto printed = MenuTest::printedLines([&] {
        test.tap(tile("AnaNunez--Tiles"));
        settle();
    });
    ASSERT_EQ(weekActions.size(), 2u);
    EXPECT_EQ(weekActions[1].path, "AnaNunez--Tiles");
    EXPECT_NE(std::find(printed.begin(), printed.end(), "AnaNunez--Tiles"), printed.end());
}

TEST_F(TodayRows, AFailedWeekLoadShowsStandByDays)
{
    // The same failing catalogue as for the list row, but the outcome differs: a list becomes
    // empty while the week keeps its eight places.
    catalogue = std::make_shared<TableCatalogue>(provider, clock, std::map<std::string, GameLevel> {}, true);
    Settings english;
    english.language = "en";
    auto& test = showRow([&](const MenuServices& made) { return HorizontalWeekView { 390, 20, english, {}, {}, made }; });
    const auto days = test.all([](const Node& n) { return n.parent && n.parent->mods.id == std::optional<std::string>("days") && n.kind != UI::Kind::spacer; });
    ASSERT_EQ(days.size(), 8u);
    std::set<std::string> ids;
    for (const Node* day : days) {
        EXPECT_TRUE(day->mods.id->starts_with("__placeholder__")) << *day->mods.id;
        ids.insert(*day->mods.id);
    }
    EXPECT_EQ(ids.size(), 8u) << "stand-by days have distinct identities";
    // The fixture's day is the ninth of March, so this week runs from the eighth to the fourteenth
    // and its bonus falls on the fifteenth. The key's "-bonus" ending is kept in the identity.
    EXPECT_EQ(*days[7]->mods.id, "__placeholder__2026-03-15-bonus");
}

TEST_F(TodayRows, TheCarouselTurnsEveryThreeSecondsOrHoldsItsFixedPage)
{
    // Pages are as wide as the row, 390, so the scroll offset divided by it gives the page, with a
    // fraction while a slide is under way.
    const auto page = [&] { return host->findId("pages").scrollOffset / 390; };
    // A tick, then the page's slide to its end.
    const auto tick = [&] {
        // Moving the clock makes the turn due, the drains on both sides of drainAll let the row
        // act on it and on the work it starts, and the last 600 ms finish the slide. One call
        // takes 3.6 s, so four end at 14.4 s, short of a fifth turn at 15 s.
        clock->advance(std::chrono::seconds(3));
        host->drain();
        drainAll();
        host->drain();
        clock->advance(std::chrono::milliseconds(600));
        host->drain();
    };
    auto& test = showRow([&](const MenuServices& made) { return CarouselView { threeItems(), { 390, 400 }, 40, std::nullopt, false, [this](int i) { carouselTaps.push_back(i); }, made }; });
    EXPECT_NO_THROW(test.findId("page-dots"));
    std::vector<double> pages { page() };
    for (int i = 0; i < 4; ++i) {
        tick();
        pages.push_back(page());
    }
    // After the third page comes the first again: 0, 1, 2, 0, 1.
    EXPECT_EQ(pages, (std::vector<double> { 0, 1, 2, 0, 1 }));
    // The close mark is in the tree in this form too and is merely transparent; the compact form
    // shows it at full opacity.
    EXPECT_EQ(test.findId("close").mods.opacity, 0.0);
    test.tap(test.findText("Title b"));
    EXPECT_EQ(carouselTaps, std::vector<int> { 1 });

    host.reset();
    // Captured by reference in the builder below, so a later change reaches the row when it is
    // built again.
    std::optional<int> fixed = 1;
    auto& held = showRow([&](const MenuServices& made) { return CarouselView { threeItems(), { 390, 400 }, 40, fixed, false, {}, made }; });
    EXPECT_EQ(held.first([](const Node& n) { return hasId(n, "page-dots"); }), nullptr) << "no dots on a held carousel";
    // The fixed page is not applied at the start: the row opens on its first page and the first
    // tick takes it to page 1.
    EXPECT_EQ(page(), 0);
    tick();
    EXPECT_EQ(page(), 1);
    fixed = 2;
    // The host cannot notice a change to a local variable, so it is told to rebuild. The page
    // still moves just with the tick that follows.
    held.host().markDirty();
    held.drain();
    tick();
    EXPECT_EQ(page(), 2) << "the tick reads the latest fixed page";
}

TEST_F(TodayRows, TheCompactCarouselIsOneTargetWithACloseMark)
{
    auto& test = showRow([&](const MenuServices& made) { return CarouselView { threeItems(), { 390, 400 }, 40, 0, true, [this](int i) { carouselTaps.push_back(i); }, made }; });
    EXPECT_EQ(test.findId("close").mods.opacity, 1.0);
    const Node& text = test.findId("text");
    // In the compact form the texts begin halfway down, at 200 of 400. In the full form a later
    // test finds them at 400 - 3 * 40 = 280.
    EXPECT_DOUBLE_EQ(text.mods.offset->y, 200) << "half the page height";
    EXPECT_DOUBLE_EQ(fontOf(test.findText("Title a")).size, 32);
    EXPECT_DOUBLE_EQ(fontOf(test.findText("Caption a")).size, 12);
    // The whole banner is one target over the pages and their close mark.
    const Node& close = test.findId("close");
    // Compares node addresses, so the hit must be the banner's own target and not some other node
    // lying at that point.
    EXPECT_EQ(test.host().targetAt({ close.frame.midX(), close.frame.midY() + 180 }), &test.findId("compactTap"));
    test.tap(test.findId("compactTap"));
    // The banner reports an index as a page does, here 0 for the first item.
    EXPECT_EQ(carouselTaps, (std::vector<int> { 0 }));
}

TEST_F(TodayRows, APageWithoutAPictureKeepsItsColourAndTextsAndNoItemsTickNothing)
{
    todayAssets->drawPictures = false;
    auto& test = showRow([&](const MenuServices& made) { return CarouselView { threeItems(), { 390, 400 }, 40, std::nullopt, false, {}, made }; });
    EXPECT_EQ(test.first([](const Node& n) { return hasId(n, "picture"); }), nullptr);
    // The item's "336699" read as three pairs of hex digits. The colour lies beneath the picture,
    // so the page is not blank when no picture can be drawn.
    EXPECT_EQ(test.findId("color").color, UI::Color::rgb(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0));
    EXPECT_NO_THROW(test.findText("Title a"));
    EXPECT_DOUBLE_EQ(test.findId("text").mods.offset->y, 400 - 3 * 40);

    host.reset();
    auto& empty = showRow([&](const MenuServices& made) { return CarouselView { {}, { 390, 400 }, 40, std::nullopt, false, {}, made }; });
    // Seven seconds cover two turns of three seconds, so turning with zero items is really reached
    // before the drain.
    clock->advance(std::chrono::seconds(7));
    EXPECT_NO_THROW(empty.drain());
    EXPECT_TRUE(empty.findId("pages").children.empty());
}

TEST_F(TodayRows, SwipesTurnTheCarouselAndAHeldOneReturnsToItsPageAtTheNextTick)
{
    const auto shown = [&] { return host->findId("pages").scrollOffset / 390; };
    // Unlike the tick of the paging test, this one leaves the slide unfinished. Tests add
    // settleSlide where they want its end and omit it to prove that a page was shown at once.
    const auto tick = [&] {
        clock->advance(std::chrono::seconds(3));
        host->drain();
        drainAll();
        host->drain();
    };
    // Lets a page's slide end.
    const auto settleSlide = [&] {
        clock->advance(std::chrono::milliseconds(600));
        host->drain();
    };
    // The lit dot is the one with full alpha. The path check leaves out circles elsewhere in the
    // row, and -1 matches no page, so a row without a lit dot fails the comparison.
    const auto litDot = [&] {
        const auto dots = host->all([](const Node& n) { return n.kind == UI::Kind::shape && n.shape == UI::ShapeKind::circle && n.path().find("page-dots") != std::string::npos; });
        for (std::size_t i = 0; i < dots.size(); ++i)
            if (dots[i]->color && dots[i]->color->alpha == 1)
                return static_cast<int>(i);
        return -1;
    };
    auto& test = showRow([&](const MenuServices& made) { return CarouselView { threeItems(), { 390, 400 }, 40, std::nullopt, false, [this](int i) { carouselTaps.push_back(i); }, made }; });
    const double y = test.findId("pages").frame.midY();
    // A pull of 150 out of 390 is enough to turn the page, while the 60 further down is not.
    test.drag({ 300, y }, -150, 10);
    settleSlide();
    EXPECT_EQ(shown(), 1) << "a swipe to the left shows the next page";
    EXPECT_EQ(litDot(), 1) << "the dots follow the swipe";
    test.tap(test.findText("Title b"));
    EXPECT_EQ(carouselTaps, std::vector<int> { 1 }) << "the page swiped to takes the tap";
    tick();
    settleSlide();
    EXPECT_EQ(shown(), 2) << "the next tick goes on from the page swiped to";
    // Pulled to the right from the last page, so a turn would show page 1; staying on 2 means the
    // pull was too short.
    test.drag({ 100, y }, 60, 0);
    settleSlide();
    EXPECT_EQ(shown(), 2) << "a short pull springs back";

    host.reset();
    auto& held = showRow([&](const MenuServices& made) { return CarouselView { threeItems(), { 390, 400 }, 40, 1, false, {}, made }; });
    // No settleSlide follows, so the check after it would see a fraction if the held page were
    // slid to.
    tick();
    EXPECT_EQ(shown(), 1) << "a held carousel's tick shows its page at once";
    held.drag({ 300, y }, -200, 0);
    settleSlide();
    EXPECT_EQ(shown(), 2) << "a held carousel can still be swiped";
    tick();
    EXPECT_EQ(shown(), 1) << "and returns to its page at the next tick";
}

TEST_F(TodayRows, TheCompactCarouselCannotBeSwiped)
{
    auto& test = showRow([&](const MenuServices& made) { return CarouselView { threeItems(), { 390, 150 }, 40, 0, true, [this](int i) { carouselTaps.push_back(i); }, made }; });
    // The same pull of 200 turned the held carousel in the test above. Here it must neither move
    // the pages nor count as a tap on the banner.
    test.drag({ 300, test.findId("pages").frame.midY() }, -200, 0);
    clock->advance(std::chrono::milliseconds(600));
    test.drain();
    EXPECT_EQ(test.findId("pages").scrollOffset, 0);
    EXPECT_TRUE(carouselTaps.empty());
}

TEST_F(TodayRows, TheCarouselMidSwipeShowsTwoPagesSideBySide)
{
    auto& test = showRow([&](const MenuServices& made) { return CarouselView { threeItems(), { 390, 400 }, 40, std::nullopt, false, {}, made }; });
    const double y = test.findId("pages").frame.midY();
    // The pointer is driven by hand because the state of interest lies between press and release.
    // From 300 to 140 it travels 160 to the left.
    test.host().pointerDown(300, y);
    test.host().pointerMove(250, y);
    test.host().pointerMove(140, y);
    test.drain();
    const auto folder = std::filesystem::path(::testing::TempDir()) / "today-screens";
    std::filesystem::create_directories(folder);
    // The picture goes to the temporary folder for a person to look at; the test itself asks
    // merely that it could be written.
    ASSERT_TRUE(test.writePNG((folder / "carousel-mid-swipe.png").string()));
    const Node& second = test.findText("Title b");
    // The second page starts at 390 and has followed the full 160, so it stands at 230. The first
    // 50 of the travel are not lost in recognising the swipe.
    EXPECT_NEAR(test.findId("1").frame.x, 390 - 160, 0.5) << "the next page follows the finger";
    EXPECT_GT(second.frame.x, 390 - 160);
    EXPECT_EQ(test.all([](const Node& n) { return hasId(n, "picture"); }).size(), 2u) << "both pages' pictures are drawn, side by side";
    EXPECT_NO_THROW(test.findText("Title a"));
    test.host().pointerUp(140, y);
    clock->advance(std::chrono::milliseconds(600));
    test.drain();
    // Released after 160, the swipe is completed and the offset comes to rest on exactly one page
    // width.
    EXPECT_EQ(test.findId("pages").scrollOffset, 390);
}
// The display face's per cent sign stands as tall and as heavy as the figures beside it.
TEST_F(TodayRows, ThePerCentSignIsAsTallAndHeavyAsAFigure)
{
    auto& test = showRow([](const MenuServices&) {
        return UI::Text("5%").font(UI::Font::custom("Overlock-Black", 40)).foregroundColor(UI::Color::black()).frame(UI::FrameSpec { {}, {}, {}, UI::infinity, {}, UI::infinity, UI::Alignment::topLeading() });
    });
    const Node& text = *test.first([](const Node& n) { return n.kind == UI::Kind::text; });
    const auto block = std::static_pointer_cast<const UI::TextBlock>(text.textLayout);
    ASSERT_TRUE(block);
    const auto& glyphs = block->lines.front().run.glyphs;
    // Each character must have its own glyph, since the slots measured below are bounded by the
    // two glyphs' places.
    ASSERT_EQ(glyphs.size(), 2u);
    // What a slot's pixels add up to: mass is the sum of their coverage, top and bottom the rows
    // of its highest and lowest solid pixel. The edges start the wrong way round, so the first
    // solid pixel sets both.
    struct Ink {
        double mass = 0;
        double top = 1e9, bottom = -1e9;
    };
    const auto inkOf = [&](double from, double to) {
        Ink ink;
        // Samples pixel centres, beginning with the column that holds the left edge.
        for (double x = std::floor(from) + 0.5; x < to; x += 1)
            for (double y = text.frame.y + 0.5; y < text.frame.maxY(); y += 1) {
                const double a = test.pixel({ x, y })[3] / 255.0;
                ink.mass += a;
                // Pixels covered by half or less add to the mass but do not move the edges, so a
                // faint smoothed rim does not make a sign look taller than it is.
                if (a > 0.5) {
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
            }
        return ink;
    };
    const double left = text.content.x;
    // The figure's slot ends where the sign begins, and the sign's at the end of the line, so the
    // two measurements meet without sharing more than the column at the border.
    const Ink figure = inkOf(left + glyphs[0].x, left + glyphs[1].x), sign = inkOf(left + glyphs[1].x, left + block->lines.front().width);
    ASSERT_TRUE(test.writePNG((std::filesystem::path(::testing::TempDir()) / "per-cent.png").string()));
    EXPECT_NEAR(sign.top, figure.top, 1.5) << "as tall as the figure";
    EXPECT_NEAR(sign.bottom, figure.bottom, 1.5);
    // A per cent sign of thin strokes could match the height and still look weak beside the
    // figure, so its ink is compared as well: more than four fifths of the figure's.
    EXPECT_GT(sign.mass, 0.8 * figure.mass) << "as heavy: two round marks, not a bare stroke with specks";
}
