// Vertex counts, joins and triangulations of the tesselators, and how they take bad input.

#include "Display/Geometry/Vyr_TesselatorCircle.h"
#include "Display/Geometry/Vyr_TesselatorLine.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"
#include "Display/Geometry/Vyr_TesselatorRoundedRect.h"
#include "Display/Geometry/Vyr_Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Vyr;

namespace
{

// Stand for input that a caller might compute by accident. NaN fails each ordered comparison, so a
// check written as radius > 0 rejects it while one written as radius <= 0 lets it through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

VertexArray Points(std::vector<Vertex2> points)
{
	VertexArray out(nullptr);
	for (const Vertex2& point : points)
	{
		out.Append(point);
	}
	return out;
}

float Distance(Vertex2 a, Vertex2 b)
{
	return std::hypot(a.x - b.x, a.y - b.y);
}

// An empty array passes, so the tests that expect no vertices also check the length.
bool AllFinite(const VertexArray& points)
{
	for (const Vertex2& point : points)
	{
		if (!std::isfinite(point.x) || !std::isfinite(point.y))
		{
			return false;
		}
	}
	return true;
}

} // namespace

TEST(Tesselator, SubdivisionDepthByRadius)
{
	// From 8 upward each doubling of the radius adds one level: 8 gives 2, 16 gives 3, and 512
	// reaches the cap of 8, which infinity also gets. Zero, negative and NaN radii fall back to 1.
	// Below 8 the depth isn't monotonic: 7 gives 2 but 7.5 gives 1, so the rows on both sides of
	// each step matter.
	const struct
	{
		float radius;
		int depth;
	} cases[] = {
		{0, 1},
		{-5, 1},
		{kNaN, 1},
		{3.9f, 1},
		{4, 2},
		{7, 2},
		{7.5f, 1},
		{8, 2},
		{15.9f, 2},
		{16, 3},
		{32, 4},
		{64, 5},
		{100, 5},
		{128, 6},
		{256, 7},
		{511, 7},
		{512, 8},
		{10000, 8},
		{kInfinity, 8},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(c.depth, Tesselator::SubdivisionDepth(c.radius)) << "radius " << c.radius;
	}
}

TEST(Tesselator, CircleCountsMatchTheirEstimates)
{
	// With n as 2 to the power of the subdivision depth, the fill has 16n - 14 vertices and the
	// stroke 8n + 2. Radius 5 has depth 2, so n is 4 and the counts are 50 and 34. Radius 10000
	// hits the depth cap, so n is 256 and the counts are 4082 and 2050.
	const struct
	{
		float radius;
		int fill;
		int stroke;
	} cases[] = {{5, 50, 34}, {100, 498, 258}, {2, 18, 18}, {10000, 4082, 2050}};
	for (const auto& c : cases)
	{
		TesselatorCircle circle(c.radius);
		// The outer width keeps its default, so the ring runs from radius - 1 to the radius
		// itself.
		circle.SetInnerWidth(1);
		VertexArray fill(nullptr), stroke(nullptr);
		circle.GenerateFill(fill);
		circle.GenerateStroke(stroke);
		EXPECT_EQ(c.fill, circle.GetFillVertexCount()) << c.radius;
		EXPECT_EQ(c.fill, fill.Length()) << c.radius;
		EXPECT_EQ(c.stroke, circle.GetStrokeVertexCount()) << c.radius;
		EXPECT_EQ(c.stroke, stroke.Length()) << c.radius;
		// The strip alternates rim points and the centre; the stroke inner and outer rings.
		for (int i = 0; i < fill.Length(); i += 2)
		{
			// The tolerance scales with the radius because float rounding does: 0.00002 at radius
			// 2, but 0.1 at 10000.
			ASSERT_NEAR(c.radius, Distance(fill[i], {0, 0}), c.radius * 1e-5f);
			ASSERT_EQ(0.f, Distance(fill[i + 1], {0, 0}));
		}
		for (int i = 0; i < stroke.Length(); i += 2)
		{
			ASSERT_NEAR(c.radius - 1, Distance(stroke[i], {0, 0}), c.radius * 1e-5f);
			ASSERT_NEAR(c.radius, Distance(stroke[i + 1], {0, 0}), c.radius * 1e-5f);
		}
	}
}

