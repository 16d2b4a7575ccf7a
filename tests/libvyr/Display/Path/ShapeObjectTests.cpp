// Shape and line objects: the dirty bits their setters leave, stroke widths, blends,
// resizing, appending to lines, and hit tests that follow the fill.

#include "../DisplayFixture.h"
#include "../ShapeFixture.h"

#include "Display/Paint/Vyr_GradientPaint.h"
#include "Display/Objects/Vyr_LineObject.h"
#include "Display/Geometry/Vyr_OpenPath.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Vyr;

namespace
{

TEST(ShapeObject, FillAndStrokeReplacementsInvalidateWhatChanged)
{
	VyrTest::DisplayGame game("");
	ASSERT_EQ(0, game.loadResult);
	TextureFactory& factory = game.display().GetTextureFactory();
	const struct
	{
		const char* what;
		// std::function is needed because the gradient case captures the texture factory, and a
		// capturing lambda does not convert to a plain function pointer.
		std::function<void(ShapeObject&)> change;
		// The exact bits expected, without the stage bounds flag. Comparing cases shows their
		// parts: a new colour adds 0x04 to the 0x12 of an equal fill, a gradient adds 0x01
		// instead, and a width change leaves 0x01 alone.
		uint16_t bits;
	} cases[] = {
		{"same colour fill", [](ShapeObject& s)
			{ s.SetFill(VyrTest::ColorPaint(0xFFFFFFFF)); },
			0x12},
		{"other colour fill", [](ShapeObject& s)
			{ s.SetFill(VyrTest::ColorPaint(0xFF0000FF)); },
			0x16},
		{"gradient fill", [&](ShapeObject& s)
			{ s.SetFill(GradientPaint::New(factory, 0xFF0000FF, 0xFFFF0000, 2, 0)); },
			0x13},
		{"no fill", [](ShapeObject& s)
			{ s.SetFill(nullptr); },
			0x16},
		{"first stroke", [](ShapeObject& s)
			{ s.SetStroke(VyrTest::ColorPaint(0xFFFFFFFF)); },
			0x17},
		{"fill colour", [](ShapeObject& s)
			{ s.SetFillColor(0xFF00FF00); },
			0x05},
		{"inner width", [](ShapeObject& s)
			{ s.SetInnerStrokeWidth(3); },
			0x01},
		{"outer width", [](ShapeObject& s)
			{ s.SetOuterStrokeWidth(3); },
			0x01},
	};
	for (const auto& c : cases)
	{
		VyrTest::FilledRect rect(game.allocator(), 10, 10);
		// Drops the bits left by construction, so that what remains afterwards comes from the one
		// change under test. Each case gets a new rectangle for the same reason.
		rect.ClearDirty(0xFFFF);
		c.change(rect);
		EXPECT_EQ(c.bits, rect.GetDirtyFlags() & ~DisplayObject::kStageBoundsFlag) << c.what;
	}

	// A first fill also asks for geometry; without a fill the colour has nowhere to go.
	RectObject* bare = RectObject::NewRect(game.allocator(), 10, 10);
	bare->ClearDirty(0xFFFF);
	bare->SetFillColor(0xFF0000FF);
	EXPECT_EQ(0, bare->GetDirtyFlags());
	bare->SetFill(VyrTest::ColorPaint(0xFF0000FF));
	EXPECT_EQ(0x17, bare->GetDirtyFlags() & ~DisplayObject::kStageBoundsFlag);
	delete bare;
}

TEST(ShapeObject, StrokeWidthsAndBlends)
{
	VyrTest::FilledRect rect(nullptr, 10, 10);
	// Each width fits a byte but their sum does not: 200 + 100 = 300, and 300 - 256 = 44.
	rect.SetInnerStrokeWidth(200);
	rect.SetOuterStrokeWidth(100);
	EXPECT_EQ(200, rect.GetInnerStrokeWidth());
	EXPECT_EQ(100, rect.GetOuterStrokeWidth());
	EXPECT_EQ(44, rect.GetStrokeWidth()) << "the sum is a byte";

	rect.SetStroke(VyrTest::ColorPaint(0xFFFFFFFF));
	rect.SetBlend(RenderTypes::kScreen);
	EXPECT_EQ(RenderTypes::kScreen, rect.GetBlend());
	EXPECT_EQ(RenderTypes::kScreen, rect.GetStroke()->GetBlend());
	// SetBlend reached both paints, but GetBlend answers from the fill, so with the fill gone it
	// reports kNormal and does not turn to the stroke.
	rect.SetFill(nullptr);
	EXPECT_EQ(RenderTypes::kNormal, rect.GetBlend());
}

TEST(ShapeObject, ResizingRegeneratesRectanglesAndScalesCircles)
{
	VyrTest::FilledRect rect(nullptr, 10, 10);
	rect.ClearDirty(0xFFFF);
	// A rectangle takes the new size into its own geometry, so its bounds grow to 40 and its scale
	// stays 1.
	rect.SetSelfBounds(40, 20);
	EXPECT_EQ(0x89, rect.GetDirtyFlags());
	Rect bounds;
	rect.GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(40, bounds.xMax - bounds.xMin);
	EXPECT_FLOAT_EQ(1, rect.GetGeometricProperty(DisplayObject::kScaleX));

	// A circle of radius 5 is 10 wide and cannot take a width of its own; asked for 20, the object
	// scales by 20 / 10 = 2 instead.
	ShapeObject circle(nullptr, ShapePath::NewCircle(nullptr, 5));
	circle.SetSelfBounds(20, 20);
	circle.GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(10, bounds.xMax - bounds.xMin) << "the circle keeps its radius";
	EXPECT_FLOAT_EQ(2, circle.GetGeometricProperty(DisplayObject::kScaleX));
}

TEST(RectObject, CornerOffsetsMakeItProjectiveButAnchorByItsSides)
{
	VyrTest::FilledRect rect(nullptr, 20, 10);
	EXPECT_FALSE(rect.IsProjective());
	rect.GetRectPath().GetRectTesselator()->SetCornerOffset(0, -5);
	EXPECT_TRUE(rect.IsProjective());
	Rect core;
	// The anchor box ignores the corner offset and stays at half the width of 20 on either side.
	rect.GetSelfBoundsForAnchor(core);
	EXPECT_FLOAT_EQ(-10, core.xMin);
	EXPECT_FLOAT_EQ(10, core.xMax);
}

TEST(LineObject, AppendWidthAndStroke)
{
	VyrTest::DisplayGame game("");
	ASSERT_EQ(0, game.loadResult);
	LineObject* line = LineObject::NewLine(game.allocator(), 0, 0, 10, 0);
	game.stage().Insert(-1, line, false);
	line->SetStroke(VyrTest::ColorPaint(0xFFFFFFFF));
	line->SetStrokeWidth(2);
	line->Translate(100, 50);
	// Append takes coordinates in the parent's space: with the line moved to (100, 50), the point
	// (110, 60) is stored as (10, 10).
	EXPECT_TRUE(line->Append(110, 60));
	// A reference to the path's own array, so the length check after the refused NaN point sees
	// the current state.
	const VertexArray& points = line->GetPath().GetPoints();
	ASSERT_EQ(3, points.Length());
	EXPECT_FLOAT_EQ(10, points[2].x);
	EXPECT_FLOAT_EQ(10, points[2].y);
	EXPECT_FALSE(line->Append(NAN, 1));
	EXPECT_EQ(3, points.Length());

	line->ClearDirty(0xFFFF);
	line->SetStrokeWidth(2);
	EXPECT_EQ(0, line->GetDirtyFlags()) << "the same width";
	// Negative and NaN widths both end up as 0 rather than being kept or ignored.
	for (const float bad : {-3.f, NAN})
	{
		line->SetStrokeWidth(bad);
		EXPECT_EQ(0.f, line->GetStrokeWidth());
	}
	line->SetBlend(RenderTypes::kMultiply);
	EXPECT_EQ(RenderTypes::kMultiply, line->GetBlend());

	// Anchoring segments outside legacy mode follows the flag.
	EXPECT_FALSE(line->ShouldOffsetWithAnchor());
	line->SetAnchorSegments(true);
	EXPECT_TRUE(line->ShouldOffsetWithAnchor());

	// The loop above left the width at 0, so a real width is needed again before the line has a
	// stroke to draw.
	line->SetStrokeWidth(4);
	EXPECT_GT(game.RenderFrame(), 0);
	EXPECT_GT(line->GetPath().GetStrokeGeometry()->GetVerticesUsed(), 0u);
}

// Hits follow the fill geometry: a transparent fill counts only for hit-testable objects.
TEST(ShapeObject, HitTestsFollowTheFill)
{
	VyrTest::DisplayGame game("application = { content = { width = 320, height = 480 } }");
	ASSERT_EQ(0, game.loadResult);
	const struct
	{
		const char* what;
		uint32_t fill;
		bool withFill;
		// Lets a fill that cannot be seen, through its own alpha or the object's, still take hits.
		bool hitTestable;
		uint8_t alpha;
		bool stroke;
		bool hitCentre;
		bool hitRim;
	} cases[] = {
		{"opaque fill", 0xFFFFFFFF, true, false, 255, false, true, false},
		{"transparent fill", 0x00FFFFFF, true, false, 255, false, false, false},
		{"transparent, hit-testable", 0x00FFFFFF, true, true, 255, false, true, false},
		{"invisible, hit-testable", 0xFFFFFFFF, true, true, 0, false, true, false},
		{"no fill, stroked", 0, false, false, 255, true, false, true},
	};
	for (const auto& c : cases)
	{
		// Once moved, the square covers 80 to 120 on both axes and the outer stroke reaches 126,
		// so x = 123 lies in the stroke and outside the fill.
		RectObject* rect = RectObject::NewRect(game.allocator(), 40, 40);
		if (c.withFill)
		{
			rect->SetFill(VyrTest::ColorPaint(c.fill));
		}
		if (c.stroke)
		{
			rect->SetStroke(VyrTest::ColorPaint(0xFFFFFFFF));
			rect->SetOuterStrokeWidth(6);
		}
		rect->SetHitTestable(c.hitTestable);
		rect->SetAlpha(c.alpha);
		game.stage().Insert(-1, rect, false);
		rect->Translate(100, 100);
		// Hits are tested against generated geometry, so a frame has to be drawn first.
		game.RenderFrame();
		EXPECT_EQ(c.hitCentre, rect->HitTest(100, 100)) << c.what;
		EXPECT_EQ(c.hitRim, rect->HitTest(123, 100)) << c.what << ", in the stroke";
		EXPECT_FALSE(rect->HitTest(200, 200)) << c.what;
		// The object leaves the stage before it is deleted, so that the stage holds no pointer to
		// it and the next case is tested alone.
		game.stage().Remove(game.stage().Find(rect));
		delete rect;
	}
}

} // namespace
