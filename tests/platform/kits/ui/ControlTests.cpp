// Controls as a phone draws them: an open menu's rows (one line, the item's icon at the end), its place at its
// button and inside the window, its scrolling and the taps it keeps; the pressed look while a press lasts (a lit
// menu row); the z index; and text that is shortened with an ellipsis or shrunk to fit its line.
#include "Fixtures.h"
#include "MenuEntries.h"
#include "Views.h"

#include <gtest/gtest.h>

using namespace UI;
using UI::Testing::TestHost;

namespace {

// Drives a TestHost with pointer events and checks the node tree, the drawn pixels and the
// counters that buttons change. A test builds its screen from a root function, finds nodes in it,
// presses or drags, then reads the result back. The counters are shared pointers captured by
// value, so the screen's closures and the test see the same numbers. A node's frame holds its
// laid-out place and an offset is kept apart, so points in an open menu need the panel's offset
// added.
class ControlTest : public ::testing::Test {
protected:
    TestHost make(std::function<View()> root, Size size = { 390, 844 })
    {
        return TestHost(std::move(root), size, 1, {}, TestFixtures::options(nullptr, &queue));
    }
    // The hosts get this queue's address through their options, so it has to outlive them. As a
    // fixture member it does: a host is a local of the test body and is gone before the fixture is
    // destroyed.
    Kit::MainQueue queue;
};

// A menu of `rows` long-titled items with icons, its button at the top right, over a button that counts taps.
View menuScreen(int rows, std::shared_ptr<int> behind, std::shared_ptr<std::vector<int>> chosen)
{
    std::vector<View> items;
    for (int i = 0; i < rows; ++i) {
        // i is captured by value so that a row reports its own index. The first icon is shifted by
        // 8 and the others by 3, which lets a test tell a kept per-item shift from a common one.
        items.push_back(Button([chosen, i] { chosen->push_back(i); },
            HStack(Text("Completed Patterns, Oldest First " + std::to_string(i)), Spacer(), Image("square").renderingTemplate().offset(i == 0 ? 8 : 3, 0))));
    }
    View menu = Menu(Image("square").frame(32.0, 32.0), std::move(items)).id("menu");
    // The spacer pushes the menu button to the right and the padding holds it 10 short of the
    // edge, so in a window 390 wide its right edge is at 380.
    View bar = HStack(Spacer(), std::move(menu)).padding(Edge::trailing, 10);
    View card = Button([behind] { ++*behind; }, Fill(Color::gray())).frame(FrameSpec { {}, {}, {}, infinity, {}, infinity, {} });
    return VStack(StackOptions { {}, 0.0 }, std::move(bar), std::move(card));
}

TEST_F(ControlTest, AnOpenMenuSitsAtItsButtonInsideTheWindowWithOneLineRowsAndTheirIcons)
{
    auto behind = std::make_shared<int>(0);
    auto chosen = std::make_shared<std::vector<int>>();
    auto test = make([=] { return menuScreen(4, behind, chosen); });
    const Rect button = test.find(Kind::menu).frame;
    test.tap(test.find(Kind::menu));
    ASSERT_NE(test.host().openMenu(), nullptr);
    const Node& panel = test.findId("menu-panel");
    const Rect drawn = panel.frame.offsetBy(panel.mods.offset->x, panel.mods.offset->y);
    EXPECT_NEAR(drawn.maxX(), button.maxX(), 0.5) << "a button on the right opens its menu leftwards from its edge";
    EXPECT_GE(drawn.y, button.maxY());
    EXPECT_GE(drawn.x, 8);
    EXPECT_LE(drawn.maxY(), 844 - 8);
    const auto rows = test.all([](const Node& n) { return n.kind == Kind::text && n.text.rfind("Completed Patterns", 0) == 0; });
    ASSERT_EQ(rows.size(), 4u);
    for (const Node* row : rows) {
        const auto block = std::static_pointer_cast<const TextBlock>(row->textLayout);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->lines.size(), 1u) << row->text;
    }
    // The menu button shows the same square picture but not as a template, so this condition
    // leaves it out and counts the rows' icons alone.
    const auto icons = test.all([](const Node& n) { return n.kind == Kind::image && n.image.name == "square" && n.templateRendering; });
    ASSERT_EQ(icons.size(), 4u) << test.dump();
    EXPECT_GT(icons[0]->frame.x, rows[0]->frame.maxX()) << "the icon trails the title";
    EXPECT_DOUBLE_EQ(icons[0]->mods.offset->x, 8) << "each icon keeps its item's shift";
    EXPECT_DOUBLE_EQ(icons[1]->mods.offset->x, 3);