// The estimate goes by the circle's own radius: 5 has depth 2, giving 8 * 4 + 2 = 34. The
// generated ring matches the depth of its outer edge: 5 + 20 = 25 has depth 3, giving 8 * 8 + 2 =
// 66. The estimate is therefore no upper bound on what GenerateStroke writes.
TEST(Tesselator, WideOuterStrokeOutgrowsTheEstimate)
{
	TesselatorCircle circle(5);
	circle.SetOuterWidth(20);
	VertexArray stroke(nullptr);
	circle.GenerateStroke(stroke);
	EXPECT_EQ(34, circle.GetStrokeVertexCount());
	EXPECT_EQ(66, stroke.Length());
}

TEST(Tesselator, CircleTextureSpansTheUnitSquare)
{
	TesselatorCircle circle(50);
	VertexArray uv(nullptr);
	circle.GenerateFillTexture(uv, Transform());
	ASSERT_EQ(circle.GetFillVertexCount(), uv.Length());
	// The first rim point lies at angle zero, the middle of the right edge of the unit square. The
	// vertex after it is the centre, as in the fill strip, so the two arrays can be read with the
	// same index.
	EXPECT_FLOAT_EQ(1.f, uv[0].x);
	EXPECT_FLOAT_EQ(0.5f, uv[0].y);
	EXPECT_FLOAT_EQ(0.5f, uv[1].x);
	EXPECT_FLOAT_EQ(0.5f, uv[1].y);
}

TEST(Tesselator, BadCircleRadiiGiveNoArea)
{
	// Each of these radii acts as zero: the strip keeps its shape, but with no extent. The count
	// of 18 is that of depth 1, so infinity has to be replaced before the depth is chosen; taken
	// as it is, it would give depth 8 and 4082 vertices.
	for (const float radius : {0.f, -10.f, kNaN, kInfinity})
	{
		TesselatorCircle circle(radius);
		VertexArray fill(nullptr);
		circle.GenerateFill(fill);
		EXPECT_EQ(18, fill.Length());
		EXPECT_TRUE(AllFinite(fill));
		Rect bounds;
		circle.GetSelfBounds(bounds);
		EXPECT_EQ(0.f, bounds.Width());
	}
}

TEST(Tesselator, RoundedRectClampsItsRadius)
{
	// The radius is limited to half the shorter side, so 50 in a 100 x 40 box becomes 20. Without
	// a usable radius the shape is a plain rectangle strip of 4 vertices. Otherwise the fill has
	// (n - 1) * 16 + 14 vertices, where n is 2 to the power of the depth: radius 10 has depth 2,
	// so n is 4 and the count is 62.
	const struct
	{
		float width, height, radius;
		float effective;
		int fill;
	} cases[] = {
		{100, 40, 50, 20, (8 - 1) * 16 + 14}, // depth 3 at radius 20
		{100, 40, 0, 0, 4},
		{100, 40, -3, 0, 4},
		{100, 40, kNaN, 0, 4},
		{100, 100, 10, 10, (4 - 1) * 16 + 14},
	};
	for (const auto& c : cases)
	{
		TesselatorRoundedRect rect(c.width, c.height, c.radius);
		EXPECT_FLOAT_EQ(c.effective, rect.GetEffectiveRadius());
		VertexArray fill(nullptr);
		rect.GenerateFill(fill);
		EXPECT_EQ(c.fill, rect.GetFillVertexCount());
		EXPECT_EQ(c.fill, fill.Length());
		EXPECT_TRUE(AllFinite(fill));
		for (const Vertex2& point : fill)
		{
			// Rounded corners must stay inside the box; the small margin is for float rounding.
			ASSERT_LE(std::fabs(point.x), c.width * 0.5f + 1e-3f);
			ASSERT_LE(std::fabs(point.y), c.height * 0.5f + 1e-3f);
		}
	}
}

