// Painting: pixels of fills, clipping, tints, gradients, effects and materials, at scale 2; and a scroll that
// moves painted pixels gives the same picture as a full repaint while damaging only the scroll view.
#include "Fixtures.h"
#include "Views.h"

#include <gtest/gtest.h>

using namespace UI;
using UI::Testing::TestHost;

namespace {

using Pixel = std::array<int, 4>;

// Compares red, green, blue and alpha in turn, each from 0 to 255. The text names the spot, since
// a failure is reported at the line in this helper and not at the caller's.
void expectNear(Pixel actual, Pixel expected, int tolerance, const std::string& what)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " channel " << i;
    }
}

// The hosts are 200 points square at scale 2, which makes 400 pixels a side. The pixel lookups
// take points, halves included, while paint and copyRGBA work in pixels.
class PaintTest : public ::testing::Test {
protected:
    TestHost make(std::function<View()> root) { return TestHost(std::move(root), { 200, 200 }, 2, {}, TestFixtures::options(nullptr, &queue)); }
    Kit::MainQueue queue;
};

// The offset moves the view and the outer frame then grows to the whole stack with the view at its
// top left corner. That way x and y count from the corner of the host, whatever the size of the
// view.
View place(View v, double x, double y)
{
    return std::move(v).offset(x, y).frame(FrameSpec { {}, {}, {}, infinity, {}, infinity, Alignment::topLeading() });
}

TEST_F(PaintTest, FillsClipsTintsAndGradients)
{
    auto test = make([] {
        return ZStack(StackOptions { Alignment::topLeading(), {} },
            place(Fill(Color::rgb(1, 0, 0)).frame(40.0, 40.0).cornerRadius(20), 0, 0),
            place(Image("mask").renderingTemplate().resizable().frame(40.0, 40.0).foregroundColor(Color::rgb(0, 1, 0)), 50, 0),
            place(LinearGradient({ { Color::rgb(0, 0, 1), 0 }, { Color::rgb(1, 1, 1), 1 } }, UnitPoint::top(), UnitPoint::bottom()).frame(40.0, 40.0), 100, 0),
            place(Fill(Color::rgb(0, 0, 0)).frame(40.0, 40.0).opacity(0.5), 150, 0),
            place(Image("wide").resizable().frame(40.0, 20.0).colorInvert(), 0, 60),
            place(Circle().fill(Color::rgb(1, 1, 0)).frame(40.0, 40.0), 50, 60));
    });
    expectNear(test.pixel({ 20, 20 }), { 255, 0, 0, 255 }, 2, "inside the rounded fill");
    // A radius of 20 on a square of 40 leaves a circle around (20, 20). This point is about 27
    // away from that centre and so is cut off.
    EXPECT_EQ(test.pixel({ 1, 1 })[3], 0) << "the rounded corner is clipped";
    // The image covers x 50 to 90, so 55 falls in its left half and 85, below, in its right half.
    expectNear(test.pixel({ 55, 20 }), { 0, 255, 0, 255 }, 2, "the template's opaque half takes the tint");
    EXPECT_EQ(test.pixel({ 85, 20 })[3], 0) << "the template's clear half stays clear";
    EXPECT_GT(test.pixel({ 120, 2 })[2], 240);
    // Two points down a gradient of 40 is 5 percent of the way, where red is about 13. At 38 it is
    // 95 percent, about 242.
    EXPECT_LT(test.pixel({ 120, 2 })[0], 30) << "the gradient starts blue at the top";
    EXPECT_GT(test.pixel({ 120, 38 })[0], 220) << "and ends white at the bottom";
    // Nothing lies behind the fill, so its opacity can be read from the alpha: half of 255 is
    // about 128.
    EXPECT_NEAR(test.pixel({ 170, 20 })[3], 128, 3) << "half opacity";
    expectNear(test.pixel({ 5, 70 }), { 255, 255, 0, 255 }, 2, "inverted blue is yellow");
    expectNear(test.pixel({ 70, 80 }), { 255, 255, 0, 255 }, 2, "inside the circle");
    EXPECT_EQ(test.pixel({ 52, 62 })[3], 0) << "outside the circle";
}