    // A tap inside the panel, even between rows, stays in the menu and never reaches what lies under it.
    const Point separator { drawn.midX(), drawn.y + 44.25 };
    test.host().pointerDown(separator.x, separator.y);
    test.host().pointerUp(separator.x, separator.y);
    test.drain();
    EXPECT_EQ(*behind, 0);
    test.tap(*rows[1]);
    // Comparing the full list also shows that the tap between the rows chose nothing: an extra
    // entry would stand before the 1.
    EXPECT_EQ(*chosen, std::vector<int> { 1 });
    EXPECT_EQ(*behind, 0);
    EXPECT_EQ(test.host().openMenu(), nullptr);
}

TEST_F(ControlTest, AMenuTallerThanTheWindowScrollsToItsLastRow)
{
    auto behind = std::make_shared<int>(0);
    auto chosen = std::make_shared<std::vector<int>>();
    auto test = make([=] { return menuScreen(20, behind, chosen); }, { 320, 480 });
    test.tap(test.find(Kind::menu));
    const Node& panel = test.findId("menu-panel");
    const Rect drawn = panel.frame.offsetBy(panel.mods.offset->x, panel.mods.offset->y);
    EXPECT_LE(drawn.maxY(), 480 - 8 + 0.5);
    EXPECT_LE(drawn.width, 320 - 16);
    const Node* scroll = test.first([](const Node& n) { return n.kind == Kind::scrollView; });
    ASSERT_NE(scroll, nullptr) << "the rows scroll inside the panel";
    // The drag starts on the rows, 20 above the panel's bottom edge. Its 2000 is far more than
    // twenty rows of some 44 need, so the list has to stop at its end with the last row in reach.
    test.drag({ drawn.midX(), drawn.maxY() - 20 }, 0, -2000);
    test.tapText("Completed Patterns, Oldest First 19");
    EXPECT_EQ(*chosen, std::vector<int> { 19 });
    EXPECT_EQ(*behind, 0);
}

TEST_F(ControlTest, AControlLooksPressedWhileThePressLasts)
{
    auto taps = std::make_shared<int>(0);
    // Blue has no red in it, so red at the button's centre starts near 0 and rises only if the
    // white behind shows through. Drawn at opacity a it becomes 255 × (1 − a): 0.7 gives about 77,
    // enough for the rise of 60 asked below.
    auto test = make([taps] { return VStack(StackOptions { {}, 0.0 }, Button([taps] { ++*taps; }, Fill(Color::rgb(0, 0, 1)).frame(200.0, 100.0)).id("button"), Fill(Color::clear()).frame(200.0, 400.0)).maxFrame().background(Color::whiteColor()); });
    const Node& button = test.findId("button");
    const Point middle { button.frame.midX(), button.frame.midY() };
    const auto identity = button.identity;
    const auto before = test.pixel(middle);
    test.host().pointerDown(middle.x, middle.y);
    EXPECT_EQ(test.host().pressedTarget(), identity);
    const auto pressed = test.pixel(middle);
    EXPECT_GT(pressed[0], before[0] + 60) << "the pressed button is drawn dimmed over the white behind it";
    test.host().pointerUp(middle.x, middle.y);
    EXPECT_EQ(test.host().pressedTarget(), 0u);
    EXPECT_EQ(test.pixel(middle), before);
    EXPECT_EQ(*taps, 1);

    // A press that turns into a drag is no longer a press on the control.
    test.host().pointerDown(middle.x, middle.y);
    // 40 below the centre of a button 100 high is still inside it, so it is the movement that ends
    // the press, not leaving the button.
    test.host().pointerMove(middle.x, middle.y + 40);
    EXPECT_EQ(test.host().pressedTarget(), 0u);
    test.host().pointerUp(middle.x, middle.y + 40);
    EXPECT_EQ(*taps, 1);
}

TEST_F(ControlTest, APressedMenuRowIsLitWhereADisabledOneIsFaded)
{
    auto behind = std::make_shared<int>(0);
    auto chosen = std::make_shared<std::vector<int>>();
    auto test = make([=] { return menuScreen(3, behind, chosen); });
    test.tap(test.find(Kind::menu));
    const Node* row = test.first([](const Node& n) { return n.kind == Kind::button && n.mods.id == std::optional<std::string>("Completed Patterns, Oldest First 1"); });
    ASSERT_NE(row, nullptr);
    const Node& panel = test.findId("menu-panel");
    const Rect drawnRow = row->frame.offsetBy(panel.mods.offset->x, panel.mods.offset->y);
    const Rect drawnTitle = test.findText("Completed Patterns, Oldest First 1").frame.offsetBy(panel.mods.offset->x, panel.mods.offset->y);
    const Point ground { drawnRow.x + 6, drawnRow.midY() };
    // The darkest pixel of the title: its ink.
    const auto ink = [&] {
        // Walks along the middle of the title in half-point steps and keeps the lowest red value.
        // Pixels are read afresh at each call, so it serves before and during the press.
        int darkest = 255;
        for (double x = drawnTitle.x; x < drawnTitle.maxX(); x += 0.5)
            darkest = std::min(darkest, test.pixel({ x, drawnTitle.midY() })[0]);
        return darkest;
    };
    const auto groundBefore = test.pixel(ground);
    const int inkBefore = ink();
    test.host().pointerDown(drawnRow.midX(), drawnRow.midY());
    EXPECT_EQ(test.host().pressedTarget(), row->identity);
    EXPECT_LT(test.pixel(ground)[0], groundBefore[0] - 15) << "the pressed row's ground is lit";
    // Fading the row would lighten dark ink towards the ground, so a rise of at most 10, together
    // with the darker ground, tells a lit row from a faded one.
    EXPECT_LE(ink(), inkBefore + 10) << "its title keeps its full contrast";
    ASSERT_TRUE(test.writePNG(::testing::TempDir() + "menu-row-pressed.png"));
    test.host().pointerUp(drawnRow.midX(), drawnRow.midY());
    test.drain();
    EXPECT_EQ(*chosen, std::vector<int> { 1 });
}

