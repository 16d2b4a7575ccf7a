// Outlines checked and split into convex pieces, and the bodies made from them.

#include "PhysicsFixture.h"

#include "Physics/Vyr_ConvexSplitter.h"

#include <cmath>
#include <random>

namespace
{

namespace Splitter = Vyr::ConvexSplitter;
using Splitter::Point;
using Splitter::Polygon;

// Writes a polygon as "(x, y)" pairs with a space between, so pieces can be compared and shown as
// text. %g drops trailing zeros: 20.0f appears as 20.
std::string Text(const Polygon& polygon)
{
	std::string text;
	for (const Point& p : polygon)
	{
		char buffer[64];
		std::snprintf(buffer, sizeof(buffer), "%s(%g, %g)", text.empty() ? "" : " ", p.x, p.y);
		text += buffer;
	}
	return text;
}

// The shoelace formula, whose sign follows the order of the points. The square (0, 0) (10, 0) (10,
// 10) (0, 10) sums to 200 and gives 100; walked the other way it gives -100.
float Area(const Polygon& polygon)
{
	float twice = 0.0f;
	for (size_t i = 0; i < polygon.size(); ++i)
	{
		const Point& p = polygon[i];
		const Point& q = polygon[(i + 1) % polygon.size()];
		twice += p.x * q.y - q.x * p.y;
	}
	return 0.5f * twice;
}

// A negative turn at three successive points means a reflex corner. Zero passes, so collinear
// points are allowed.
bool IsConvex(const Polygon& polygon)
{
	for (size_t i = 0; i < polygon.size(); ++i)
	{
		// The remainders wrap round, so the corners at the last and the first point are tested
		// too.
		if (Splitter::TurnValue(polygon[i], polygon[(i + 1) % polygon.size()], polygon[(i + 2) % polygon.size()]) < 0)
		{
			return false;
		}
	}
	return true;
}

// The reversed square and outlines of one or two points share code 2, while an empty outline
// counts as usable. Of the two crossing outlines, the bow tie gets 3 because its edge (10, 10) to
// (10, 0) has both other points on the negative side.
TEST(ConvexSplitter, CheckCodes)
{
	struct Case
	{
		const char* name;
		Polygon outline;
		int expected;
	};
	const Case cases[] = {
		{"clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0},
		{"the other way round", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2},
		{"self-crossing", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 3},
		{"crossing, every edge with a vertex on its positive side", {{0, 0}, {20, 0}, {20, 20}, {10, -5}, {0, 20}}, 1},
		{"empty", {}, 0},
		{"one point", {{3, 3}}, 2},
		{"two points", {{0, 0}, {10, 0}}, 2},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.expected, Splitter::CheckOutline(c.outline)) << c.name;
	}
}

// The comparison is exact: the number of pieces, their order and the point each starts with all
// count. For the L, the cut from the reflex corner (10, 10) runs along y = 10 and adds the point
// (0, 10), giving areas of 200 and 100.
TEST(ConvexSplitter, Splits)
{
	struct Case
	{
		const char* name;
		Polygon outline;
		std::vector<std::string> pieces;
	};
	const Case cases[] = {
		{"a convex outline is one piece", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {"(0, 0) (10, 0) (10, 10) (0, 10)"}},
		{"collinear points are no reflex vertex", {{0, 0}, {5, 0}, {10, 0}, {10, 10}},
			{"(0, 0) (5, 0) (10, 0) (10, 10)"}},
		{"the L", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
			{"(0, 0) (20, 0) (20, 10) (0, 10)", "(0, 10) (10, 10) (10, 20) (0, 20)"}},
		{"an empty outline is one empty piece", {}, {""}},
	};
	for (const Case& c : cases)
	{
		std::vector<std::string> pieces;
		for (const Polygon& piece : Splitter::Split(c.outline))
		{
			pieces.push_back(Text(piece));
		}
		EXPECT_EQ(c.pieces, pieces) << c.name;
	}
}

// Star-shaped outlines around a centre, clockwise on screen: the check passes for most, and
// every split ends with convex pieces inside the outline's bounds.
TEST(ConvexSplitter, RandomOutlinesEndInConvexPieces)
{
	// A fixed seed repeats the engine's numbers, but the distribution's results are up to the
	// standard library, so the outlines may differ between toolchains.
	std::mt19937 random(49);
	std::uniform_real_distribution<float> radius(20.0f, 100.0f);
	int usable = 0;
	for (int round = 0; round < 300; ++round)
	{
		// Between 3 and 32 points.
		int n = 3 + int(random() % 30);
		Polygon outline;
		for (int i = 0; i < n; ++i)
		{
			float angle = float(2.0 * M_PI * i / n);
			float r = radius(random);
			outline.push_back({std::round(r * std::cos(angle)), std::round(r * std::sin(angle))});
		}
		// Outlines that fail the check are skipped; the final count of more than 250 in 300 keeps
		// the test from passing by skipping.
		if (Splitter::CheckOutline(outline) != 0)
		{
			continue;
		}
		++usable;
		float area = 0.0f;
		for (const Polygon& piece : Splitter::Split(outline))
		{
			// Areas are signed, so a gap, an overlap or a piece in reverse order all show up in
			// the sum.
			area += Area(piece);
			EXPECT_TRUE(IsConvex(piece)) << Text(piece) << " of " << Text(outline);
			for (const Point& p : piece)
			{
				EXPECT_LE(std::fabs(p.x), 100.5f);
				EXPECT_LE(std::fabs(p.y), 100.5f);
			}
		}
		EXPECT_NEAR(Area(outline), area, 0.01f * Area(outline)) << "the pieces cover the outline: " << Text(outline);
	}
	EXPECT_GT(usable, 250);
}

TEST(ConvexSplitter, OutlinesBecomeFixtures)
{
	// The L yields two pieces and the circle a third fixture. The backwards outline still leaves a
	// body, but one without fixtures.
	VyrTest::PhysicsGame game(R"(
		physics.start()
		l = display.newRect(0, 0, 20, 20)
		physics.addBody(l, {outline = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20}, density = 1}, {radius = 3})
		backwards = display.newRect(0, 0, 20, 20)
		result = physics.addBody(backwards, {outline = {0, 0, 0, 10, 10, 10, 10, 0}})
		local teeth = {}
		for i = 0, 59 do
			teeth[#teeth + 1] = i * 2
			teeth[#teeth + 1] = (i % 2) * 3
		end
		for _, v in ipairs({118, 50, 0, 50}) do teeth[#teeth + 1] = v end
		comb = display.newRect(0, 0, 120, 50)
		physics.addBody(comb, {outline = teeth, density = 1})
	)");
	game.Run(1);
	std::vector<int> elements;
	for (b2Fixture* f = game.Body("l")->GetFixtureList(); f; f = f->GetNext())
	{
		// Box2D puts a new fixture at the head of the body's list, so inserting at the front
		// restores the order of creation.
		elements.insert(elements.begin(), int(f->GetUserData().pointer));
	}
	EXPECT_EQ((std::vector<int>{1, 2, 3}), elements) << "each piece has its own number";
	EXPECT_EQ("true", game.Global("result"));
	EXPECT_EQ(1, game.CountLogLines("physics.addBody() : invalid \"outline\""));
	EXPECT_EQ(nullptr, game.Body("backwards")->GetFixtureList());
	// The comb's area in square metres at 30 pixels a metre: its back below a zigzag of thirty
	// teeth; the image is the object's own size, so pixels stay pixels.
	const float area = (118.0f * 50.0f - 118.0f * 1.5f) / 900.0f;
	// The zigzag runs between y = 0 and y = 3, 1.5 on average, which is what is taken off the 118
	// by 50 rectangle: 5723 / 900, about 6.36.
	EXPECT_NEAR(area, game.Body("comb")->GetMass(), 0.01f * area) << "its pieces cover it, at a density of 1";
}

// Star outlines of up to 420 points, each traced around a centre: the body's fixtures (of at
// most eight points each) cover the outline, so at a density of 1 its mass is the outline's area.
TEST(ConvexSplitter, LargeOutlinesAreCoveredByFixturesOfEightPointsAtMost)
{
	std::mt19937 random(7);
	std::uniform_real_distribution<float> radius(40.0f, 150.0f);
	int checked = 0;
	for (int round = 0; round < 12; ++round)
	{
		// The ring of ten is convex yet has more than eight points, so it must be cut for its size
		// alone. Later rounds have 60 to 419 points.
		const int n = round == 0 ? 10 : 60 + int(random() % 360);
		Polygon outline;
		std::string numbers;
		for (int i = 0; i < n; ++i)
		{
			const float angle = float(2.0 * M_PI * i / n);
			// The first is a convex ring of ten points; the others are stars.
			const float r = round == 0 ? 100.0f : (i % 2 ? radius(random) : 150.0f);
			// Quarters survive the six decimals of std::to_string exactly, so the script gets the
			// same outline that was checked here.
			outline.push_back({std::round(r * std::cos(angle) * 4.0f) / 4.0f, std::round(r * std::sin(angle) * 4.0f) / 4.0f});
			numbers += std::to_string(outline.back().x) + "," + std::to_string(outline.back().y) + ",";
		}
		if (Splitter::CheckOutline(outline) != 0)
		{
			continue;
		}
		++checked;
		// At a scale of 1 a pixel is a metre, so the mass compares with Area() directly. Lua
		// accepts the comma left at the end of the numbers.
		VyrTest::PhysicsGame game("physics.start() physics.setScale(1) star = display.newRect(0, 0, 300, 300)"
								  " physics.addBody(star, {outline = {" +
			numbers + "}, density = 1})");
		game.Run(1);
		b2Body* body = game.Body("star");
		ASSERT_NE(nullptr, body);
		for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
		{
			ASSERT_EQ(b2Shape::e_polygon, f->GetType());
			// The cast relies on the type asserted just before.
			EXPECT_LE(static_cast<const b2PolygonShape*>(f->GetShape())->m_count, 8);
		}
		EXPECT_NEAR(Area(outline), body->GetMass(), 0.005f * Area(outline)) << n << " points: " << Text(outline);
		EXPECT_EQ(0, game.CountLogLines("cut short")) << n << " points";
	}
	// At most two of the twelve outlines may be skipped.
	EXPECT_GE(checked, 10);
}

} // namespace