TEST_F(PaintTest, ShadowsBlurAndMaterials)
{
    auto test = make([] {
        return ZStack(StackOptions { Alignment::topLeading(), {} },
            place(Fill(Color::whiteColor()).frame(40.0, 40.0).shadow(Color::black(), 4), 20, 20),
            place(Image("square").resizable().frame(40.0, 40.0).blur(6), 100, 20),
            place(ZStack(Fill(Color::rgb(1, 0, 0)), ThinMaterial().frame(20.0, 20.0)).frame(40.0, 40.0), 20, 100));
    });
    // The shape ends at x 60. Two points further on, any alpha must come from the shadow, and 30
    // points further on there is none left.
    EXPECT_GT(test.pixel({ 62, 40 })[3], 20) << "the shadow shows beside the shape";
    EXPECT_EQ(test.pixel({ 90, 40 })[3], 0) << "but not far from it";
    expectNear(test.pixel({ 40, 40 }), { 255, 255, 255, 255 }, 1, "the shape over its shadow");
    // The blurred image covers x 100 to 140, so the first sample is its middle and the second lies
    // half a point inside its left edge.
    const Pixel centre = test.pixel({ 120, 40 }), edge = test.pixel({ 100.5, 40 });
    EXPECT_GT(centre[3], 240);
    EXPECT_LT(edge[3], 200) << "a blur with transparent edges fades them";
    const Pixel material = test.pixel({ 40, 120 });
    EXPECT_EQ(material[3], 255);
    EXPECT_GT(material[0], 240);
    // The fill behind has no green at all, so this much of it can come only from the material,
    // which covers the middle 20 points.
    EXPECT_GT(material[1], 100) << "the material lightens what lies behind";
}

TEST_F(PaintTest, AShadowKeepsAChildMovedOutsideItsFrame)
{
    auto test = make([] {
        // The bar sits in the middle of a frame of 40, at y 20, and is moved up to -20. Placed at
        // 100 it shows around y 80, above the frame, which starts at 100. A shadow that kept only
        // what lies within the frame would lose it.
        View pill = ZStack(Fill(Color::rgb(0, 0, 1)).frame(30.0, 10.0).offset(0, -40)).frame(40.0, 40.0).shadow(Color::black(), 2);
        return ZStack(StackOptions { Alignment::topLeading(), {} }, place(std::move(pill), 100, 100));
    });
    expectNear(test.pixel({ 120, 80 }), { 0, 0, 255, 255 }, 2, "the moved child is drawn where it went");
}

TEST_F(PaintTest, ScrollingMovesPaintedPixelsAndRepaintsOnlyWhatCameIntoView)
{
    auto test = make([] {
        std::vector<View> rows;
        for (int i = 0; i < 50; ++i) {
            rows.push_back(HStack(StackOptions { {}, 0.0 }, Fill(Color::rgb(i % 2, 0.5, 1 - i % 2)).frame(100.0, 30.0), Text("row " + std::to_string(i)).frame(100.0, 30.0)));
        }
        return VStack(StackOptions { {}, 0.0 }, Fill(Color::black()).frame(std::nullopt, 50.0), ScrollView(LazyVStack(StackOptions { {}, 0.0 }, std::move(rows))).id("scroll"));
    });
    Host& host = test.host();
    EXPECT_EQ(host.paint(), (PixelRect { 0, 0, 400, 400 }));
    EXPECT_TRUE(host.paint().isEmpty()) << "nothing changed";
    host.wheel(0, -1, 100, 200);
    const PixelRect damage = host.paint();
    // The black bar takes 50 points, which is 100 pixels, so the scroll view is the remaining 300
    // rows of pixels.
    EXPECT_EQ(damage, (PixelRect { 0, 100, 400, 300 })) << "only the scroll view";
    // This copy holds the picture made by the scroll. It must be taken before markDirty, as the
    // paint after it draws the same state anew for the comparison.
    const auto moved = host.copyRGBA({ 0, 0, 400, 400 });
    host.markDirty();
    host.update();
    host.paint();
    EXPECT_EQ(host.copyRGBA({ 0, 0, 400, 400 }), moved) << "moved pixels match a full repaint";
}

} // namespace
