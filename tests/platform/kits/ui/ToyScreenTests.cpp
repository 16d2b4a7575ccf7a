// A small screen built the way the menus are: tabs, a grid of image cells in a scroll view with a search field,
// an alert for locked cells and a sheet. It is laid out, tapped, typed into, rebuilt with its state kept, and
// painted to a PNG whose pixels match the layout.
#include "Fixtures.h"
#include "Views.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace UI;
using UI::Testing::TestHost;

namespace {

// Drives a tabbed screen through a test host and checks its layout, its state and its painted
// pixels. ToyScreen holds the tab, search text, alert, sheet and last-tapped number as context
// state and rebuilds its views from them. It gives each Cell a callback, so a tap runs from the
// cell's button to the cell's own counter and then up to the screen's state. Cells are identified
// by number, which lets a counter survive filtering, forced rebuilds and a change of tab. Each
// test starts from a fresh host and finds views by id or text.
struct Cell {
    int number;
    bool locked;
    std::function<void(int)> tapped;
    View body(Context& context) const
    {
        auto taps = context.state(0);
        // Copied into locals so that the button's action captures values and does not depend on
        // this Cell still existing when the tap comes.
        const auto tapped = this->tapped;
        const int number = this->number;
        return Button([taps, tapped, number] {
            taps.set(*taps + 1);
            tapped(number);
        },
            VStack(StackOptions { {}, 2.0 }, ZStack(Image(number % 2 ? "square" : "wide").resizable().scaledToFill().frame(80.0, 80.0).clipped().id("picture-" + std::to_string(number)), locked ? Image("mask").resizable().frame(24.0, 24.0) : EmptyView()).cornerRadius(20), Text("Cell " + std::to_string(number) + " · " + std::to_string(*taps)).font(Font::custom("Overlock-Black", 12))))
            .buttonStyle(ButtonStyle::plain);
    }
};

enum class Tab { gallery,
    settings };

struct ToyScreen {
    View body(Context& context) const
    {
        auto tab = context.state(Tab::gallery);
        auto search = context.state(std::string {});
        auto lockedAlert = context.state(false);
        auto sheet = context.state(false);
        // -1 stands for no tap yet, so the caption first reads "Last -1".
        auto lastTapped = context.state(-1);
        std::vector<View> cells;
        for (int i = 0; i < 12; ++i) {
            // The filter matches any part of the decimal number: "1" would keep 1, 10 and 11,
            // while "4" keeps only cell 4.
            if (!search->empty() && std::to_string(i).find(*search) == std::string::npos) {
                continue;
            }
            // Cells 10 and 11 are locked. They still take taps: the count and the last number
            // change as for the others, and the alert comes on top.
            const bool locked = i >= 10;
            // The id follows the number and not the position in the list. With "4" typed, cell 4
            // becomes the first grid item but is still "cell-4", so it finds its old count again.
            cells.push_back(View(Cell { i, locked, [lockedAlert, lastTapped, locked](int n) {
                                           lastTapped.set(n);
                                           if (locked) {
                                               lockedAlert.set(true);
                                           }
                                       } })
                                .id("cell-" + std::to_string(i)));
        }
        View gallery = NavigationStack(ScrollView(VStack(StackOptions { {}, 0.0 }, Text("Last " + std::to_string(*lastTapped)).id("last"),
                                                      LazyVGrid(std::vector<GridItem>(3, GridItem::flexible(80)), std::move(cells), 10.0).padding(EdgeInsets { 20, 20, 40, 20 }).id("grid")))
                                           .alwaysVisibleSearch(search.binding(), std::string("Search")))
                           .alert("Puzzle Locked", lockedAlert.binding(), { AlertButton { "Continue", ButtonRole::cancel, {} } }, "Complete the previous region to unlock this pattern!");
        // Both buttons write the same state: "Open sheet" sets it to true, and "Close" inside the
        // sheet's content sets it back to false.
        View settings = VStack(Button("Open sheet", [sheet] { sheet.set(true); }).id("open"), Fill(Color::rgb(0, 0.5, 0)).frame(100.0, 50.0).id("swatch"))
                            .sheet(sheet.binding(), [sheet] { return VStack(Text("Sheet"), Button("Close", [sheet] { sheet.set(false); })); });
        return TabView(tab.binding(), std::vector<TabItem<Tab>> { { Tab::gallery, "Gallery", Image("square").renderingTemplate().resizable().frame(28.0, 28.0), std::move(gallery) }, { Tab::settings, "Settings", Image("square").renderingTemplate().resizable().frame(28.0, 28.0), std::move(settings) } })
            .accentColor(Color::rgb(0, 0, 1));
    }
};

class ToyScreenTest : public ::testing::Test {
protected:
    // Declared before the host, which gets its address through the options. Members are destroyed
    // in reverse order, so the queue outlives the host.
    Kit::MainQueue queue;
    TestHost test { [] { return ToyScreen {}; }, { 390, 844 }, 2, {}, TestFixtures::options(nullptr, &queue) };
};

TEST_F(ToyScreenTest, LaysOutTheGridUnderTheSearchBar)
{
    const Node& grid = test.findId("grid");
    // Bar 44, search drawer 52, then the caption line.
    const double top = Layout::navigationBarHeight + Layout::searchDrawerHeight + test.findId("last").frame.height;
    // The stack around the caption and the grid has zero spacing, so the grid begins exactly where
    // the caption ends.
    EXPECT_NEAR(grid.frame.y, top, 0.01);
    EXPECT_NEAR(grid.frame.width, 390, 0.01);
    // Three columns of (350 − 2 × 8) / 3 inside 20 points of padding.
    const double column = (350.0 - 16) / 3;
    // With three columns, index 4 is row 1, column 1 (4 = 1 × 3 + 1), so one cell checks both the
    // column step and the row step against cell 0.
    const Node& cell4 = test.findId("cell-4");
    const Node& cell0 = test.findId("cell-0");
    // A cell is centred in its column of 111.33 points. One 80 points wide would start at 20 +
    // 31.33 / 2 = 35.67.
    EXPECT_NEAR(cell0.frame.x, 20 + (column - cell0.frame.width) / 2, 0.01);
    EXPECT_NEAR(cell4.frame.x - cell0.frame.x, column + 8, 0.01);
    EXPECT_NEAR(cell4.frame.y - cell0.frame.y, cell0.frame.height + 10, 0.01);
    EXPECT_EQ(test.findId("picture-1").frame.size(), (Size { 80, 80 }));
    // The tab bar along the bottom: two items of 195.
    EXPECT_NEAR(test.findText("Settings").frame.midX(), 195 + 97.5, 0.5);
}

TEST_F(ToyScreenTest, TapsTypingAndRebuildsKeepState)
{
    test.tap(test.findId("cell-4"));
    EXPECT_NO_THROW(test.findText("Cell 4 · 1"));
    EXPECT_NO_THROW(test.findText("Last 4"));
    test.type(test.find(Kind::searchField), "4");
    EXPECT_THROW(test.findId("cell-0"), Testing::TestError);
    EXPECT_NO_THROW(test.findText("Cell 4 · 1")) << "the cell kept its state through the filter";
    // This key goes straight to the host, so the queue is drained by hand before the result is
    // looked up. The search is then empty and all cells return.
    test.host().keyPress(Key::backspace);
    test.drain();
    EXPECT_NO_THROW(test.findId("cell-0"));
    // Forces a rebuild although no state changed; the counts and the caption must come out the
    // same.
    test.host().markDirty();
    test.drain();
    EXPECT_NO_THROW(test.findText("Cell 4 · 1"));
    EXPECT_NO_THROW(test.findText("Last 4"));
}

TEST_F(ToyScreenTest, ALockedCellRaisesTheAlertAndTheSheetOpensOnTheOtherTab)
{
    // Cell 10 sits in the fourth row (10 = 3 × 3 + 1), so the content is dragged up first. The
    // cell is looked up afterwards, which gives the tap its position after the drag.
    test.drag({ 195, 600 }, 0, -400);
    test.tap(test.findId("cell-10"));
    ASSERT_EQ(test.alerts().size(), 1u);
    EXPECT_EQ(test.alerts()[0].title, "Puzzle Locked");
    test.dismissAlert("Continue");
    EXPECT_TRUE(test.alerts().empty());
    test.selectTab("Settings");
    test.tap(test.findId("open"));
    EXPECT_NO_THROW(test.findText("Sheet"));
    test.tapText("Close");
    EXPECT_THROW(test.findText("Sheet"), Testing::TestError);
    test.selectTab("Gallery");
    EXPECT_NO_THROW(test.findText("Cell 10 · 1")) << "the gallery tab kept its state while hidden";
}

TEST_F(ToyScreenTest, PaintsAPngThatMatchesTheLayout)
{
    test.selectTab("Settings");
    const auto path = std::filesystem::temp_directory_path() / "kit-ui-toy-screen.png";
    ASSERT_TRUE(test.writePNG(path.string()));
    auto written = Bitmap::fromPNG(path.string());
    ASSERT_TRUE(written);
    // The host is 390 × 844 points at scale 2, which gives 780 × 1688 pixels.
    EXPECT_EQ(written->pixelWidth(), 780);
    EXPECT_EQ(written->pixelHeight(), 1688);
    const Rect swatch = test.findId("swatch").frame;
    const auto inside = test.pixel({ swatch.midX(), swatch.midY() });
    // The swatch's green is 0.5, and 0.5 × 255 = 127.5, hence 128 with a little room for rounding.
    EXPECT_NEAR(inside[1], 128, 2);
    EXPECT_EQ(inside[0], 0);
    EXPECT_EQ(test.pixel({ swatch.x - 2, swatch.midY() })[3], 0) << "nothing painted beside the swatch";
    // The selected tab's icon takes the accent colour, the other one grey.
    const Rect selected = test.host().root()->children.front()->children[3]->frame;
    const auto icon = test.pixel({ selected.midX(), selected.midY() });
    EXPECT_GT(icon[2], 200);
    EXPECT_LT(icon[0], 40);
    std::filesystem::remove(path);
}

} // namespace