TEST(Tesselator, RoundedRectStrokeCountAndClosure)
{
	TesselatorRoundedRect rect(100, 100, 10);
	rect.SetInnerWidth(2);
	rect.SetOuterWidth(2);
	VertexArray stroke(nullptr);
	rect.GenerateStroke(stroke);
	// Each of the four corners has 4 + 1 points and each point gives an inner and an outer vertex,
	// which makes 40; the closing pair makes 42. The outer corner radius of 12 has the same depth
	// as 10, so here the estimate and the generated count agree.
	EXPECT_EQ((4 + 1) * 8 + 2, rect.GetStrokeVertexCount());
	EXPECT_EQ(rect.GetStrokeVertexCount(), stroke.Length());
	// The last pair closes the ring where the first began.
	EXPECT_NEAR(stroke[0].x, stroke[stroke.Length() - 2].x, 1e-4f);
	EXPECT_NEAR(stroke[0].y, stroke[stroke.Length() - 2].y, 1e-4f);
	// Odd entries are on the outer edge: half the width, 50, plus the outer width of 2.
	EXPECT_NEAR(52.f, stroke[1].x, 1e-4f);
}

TEST(Tesselator, RectFillStrokeAndOffsets)
{
	TesselatorRect rect(20, 10);
	rect.SetInnerWidth(1);
	rect.SetOuterWidth(2);
	VertexArray fill(nullptr), stroke(nullptr);
	rect.GenerateFill(fill);
	rect.GenerateStroke(stroke);
	ASSERT_EQ(4, fill.Length());
	// The fill strip starts at the top-left corner and goes on to the bottom-left one.
	EXPECT_FLOAT_EQ(-10.f, fill[0].x);
	EXPECT_FLOAT_EQ(5.f, fill[1].y);
	ASSERT_EQ(10, stroke.Length());
	// The stroke alternates inner and outer points for each corner. Around the left side at -10,
	// the inner width of 1 gives -9 and the outer width of 2 gives -12. Entry 3 is the outer point
	// of the bottom-left corner, at 5 + 2 = 7.
	EXPECT_FLOAT_EQ(-9.f, stroke[0].x);
	EXPECT_FLOAT_EQ(-12.f, stroke[1].x);
	EXPECT_FLOAT_EQ(7.f, stroke[3].y);

	// Moves the top-left corner alone, from -10 to -5. The bounds checked below still start at
	// -10, because the bottom-left corner hasn't moved.
	rect.SetCornerOffset(TesselatorRect::kX1, 5);
	EXPECT_TRUE(rect.HasCornerOffsets());
	fill.Clear();
	rect.GenerateFill(fill);
	EXPECT_FLOAT_EQ(-5.f, fill[0].x);
	stroke.Clear();
	rect.GenerateStroke(stroke);
	EXPECT_EQ(10, stroke.Length()); // a closed line over four corners
	Rect core, bounds;
	rect.GetCoreBounds(core);
	rect.GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(-10.f, core.xMin);
	EXPECT_FLOAT_EQ(-10.f, bounds.xMin);

	// Infinite, negative and NaN sizes are ignored, and the last good size stays in force.
	rect.SetWidth(kInfinity);
	rect.SetHeight(-4);
	rect.SetWidth(kNaN);
	EXPECT_FLOAT_EQ(20.f, rect.GetWidth());
	EXPECT_FLOAT_EQ(10.f, rect.GetHeight());

	// Corner 2 is the bottom-left one, so its y goes from 5 to 8 and takes the bounds with it.
	rect.SetCornerOffset(TesselatorRect::kY2, 3);
	rect.GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(8.f, bounds.yMax);
	// An offset this small counts as zero, so clearing the other one leaves the rectangle without
	// offsets.
	rect.SetCornerOffset(TesselatorRect::kX1, 1e-9f);
	rect.SetCornerOffset(TesselatorRect::kY2, 0);
	EXPECT_FALSE(rect.HasCornerOffsets());
}