TEST_F(ControlTest, AHigherZIndexIsDrawnOverAndHitBeforeALaterSibling)
{
    auto hits = std::make_shared<std::vector<std::string>>();
    auto test = make([hits] {
        return VStack(StackOptions { {}, 0.0 },
            Button([hits] { hits->push_back("header"); }, Fill(Color::rgb(1, 0, 0)).frame(200.0, 100.0)).offset(0, 50).zIndex(1),
            Button([hits] { hits->push_back("content"); }, Fill(Color::rgb(0, 1, 0)).frame(200.0, 100.0)).id("content"));
    });
    const Rect content = test.findId("content").frame;
    // The header is laid out in the first 100 and drawn 50 lower, so it covers 50 to 150 of the
    // stack while the content starts at 100. A point 25 into the content is at 125, inside both.
    const Point overlap { content.midX(), content.y + 25 };
    const auto pixel = test.pixel(overlap);
    EXPECT_GT(pixel[0], 200);
    EXPECT_LT(pixel[1], 50);
    test.host().pointerDown(overlap.x, overlap.y);
    test.host().pointerUp(overlap.x, overlap.y);
    EXPECT_EQ(*hits, std::vector<std::string> { "header" });
}

TEST(TextFitting, ALimitedLineEndsInAnEllipsisAndAMinimumScaleShrinksFirst)
{
    TextSystem text;
    const Font font = Font::system(17);
    const std::string title = "Patterns Around the World";
    const double whole = text.layout(title, font, std::nullopt, std::nullopt)->size.width;
    const auto cut = text.layout(title, font, whole * 0.6, 1);
    ASSERT_EQ(cut->lines.size(), 1u);
    EXPECT_TRUE(cut->overflows);
    EXPECT_LE(cut->lines[0].width, whole * 0.6 + 0.01);
    const auto fits = text.layout(title, font, whole + 1, 1);
    EXPECT_FALSE(fits->overflows);
    // The title is plain ASCII, so one glyph per byte means nothing was dropped and no ellipsis
    // added.
    EXPECT_EQ(fits->lines[0].run.glyphs.size(), title.size());

    Kit::MainQueue queue;
    const double width = whole * 0.8;
    TestHost test([title, width] {
        // The first text has 0.8 of the width it needs, which a scale near 0.8 (about 13.6 from
        // 17) satisfies above the floor of 0.7. The second has 0.4, so it stops at 17 × 0.7 =
        // 11.9, is still too wide and has to be cut.
        return VStack(Text(title).font(Font::system(17)).lineLimit(1).minimumScaleFactor(0.7).frame(width, std::nullopt).id("shrunk"),
            Text(title).font(Font::system(17)).lineLimit(1).minimumScaleFactor(0.7).frame(width * 0.5, std::nullopt).id("floor"));
    },
        { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
    const auto shrunk = std::static_pointer_cast<const TextBlock>(test.findId("shrunk").textLayout);
    ASSERT_TRUE(shrunk);
    EXPECT_FALSE(shrunk->overflows) << "a title a fifth too long fits once shrunk";
    EXPECT_LT(shrunk->fontSize, 17);
    EXPECT_GE(shrunk->fontSize, 17 * 0.7 - 1e-9);
    EXPECT_EQ(shrunk->lines.size(), 1u);
    const auto floor = std::static_pointer_cast<const TextBlock>(test.findId("floor").textLayout);
    ASSERT_TRUE(floor);
    EXPECT_NEAR(floor->fontSize, 17 * 0.7, 1e-9) << "shrunk no further than the floor";
    EXPECT_TRUE(floor->overflows) << "then shortened";
    EXPECT_EQ(floor->lines.size(), 1u);
}

} // namespace
