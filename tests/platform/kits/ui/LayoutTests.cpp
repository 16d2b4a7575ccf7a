// Layout tables: each case builds a small screen and checks the rectangles the layout gives its views.
#include "Fixtures.h"
#include "Views.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UI;
using UI::Testing::TestHost;

namespace {

// Checks layout through a table of cases and through separate text tests. One parameterised test
// builds each case's screen in a 390 by 844 window, looks up nodes by id and compares their
// frames, which are in window coordinates also for nested views. The text tests lay out strings
// directly, often against widths measured in the same test, so they don't hang on a font's exact
// metrics. Stacks and grid columns given no spacing stand 8 apart, a figure several expected
// numbers build on.
struct Expected {
    std::string id;
    Rect frame;
};

struct LayoutCase {
    const char* name;
    std::function<View()> screen;
    std::vector<Expected> frames;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase; without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(LayoutTable, GivesTheExpectedRectangles)
{
    Kit::MainQueue queue;
    TestHost test(GetParam().screen, { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
    for (const auto& expected : GetParam().frames) {
        const Node& node = test.findId(expected.id);
        const Rect& f = node.frame;
        EXPECT_NEAR(f.x, expected.frame.x, 0.01) << expected.id << "\n"
                                                 << test.dump();
        EXPECT_NEAR(f.y, expected.frame.y, 0.01) << expected.id;
        EXPECT_NEAR(f.width, expected.frame.width, 0.01) << expected.id;
        EXPECT_NEAR(f.height, expected.frame.height, 0.01) << expected.id;
    }
}

// An icon button: a template picture fitted into a frame with padding around it.
View iconButton(std::string image, double side, double padding)
{
    // Modifier order decides what an id measures: picture is set inside the frame, button after
    // the padding. With side 32 and padding 6 the button is 32 + 2 × 6 = 44.
    return Button([] {}, Image(std::move(image)).renderingTemplate().resizable().scaledToFit().id("picture").font(Font::system(side / 2))).buttonStyle(ButtonStyle::plain).frame(side, side).padding(padding).id("button");
}

View topLeading(View content)
{
    // Fills the window and pins the content to its top left corner, so expected frames can be
    // counted from 0, 0 instead of from a centred position.
    return std::move(content).frame(FrameSpec { {}, {}, {}, infinity, {}, infinity, Alignment::topLeading() });
}

// The wide picture is 40 by 20, so fitting it into 32 scales it by 0.8 to 32 by 16. Centred in the
// square it has 8 above it, and with the padding of 6 its y is 14.
INSTANTIATE_TEST_SUITE_P(Layout, LayoutTable,
    ::testing::Values(
        LayoutCase { "an icon button of 32 with padding 6 is 44 by 44",
            [] { return topLeading(iconButton("square", 32, 6)); },
            { { "button", { 0, 0, 44, 44 } }, { "picture", { 6, 6, 32, 32 } } } },
        LayoutCase { "a wide picture keeps its aspect inside its frame, centred",
            [] { return topLeading(iconButton("wide", 32, 6)); },
            { { "picture", { 6, 14, 32, 16 } } } },
        LayoutCase { "a sheet bar of height 44: clear square, icon 26.4, close button 44 at the trailing edge",
            [] {
                // The first spacer comes out at 117.8, which puts the icon at 44 + 8 + 117.8 + 8 =
                // 177.8. Its y is half of what the bar has left, (44 − 26.4) / 2 = 8.8.
                return topLeading(HStack(Fill(Color::clear()).frame(44.0, 44.0).id("clear"), Spacer(), Image("square").resizable().renderingTemplate().frame(26.4, 26.4).id("icon"),
                    Text("").id("title"), Spacer(), Button([] {}, SystemImage("xmark").padding(8)).buttonStyle(ButtonStyle::plain).frame(44.0, 44.0).id("close"))
                                      .frame(std::nullopt, 44.0));
            },
            { { "clear", { 0, 0, 44, 44 } }, { "icon", { 177.8, 8.8, 26.4, 26.4 } }, { "close", { 346, 0, 44, 44 } } } },
        LayoutCase { "a week row of eight cells 39 wide, 78 high, spacing 7.8, in a width of 390",
            [] {
                std::vector<View> cells;
                for (int i = 0; i < 8; ++i) {
                    cells.push_back(Fill(Color::black()).frame(39.0, 78.0).id("cell" + std::to_string(i)));
                }
                // The gap comes to 7.8. Eight cells and seven gaps take 312 + 54.6 = 366.6, and
                // half of the 23.4 left over is the 11.7 before the first cell; each further cell
                // starts 39 + 7.8 = 46.8 later.
                return topLeading(HStack(StackOptions { {}, 390 * 0.125 * 0.8 * 0.2 }, std::move(cells)).frame(390.0, 78.0).id("row"));
            },
            { { "row", { 0, 0, 390, 78 } }, { "cell0", { 11.7, 0, 39, 78 } }, { "cell7", { 11.7 + 7 * 46.8, 0, 39, 78 } } } },
        LayoutCase { "a day cell 100 wide: label and status rows of 25 around a 100 square tile, framed 100 by 75",
            [] {
                // The column is 150 high in a frame of 75. The frame doesn't squeeze it but
                // centres it, so it sticks out 37.5 at both ends: the label starts at −37.5, the
                // tile 25 later at −12.5.
                return topLeading(VStack(StackOptions { {}, 0.0 }, Text("1").frame(100.0, 25.0).id("label"), RoundedRectangle(20).frame(100.0, 100.0).id("tile"),
                    Fill(Color::clear()).frame(100.0, 25.0).id("status"))
                                      .frame(100.0, 75.0)
                                      .id("cell"));
            },
            { { "cell", { 0, 0, 100, 75 } }, { "label", { 0, -37.5, 100, 25 } }, { "tile", { 0, -12.5, 100, 100 } }, { "status", { 0, 87.5, 100, 25 } } } },
        LayoutCase { "negative bottom padding makes a bar claim less height, so the next view moves up",
            [] {
                // bar is named before the padding and keeps its 55; padded is named after it and
                // claims 55 − 16 = 39. The caption therefore starts at 39 and overlaps the bar's
                // last 16.
                return topLeading(VStack(StackOptions { {}, 0.0 }, Fill(Color::black()).frame(std::nullopt, 55.0).id("bar").padding(Edge::bottom, -16).id("padded"), Fill(Color::black()).frame(std::nullopt, 20.0).id("caption")));
            },
            { { "padded", { 0, 0, 390, 39 } }, { "bar", { 0, 0, 390, 55 } }, { "caption", { 0, 39, 390, 20 } } } },
        LayoutCase { "spacers share the leftover width equally",
            [] {
                // Four children have three gaps of 8, so the spacers share 390 − 150 − 24 = 216,
                // 108 each. A spacer here has no height and sits on the row's middle line, hence y
                // 5.
                return topLeading(HStack(Fill(Color::black()).frame(100.0, 10.0).id("a"), Spacer().id("s1"), Fill(Color::black()).frame(50.0, 10.0).id("b"), Spacer().id("s2")));
            },
            { { "a", { 0, 0, 100, 10 } }, { "s1", { 108, 5, 108, 0 } }, { "b", { 224, 0, 50, 10 } }, { "s2", { 282, 5, 108, 0 } } } },
        LayoutCase { "a depth stack is as large as its largest child, children centred",
            [] { return topLeading(ZStack(Fill(Color::black()).frame(100.0, 40.0).id("wide"), Fill(Color::black()).frame(20.0, 80.0).id("tall")).id("stack")); },
            { { "stack", { 0, 0, 100, 80 } }, { "wide", { 0, 20, 100, 40 } }, { "tall", { 40, 0, 20, 80 } } } },
        LayoutCase { "flexible grid columns are (w − gaps) / n wide",
            [] {
                std::vector<View> cells;
                for (int i = 0; i < 6; ++i) {
                    cells.push_back(Fill(Color::black()).frame(std::nullopt, 30.0).id("c" + std::to_string(i)));
                }
                // Three gaps of 8 leave 366 for four columns, 91.5 each, above the minimum of 50.
                // c3 starts at 3 × 99.5 = 298.5, and the fifth cell wraps to a second row at 30.
                return topLeading(LazyVGrid(std::vector<GridItem>(4, GridItem::flexible(50)), std::move(cells), 0.0).id("grid"));
            },
            { { "grid", { 0, 0, 390, 60 } }, { "c0", { 0, 0, 91.5, 30 } }, { "c3", { 298.5, 0, 91.5, 30 } }, { "c4", { 0, 30, 91.5, 30 } } } },
        LayoutCase { "a grid limited to a maximum width is centred in what it gets",
            [] {
                std::vector<View> cells;
                for (int i = 0; i < 2; ++i) {
                    cells.push_back(Fill(Color::black()).frame(std::nullopt, 10.0).id("c" + std::to_string(i)));
                }
                // The inner frame caps the grid at 200; the outer one takes the full 390 and
                // centres it, leaving 95 on either side. Columns are (200 − 8) / 2 = 96 wide, so
                // c1 starts at 95 + 96 + 8 = 199.
                return topLeading(LazyVGrid(std::vector<GridItem>(2, GridItem::flexible(50)), std::move(cells), 0.0).frame(FrameSpec { {}, {}, {}, 200.0, {}, {}, {} }).id("limited").frame(FrameSpec { {}, {}, {}, infinity, {}, {}, {} }).id("outer"));
            },
            { { "outer", { 0, 0, 390, 10 } }, { "limited", { 95, 0, 200, 10 } }, { "c0", { 95, 0, 96, 10 } }, { "c1", { 199, 0, 96, 10 } } } },
        LayoutCase { "a geometry reader takes the whole proposal and places its content at the top leading corner",
            [] { return GeometryReader([](const GeometryProxy& g) { return Fill(Color::black()).frame(g.size.width / 2, 10.0).id("half"); }).id("reader"); },
            { { "reader", { 0, 0, 390, 844 } }, { "half", { 0, 0, 195, 10 } } } },
        LayoutCase { "offset and scale change the drawing, not the laid-out place",
            [] { return topLeading(VStack(StackOptions { {}, 0.0 }, Fill(Color::black()).frame(50.0, 50.0).offset(0, -10).scaleEffect(2).id("moved"), Fill(Color::black()).frame(50.0, 50.0).id("next"))); },
            { { "moved", { 0, 0, 50, 50 } }, { "next", { 0, 50, 50, 50 } } } },
        LayoutCase { "a scroll view is unbounded along its axis and takes the offered size",
            [] { return ScrollView(VStack(StackOptions { {}, 0.0 }, Fill(Color::black()).frame(std::nullopt, 2000.0).id("long"))).id("scroll"); },
            { { "scroll", { 0, 0, 390, 844 } }, { "long", { 0, 0, 390, 2000 } } } },
        LayoutCase { "a frame with infinite maximums fills the proposal and aligns its content",
            [] { return Fill(Color::black()).frame(10.0, 10.0).id("dot").frame(FrameSpec { {}, {}, {}, infinity, {}, infinity, Alignment::bottomTrailing() }).id("box"); },
            { { "box", { 0, 0, 390, 844 } }, { "dot", { 380, 834, 10, 10 } } } },
        LayoutCase { "a minimum frame grows a small view; the padding adds around it",
            [] { return topLeading(Text("a").frame(FrameSpec { {}, {}, 100.0, {}, 40.0, {}, {} }).id("min").padding(EdgeInsets { 20, 20, 40, 20 }).id("padded")); },
            { { "padded", { 0, 0, 140, 100 } }, { "min", { 20, 20, 100, 40 } } } }));

TEST(TextLayout, MeasuresWithTheSameShaperThatPaints)
{
    TextSystem text;
    const Font font = Font::custom("Overlock-Black", 14);
    const auto one = text.layout("Pattern title", font, std::nullopt, std::nullopt);
    ASSERT_TRUE(one->face);
    EXPECT_EQ(one->lines.size(), 1u);
    EXPECT_GT(one->size.width, 40);
    // Heights are rounded up to the next half: a line height of 16.3 gives 16.5, and 16.6 gives
    // 17.
    EXPECT_NEAR(one->size.height, std::ceil(one->lineHeight * 2) / 2, 0.01);
    // Wrapped to less than its width, the text takes two lines no wider than the limit.
    const auto two = text.layout("Pattern title", font, one->size.width - 1, std::nullopt);
    EXPECT_EQ(two->lines.size(), 2u);
    EXPECT_LE(two->size.width, one->size.width - 1);
    EXPECT_EQ(text.layout("Pattern title", font, one->size.width - 1, 1)->lines.size(), 1u);
}

TEST(TextLayout, LinesBreakWhereTheTextAllowsIt)
{
    TextSystem text;
    const Font font = Font::system(14);
    // Ideographs break between any two; the old space-only rule kept them on one overflowing line.
    const std::string ideographs = "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8";
    // The limit of 3.5 characters holds three whole ones, so the eight characters need at least
    // three lines (3 + 3 + 2).
    const double one = text.layout("\u65E5", font, std::nullopt, std::nullopt)->size.width;
    const auto cjk = text.layout(ideographs, font, one * 3.5, std::nullopt);
    EXPECT_GE(cjk->lines.size(), 3u);
    EXPECT_LE(cjk->size.width, one * 3.5 + 0.5);
    // A hyphen is a break opportunity; spaces at a line's end hang and are not set.
    const double whole = text.layout("well-known", font, std::nullopt, std::nullopt)->size.width;
    // There is no space in the word, so one point too little gives two lines by breaking after the
    // hyphen.
    EXPECT_EQ(text.layout("well-known", font, whole - 1, std::nullopt)->lines.size(), 2u);
    // The limit is exactly the width of the bare word, so the three spaces would force a second
    // line if they counted; the seven glyphs are the letters of Pattern.
    const auto spaced = text.layout("Pattern   ", font, text.layout("Pattern", font, std::nullopt, std::nullopt)->size.width, std::nullopt);
    EXPECT_EQ(spaced->lines.size(), 1u);
    EXPECT_EQ(spaced->lines[0].run.glyphs.size(), 7u);
}

TEST(TextLayout, AMissingNamedFaceFallsBackToTheSystemFace)
{
    FontLibrary& fonts = FontLibrary::shared();
    EXPECT_EQ(fonts.matchedFamily(Font::custom("No Such Face At All", 12)), FontLibrary::systemFamily);
    EXPECT_EQ(fonts.matchedFamily(Font::system(12)), FontLibrary::systemFamily);
    // Bold and regular system faces are different files.
    EXPECT_NE(fonts.face(Font::system(12, FontWeight::bold))->file, fonts.face(Font::system(12))->file);
}

TEST(Layout, TextInAStackWrapsToTheWidthItIsGiven)
{
    Kit::MainQueue queue;
    // The width of 120 is set on the stack, not on the text, so the stack has to hand it down for
    // the text to wrap.
    TestHost test([] { return VStack(Text("A long title that needs more than one line here").id("t")).frame(120.0, std::nullopt); }, { 390, 844 }, 1, {}, TestFixtures::options(nullptr, &queue));
    const Node& t = test.findId("t");
    EXPECT_LE(t.frame.width, 120);
    EXPECT_GT(t.frame.height, 30);
}

} // namespace