TEST(Tesselator, ProjectiveFactorsOfATrapezoid)
{
	// The top edge pulled in by a quarter on each side: the diagonals cross a third of
	// the way down, so the top corners are half as far from it as the bottom ones.
	TesselatorRect rect(100, 100);
	// Offsets are numbered around the outline: 1 top left, 2 bottom left, 3 bottom right, 4 top
	// right. Vertices follow the strip instead: top left, bottom left, top right, bottom right.
	// Corner 4 is therefore vertex 2.
	rect.SetCornerOffset(TesselatorRect::kX1, 25);
	rect.SetCornerOffset(TesselatorRect::kX4, -25);
	VertexArray uv(nullptr);
	rect.GenerateFillTexture(uv, Transform());
	// Each factor is the whole diagonal divided by the part beyond the crossing point. A top
	// corner has two thirds of its diagonal beyond it, giving 1 / (2/3) = 1.5; a bottom corner has
	// one third, giving 3.
	const float expected[4] = {1.5f, 3.f, 1.5f, 3.f};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_NEAR(expected[i], rect.GetProjectiveFactor(i), 1e-5f) << i;
	}

	// Once the offset is back to zero the factor is 1. The diagonal formula would give 2 for a
	// square, so a rectangle without offsets has to bypass it.
	TesselatorRect square(100, 100);
	square.SetCornerOffset(TesselatorRect::kX1, 10);
	square.SetCornerOffset(TesselatorRect::kX1, 0);
	uv.Clear();
	square.GenerateFillTexture(uv, Transform());
	EXPECT_FLOAT_EQ(1.f, square.GetProjectiveFactor(0));
}

TEST(Tesselator, RectTextureScaleAndTransform)
{
	TesselatorRect rect(10, 10);
	// Scaling works about the centre of the texture: a factor of 2 turns the range 0 to 1 into
	// -0.5 to 1.5.
	rect.SetTextureScale(2, 0);
	VertexArray uv(nullptr);
	rect.GenerateFillTexture(uv, Transform());
	EXPECT_FLOAT_EQ(-0.5f, uv[0].x);
	EXPECT_FLOAT_EQ(0.f, uv[0].y); // a zero factor reads as 1
	EXPECT_FLOAT_EQ(1.5f, uv[3].x);

	TesselatorRect moved(10, 10);
	Transform transform;
	transform.Translate(0.25f, 0);
	uv.Clear();
	moved.GenerateFillTexture(uv, transform);
	EXPECT_FLOAT_EQ(0.25f, uv[0].x);
}

namespace
{

VertexArray StrokeOf(const VertexArray& points, TesselatorLine::Mode mode, float inner, float outer)
{
	TesselatorLine line(points, mode);
	line.SetInnerWidth(inner);
	line.SetOuterWidth(outer);
	VertexArray out(nullptr);
	line.GenerateStroke(out);
	return out;
}

// A polyline from (-1000, 0) to the origin, then 1000 long at the given turn.
VertexArray Turn(float degrees, float nextLength)
{
	// The first segment runs along +x, so the turn angle is also the direction of the second
	// segment.
	const float radians = degrees * 3.14159265f / 180.f;
	return Points({{-1000, 0}, {0, 0}, {nextLength * std::cos(radians), nextLength * std::sin(radians)}});
}

} // namespace

TEST(Tesselator, LineJoinsByTurn)
{
	// Half the width is 5. At 90 degrees the miter reaches 5 * 1.414 = 7.07 and takes one pair of
	// vertices. At 170 degrees a full miter would reach about 57, so it is clipped, and at 179 it
	// becomes a bevel that stays at 5. The row with a next segment of 5 is a bevel because 7.07 is
	// longer than that segment.
	const struct
	{
		float degrees;
		float nextLength;
		int joinVertices;
		bool reachesPastWidth; // a miter or clipped join reaches out past the width
	} cases[] = {
		{90, 1000, 2, true},
		{-90, 1000, 2, true},
		{170, 1000, 4, true},
		{-170, 1000, 4, true},
		{179, 1000, 4, false},
		{-179, 1000, 4, false},
		{90, 5, 4, false}, // shorter than the miter: bevel
		{0, 1000, 0, false},
	};
	for (const auto& c : cases)
	{
		const VertexArray points = Turn(c.degrees, c.nextLength);
		const VertexArray out = StrokeOf(points, TesselatorLine::kOpen, 5, 5);
		ASSERT_EQ(4 + c.joinVertices, out.Length()) << c.degrees;
		float reach = 0;
		// The first pair belongs to the start of the line, so the join begins at index 2.
		for (int i = 2; i < 2 + c.joinVertices; i++)
		{
			reach = std::fmax(reach, Distance(out[i], {0, 0}));
		}
		if (c.joinVertices)
		{
			EXPECT_EQ(c.reachesPastWidth, reach > 5.5f) << c.degrees << " reach " << reach;
		}
		EXPECT_TRUE(AllFinite(out));
	}
}

TEST(Tesselator, ClippedJoinsKeepEachWidthOnItsSide)
{
	// Inner width 1, outer 3: the unclipped corners of a clipped join sit at their own
	// side's width from the joint, whichever way the line turns.
	const VertexArray left = StrokeOf(Turn(170, 1000), TesselatorLine::kOpen, 1, 3);
	// Even entries are inner and odd ones outer. On this turn the outer side is clipped and the
	// inner pair stays at width 1; on the opposite turn below the roles swap, and the outer pair
	// stays at 3.
	ASSERT_EQ(8, left.Length());
	EXPECT_NEAR(1.f, Distance(left[2], {0, 0}), 1e-3f);
	EXPECT_NEAR(1.f, Distance(left[4], {0, 0}), 1e-3f);
	EXPECT_GT(Distance(left[3], {0, 0}), 3.5f);

	const VertexArray right = StrokeOf(Turn(-170, 1000), TesselatorLine::kOpen, 1, 3);
	ASSERT_EQ(8, right.Length());
	EXPECT_NEAR(3.f, Distance(right[3], {0, 0}), 1e-3f);
	EXPECT_NEAR(3.f, Distance(right[5], {0, 0}), 1e-3f);
	EXPECT_GT(Distance(right[2], {0, 0}), 1.5f);
}

TEST(Tesselator, CollinearAndDegenerateLines)
{
	const VertexArray collinear = Points({{0, 0}, {10, 0}, {20, 0}});
	TesselatorLine line(collinear, TesselatorLine::kOpen);
	// The count allows for a join at the middle point, but generating drops it because the line
	// doesn't turn there, leaving the two end pairs.
	EXPECT_EQ(8, line.GetStrokeVertexCount());
	EXPECT_EQ(4, StrokeOf(collinear, TesselatorLine::kOpen, 1, 1).Length());

	// Repeated points collapse, so the row with a doubled corner gives 4 end vertices and one
	// miter pair. A closed line needs more than two distinct points. The closed square gives four
	// pairs and a closing pair; an extra point along one side leaves that at 10.
	const struct
	{
		std::vector<Vertex2> points;
		TesselatorLine::Mode mode;
		int count;
	} cases[] = {
		{{}, TesselatorLine::kOpen, 0},
		{{{1, 1}}, TesselatorLine::kOpen, 0},
		{{{1, 1}, {1, 1}}, TesselatorLine::kOpen, 0},
		{{{kNaN, 0}, {1, 1}}, TesselatorLine::kOpen, 0},
		{{{0, 0}, {kInfinity, 0}}, TesselatorLine::kOpen, 0},
		{{{0, 0}, {10, 0}, {10, 0}, {10, 10}}, TesselatorLine::kOpen, 6},
		{{{0, 0}, {10, 0}}, TesselatorLine::kClosed, 0},
		{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, TesselatorLine::kClosed, 10},
		{{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {0, 10}}, TesselatorLine::kClosed, 10},
	};
	for (const auto& c : cases)
	{
		const VertexArray out = StrokeOf(Points(c.points), c.mode, 1, 1);
		EXPECT_EQ(c.count, out.Length()) << c.points.size() << " points, mode " << c.mode;
		EXPECT_TRUE(AllFinite(out));
	}
}

TEST(Tesselator, StrokeTextureRunsAlongTheStrip)
{
	TesselatorLine line(Points({{0, 0}, {1, 0}}), TesselatorLine::kOpen);
	VertexArray uv(nullptr);
	// The output length follows the requested vertex count, not the line, whose own stroke would
	// have 4 vertices. A count of 2 is a single pair with no length to run along, and gives
	// nothing.
	line.GenerateStrokeTexture(uv, 8);
	ASSERT_EQ(8, uv.Length());
	EXPECT_FLOAT_EQ(1.f, uv[0].y);
	EXPECT_FLOAT_EQ(0.5f, uv[2].x);
	EXPECT_FLOAT_EQ(1.f, uv[7].x);
	uv.Clear();
	line.GenerateStrokeTexture(uv, 2);
	EXPECT_EQ(0, uv.Length());
}

TEST(Tesselator, WidthsIgnoreRealNegatives)
{
	TesselatorLine line(Points({}), TesselatorLine::kOpen);
	line.SetInnerWidth(3);
	// A real negative is ignored and 3 stays, while a tiny negative such as a rounding error is
	// stored as zero. SetWidth splits the total evenly, so 8 gives 4 on each side.
	line.SetInnerWidth(-1);
	EXPECT_FLOAT_EQ(3.f, line.GetInnerWidth());
	line.SetInnerWidth(-1e-9f);
	EXPECT_FLOAT_EQ(0.f, line.GetInnerWidth());
	line.SetWidth(8);
	EXPECT_FLOAT_EQ(4.f, line.GetInnerWidth());
	EXPECT_FLOAT_EQ(4.f, line.GetOuterWidth());
}

namespace
{

// The area is signed: (0, 0), (10, 0), (0, 10) gives 50, and swapping the last two points gives
// -50.
float TriangleArea(Vertex2 a, Vertex2 b, Vertex2 c)
{
	return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
}

} // namespace

TEST(Tesselator, PolygonTriangulatesEitherWinding)
{
	// A simple polygon of n points gives n - 2 triangles, so the concave one with 5 points gives 9
	// vertices.
	const std::vector<Vertex2> square = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
	const std::vector<Vertex2> reversed(square.rbegin(), square.rend());
	const std::vector<Vertex2> concave = {{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}};
	const struct
	{
		std::vector<Vertex2> points;
		int vertices;
	} cases[] = {{square, 6}, {reversed, 6}, {concave, 9}};
	for (const auto& c : cases)
	{
		TesselatorPolygon polygon(nullptr);
		for (const Vertex2& point : c.points)
		{
			polygon.GetPoints().Append(point);
		}
		VertexArray fill(nullptr);
		polygon.GenerateFill(fill);
		ASSERT_EQ(c.vertices, fill.Length());
		EXPECT_EQ(c.vertices, polygon.GetFillVertexCount());
		float area = 0;
		for (int i = 0; i < fill.Length(); i += 3)
		{
			const float triangle = TriangleArea(fill[i], fill[i + 1], fill[i + 2]);
			// The triangles come out with one winding whichever way the outline was listed.
			// Checking the sign also keeps the sum honest, since a flipped triangle could
			// otherwise cancel out an excess.
			EXPECT_GT(triangle, 0.f);
			area += triangle;
		}
		float expected = 0;
		for (size_t i = 0; i < c.points.size(); i++)
		{
			const Vertex2 a = c.points[i], b = c.points[(i + 1) % c.points.size()];
			expected += (a.x * b.y - b.x * a.y) * 0.5f;
		}
		// The outline's area is negative for the reversed square. For the concave shape it is 250;
		// triangles that also covered the notch would add up to more.
		EXPECT_FLOAT_EQ(std::fabs(expected), area);
	}
}

TEST(Tesselator, BadPolygonsFailCleanly)
{
	// The bow tie's edges cross at (5, 5) and its two halves have opposite windings, so its signed
	// area is zero, like that of the collinear points. An empty polygon also counts as failed.
	const std::vector<Vertex2> cases[] = {
		{},
		{{0, 0}, {1, 1}},
		{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, // a bow tie
		{{0, 0}, {10, 0}, {kNaN, 10}},
		{{0, 0}, {kInfinity, 0}, {0, 10}},
		{{0, 0}, {5, 0}, {10, 0}}, // no area
	};
	for (const auto& points : cases)
	{
		TesselatorPolygon polygon(nullptr);
		for (const Vertex2& point : points)
		{
			polygon.GetPoints().Append(point);
		}
		VertexArray fill(nullptr), uv(nullptr);
		polygon.GenerateFill(fill);
		polygon.GenerateFillTexture(uv, Transform());
		EXPECT_EQ(0, fill.Length()) << points.size();
		EXPECT_EQ(0, uv.Length());
		EXPECT_EQ(0, polygon.GetFillVertexCount());
		EXPECT_TRUE(polygon.HasFailed());
		Rect bounds;
		polygon.GetSelfBounds(bounds);
		EXPECT_TRUE(bounds.IsEmpty());
	}
}

TEST(Tesselator, PolygonTriangulationIsCachedUntilInvalidated)
{
	TesselatorPolygon polygon(nullptr);
	Array<uint32_t> indices(nullptr);
	// The triangulation also goes to this caller's array, which is declared after the polygon but
	// must stay alive for each call that may triangulate.
	polygon.SetIndexList(&indices);
	for (const Vertex2 point : {Vertex2{0, 0}, Vertex2{0, 10}, Vertex2{10, 10}, Vertex2{10, 0}})
	{
		polygon.GetPoints().Append(point);
	}
	VertexArray fill(nullptr);
	for (int frame = 0; frame < 3; frame++)
	{
		fill.Clear();
		polygon.GenerateFill(fill);
		polygon.GetFillVertexCount();
	}
	// Repeated fills and counts share one triangulation.
	EXPECT_EQ(1u, polygon.GetTriangulationCount());
	ASSERT_EQ(6, indices.Length());
	for (int i = 0; i < 6; i++)
	{
		// Indices refer to the points in the order they were added, even though this outline is
		// listed with the negative winding.
		const Vertex2 source = polygon.GetPoints()[(int32_t)indices[i]];
		EXPECT_EQ(source.x, fill[i].x);
		EXPECT_EQ(source.y, fill[i].y);
	}
	Rect bounds;
	polygon.GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(10.f, bounds.Width());

	// Points can be edited in place, so the caller has to call Invalidate afterwards. Asking for
	// the bounds is then enough to triangulate again.
	polygon.GetPoints()[2] = {20, 10};
	polygon.Invalidate();
	polygon.GetSelfBounds(bounds);
	EXPECT_EQ(2u, polygon.GetTriangulationCount());
	EXPECT_FLOAT_EQ(20.f, bounds.Width());
}

TEST(Tesselator, PolygonStrokeIsAClosedLoop)
{
	TesselatorPolygon polygon(nullptr);
	for (const Vertex2 point : {Vertex2{0, 0}, Vertex2{10, 0}, Vertex2{10, 10}, Vertex2{0, 10}})
	{
		polygon.GetPoints().Append(point);
	}
	polygon.SetInnerWidth(1);
	polygon.SetOuterWidth(1);
	VertexArray stroke(nullptr);
	polygon.GenerateStroke(stroke);
	EXPECT_EQ(10, polygon.GetStrokeVertexCount());
	EXPECT_EQ(10, stroke.Length());
	// The fifth pair repeats the first exactly, so the loop closes without a gap.
	EXPECT_EQ(stroke[0].x, stroke[8].x);
	EXPECT_EQ(stroke[1].y, stroke[9].y);
}
