// Bodies on display objects: their fixtures, their keys and methods, and the inputs the kit
// would abort on, which the binding refuses first.

#include "PhysicsFixture.h"

#include <cmath>
#include <vector>

using VyrTest::PhysicsGame;

namespace
{

// Box2D puts each new fixture at the head of the body's list, so inserting every visited one at
// the front turns the walk back into creation order. The tests rely on that when they index the
// result by element. A body without fixtures gives an empty vector.
std::vector<b2Fixture*> Fixtures(b2Body& body)
{
	std::vector<b2Fixture*> fixtures;
	for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
	{
		fixtures.insert(fixtures.begin(), f);
	}
	return fixtures;
}

// The binding keeps the number of the element in the fixture's user data, counted from 1. Fixtures
// made from the same element, such as the edges of one chain, share it.
int Element(b2Fixture& fixture)
{
	return int(fixture.GetUserData().pointer);
}

// The centre of a polygon fixture's points, in pixels at the default scale.
b2Vec2 CenterInPixels(const b2Fixture& fixture)
{
	// The cast is unchecked, so the fixture must hold a polygon; callers with circles or edges
	// must not come here.
	const auto& polygon = *static_cast<const b2PolygonShape*>(fixture.GetShape());
	b2Vec2 sum(0, 0);
	for (int i = 0; i < polygon.m_count; ++i)
	{
		sum += polygon.m_vertices[i];
	}
	// This is the mean of the corners, which is the centre for a rectangle but not the centroid of
	// every polygon. A box of half width 10 at x = 20 has corners at 1/3 and 1 metre, twice each:
	// they sum to 8/3, and 30 / 4 * 8/3 = 20.
	return 30.0f / float(polygon.m_count) * sum;
}

TEST(PhysicsBodies, TheDefaultRectangleAndTheElementKeys)
{
	// The objects are Lua globals so that the checks can look them up by name. The body type may
	// be left out, as for pair, where the element tables follow the object directly.
	PhysicsGame game(R"(
		physics.start()
		rect = display.newRect(0, 0, 100, 50)
		first = physics.addBody(rect)
		again = physics.addBody(rect)
		still = display.newRect(0, 0, 100, 50)
		physics.addBody(still, "static", {density = 2})
		pair = display.newRect(0, 0, 10, 10)
		physics.addBody(pair, {radius = 15}, {box = {halfWidth = 10, halfHeight = 10, x = 20, y = 0}, isSensor = true,
			filter = {categoryBits = 0x10002, maskBits = 4, groupIndex = -3}})
		left = display.newRect(0, 0, 60, 30)
		left.anchorX = 0
		physics.addBody(left)
		kinds = {}
		for _, kind in ipairs({"kinematic", "static", "Static", "other"}) do
			local o = display.newRect(0, 0, 10, 10)
			physics.addBody(o, kind)
			kinds[#kinds + 1] = o.bodyType
		end
		kinds = table.concat(kinds, " ")
	)");
	game.Run(1);
	EXPECT_EQ("true", game.Global("first"));
	EXPECT_EQ("false", game.Global("again")) << "one body per object";
	// The type is matched by exact case, so "Static" is as unknown as "other", and both fall back
	// to dynamic.
	EXPECT_EQ("kinematic static dynamic dynamic", game.Global("kinds"));

	b2Body& rect = *game.Body("rect");
	// A fatal check, because the next line indexes the first fixture.
	ASSERT_EQ(1u, Fixtures(rect).size());
	b2Fixture& box = *Fixtures(rect)[0];
	EXPECT_EQ(b2_dynamicBody, rect.GetType());
	EXPECT_EQ(1, Element(box));
	EXPECT_FLOAT_EQ(0.01f, box.GetDensity());
	EXPECT_FLOAT_EQ(0.3f, box.GetFriction());
	EXPECT_FLOAT_EQ(0.5f, box.GetRestitution());
	b2AABB bounds;
	// With an identity transform the bounds are relative to the body's origin, here the centre of
	// the rectangle.
	box.GetShape()->ComputeAABB(&bounds, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
	// The bounds hold the polygon's skin too.
	EXPECT_NEAR(50.0f / 30.0f, bounds.upperBound.x - b2_polygonRadius, 1e-5);
	// Half of the 50 pixel height is 25 pixels, or 25 / 30 metres. The skin widens the box on
	// every side, so it is taken off the upper bound and added to the lower.
	EXPECT_NEAR(25.0f / 30.0f, bounds.upperBound.y - b2_polygonRadius, 1e-5);
	EXPECT_NEAR(-50.0f / 30.0f, bounds.lowerBound.x + b2_polygonRadius, 1e-5);

	b2Fixture& still = *Fixtures(*game.Body("still"))[0];
	EXPECT_EQ(b2_staticBody, game.Body("still")->GetType());
	EXPECT_FLOAT_EQ(2.0f, still.GetDensity());
	EXPECT_EQ(0.0f, still.GetFriction()) << "an element table without friction gives 0";
	EXPECT_EQ(0.0f, still.GetRestitution());

	std::vector<b2Fixture*> pair = Fixtures(*game.Body("pair"));
	ASSERT_EQ(2u, pair.size());
	EXPECT_EQ(b2Shape::e_circle, pair[0]->GetType());
	// 15 pixels at 30 pixels per metre.
	EXPECT_FLOAT_EQ(0.5f, pair[0]->GetShape()->m_radius);
	EXPECT_EQ(1, Element(*pair[0]));
	EXPECT_EQ(2, Element(*pair[1]));
	EXPECT_NEAR(20.0f, CenterInPixels(*pair[1]).x, 1e-4);
	EXPECT_TRUE(pair[1]->IsSensor());
	// 0x10002 has bit 16 set, which does not fit the 16-bit field, so 0x0002 is left.
	EXPECT_EQ(0x0002, pair[1]->GetFilterData().categoryBits) << "truncated to 16 bits";
	EXPECT_EQ(4, pair[1]->GetFilterData().maskBits);
	EXPECT_EQ(-3, pair[1]->GetFilterData().groupIndex);

	// With anchorX at 0 the 60 pixel wide rectangle runs from 0 to 60 in body space, which puts
	// its centre at 30.
	EXPECT_NEAR(30.0f, CenterInPixels(*Fixtures(*game.Body("left"))[0]).x, 1e-4) << "the body's origin is the left edge";
}

TEST(PhysicsBodies, ShapesChainsAndLines)
{
	PhysicsGame game(R"(
		physics.start()
		few = display.newRect(0, 0, 10, 10)
		fewResult = physics.addBody(few, {shape = {0, 0, 10, 0}}, {radius = 5})
		flat = display.newRect(0, 0, 10, 10)
		physics.addBody(flat, {shape = {0, 0, 10, 0, 20, 0, 30, 0}})
		many = display.newRect(0, 0, 10, 10)
		local points = {}
		for i = 0, 11 do
			local a = i * math.pi / 6
			points[#points + 1] = 50 * math.cos(a)
			points[#points + 1] = 50 * math.sin(a)
		end
		physics.addBody(many, {shape = points})
		chain = display.newRect(0, 0, 10, 10)
		physics.addBody(chain, "static", {chain = {0, 0, 100, 0, 100, 100}}, {chain = {0, 0, 50, 0, 50, 50},
			connectFirstAndLastChainVertex = true}, {chain = {0, 0}, connectFirstAndLastChainVertex = true})
		line = display.newLine(0, 100, 200, 100)
		physics.addBody(line, "dynamic", {density = 1})
		plainLine = display.newLine(0, 100, 200, 100)
		physics.addBody(plainLine, "dynamic")
		wall = display.newPolygon(100, 100, {0, 0, 40, 0, 20, 30})
		physics.addBody(wall, "static", {friction = 1})
		falling = display.newPolygon(100, 100, {0, 0, 40, 0, 20, 30})
		physics.addBody(falling, {friction = 1})
	)");
	game.Run(1);
	// One refused element does not fail the call: the circle after it still makes the body useful.
	EXPECT_EQ("true", game.Global("fewResult"));
	// Only few logs this. The four points of flat pass the count and are refused later for lying
	// on one line.
	EXPECT_EQ(1, game.CountLogLines("physics.addBody() with a \"shape\" requires at least 3 vertices."));
	ASSERT_EQ(1u, Fixtures(*game.Body("few")).size());
	EXPECT_EQ(1, Element(*Fixtures(*game.Body("few"))[0])) << "a refused element takes no number";
	EXPECT_EQ(1, game.CountLogLines("physics.addBody() of a \"shape\" with no area, or nearly no area, has been rejected."));
	// The body exists even though its only element was refused; it just has no fixtures.
	EXPECT_TRUE(Fixtures(*game.Body("flat")).empty());
	// The script offers twelve points on a circle of radius 50, more than a Box2D polygon holds by
	// default.
	auto& polygon = *static_cast<const b2PolygonShape*>(Fixtures(*game.Body("many"))[0]->GetShape());
	EXPECT_EQ(8, polygon.m_count) << "only the first 8 points";

	std::vector<b2Fixture*> chain = Fixtures(*game.Body("chain"));
	// Three open points give 2 edges and three closed ones give 3. The third chain has a single
	// point and adds none, even with its ends connected. Edges 0 and 1 thus belong to element 1,
	// edges 2 to 4 to element 2.
	ASSERT_EQ(5u, chain.size()) << "two edges of the open chain, three of the loop";
	EXPECT_EQ(1, Element(*chain[0]));
	EXPECT_EQ(1, Element(*chain[1]));
	EXPECT_EQ(2, Element(*chain[4]));
	EXPECT_FALSE(static_cast<const b2EdgeShape*>(chain[0]->GetShape())->m_oneSided) << "chains block from both sides";
	EXPECT_EQ(1, game.CountLogLines("physics.addBody() with a \"chain\" requires at least 3 vertices."));

	// The script asks for "dynamic" here, and the element on a line overrides it. The plain line
	// below keeps the type it asked for.
	EXPECT_EQ(b2_staticBody, game.Body("line")->GetType()) << "a line with an element is a static chain";
	ASSERT_EQ(1u, Fixtures(*game.Body("line")).size());
	EXPECT_EQ(b2Shape::e_edge, Fixtures(*game.Body("line"))[0]->GetType());
	EXPECT_EQ(b2_dynamicBody, game.Body("plainLine")->GetType());
	EXPECT_EQ(b2Shape::e_polygon, Fixtures(*game.Body("plainLine"))[0]->GetType()) << "without one, its bounds";

	// Three points closed into a loop give three edges, each its own fixture.
	EXPECT_EQ(3u, Fixtures(*game.Body("wall")).size()) << "a static polygon is a loop through its points";
	EXPECT_EQ(b2Shape::e_edge, Fixtures(*game.Body("wall"))[0]->GetType());
	ASSERT_EQ(1u, Fixtures(*game.Body("falling")).size()) << "a dynamic one its bounds";
	EXPECT_EQ(b2Shape::e_polygon, Fixtures(*game.Body("falling"))[0]->GetType());
}

// Without an element a line's body is a rectangle over its stroke, wherever its points run
// from its origin: boxes rest on the stroke's top, at either end of the line.
TEST(PhysicsBodies, BoxesRestOnALinesStroke)
{
	// The 4 pixel stroke around y = 400 has its top at 398, so a box 40 high comes to rest with
	// its centre at 398 - 20 = 378. The boxes cover x from 40 to 80 and from 230 to 270, both
	// within the line.
	PhysicsGame game(R"(
		physics.start()
		line = display.newLine(40, 400, 280, 400)
		line.strokeWidth = 4
		physics.addBody(line, "static")
		near = display.newRect(60, 300, 40, 40)
		physics.addBody(near, {density = 1})
		far = display.newRect(250, 300, 40, 40)
		physics.addBody(far, {density = 1})
	)");
	// Long enough for the boxes to fall 78 pixels, settle and go to sleep, which the last check
	// needs.
	game.Run(150);
	for (const char* name : {"near", "far"})
	{
		SCOPED_TRACE(name);
		EXPECT_NEAR(378, game.Object(name)->GetTransform().GetY(), 0.5);
		EXPECT_FALSE(game.Body(name)->IsAwake());
	}
}

TEST(PhysicsBodies, KeysAndMethodsInPixelsAndDegrees)
{
	// A chunk leaves its answer in the global result, which is compared as text.
	struct Case
	{
		const char* chunk;
		const char* expected;
	};
	// The cases share one game and run in order, so state carries over: the kinematic case sets
	// the box back to dynamic for those after it, and the removal must stay last because it takes
	// the body away. There, a method fetched beforehand may still be called without an error.
	// Putting the box to sleep clears its velocity, as Box2D does, and a static body ignores a
	// velocity it is given. getWorldVector answers in metres, so 30 pixels become 1.
	const Case cases[] = {
		{"result = tostring(box.isSensor)", "nil"},
		{"box.isSensor = true result = tostring(box.isSensor)", "nil"},
		{"box.bodyType = 'Static' result = box.bodyType", "dynamic"},
		{"box.bodyType = 'kinematic' result = box.bodyType box.bodyType = 'dynamic'", "kinematic"},
		{"box.angularVelocity = 90 result = string.format('%.3f', box.angularVelocity)", "90.000"},
		{"box:setLinearVelocity(30, 0) local x, y = box:getLinearVelocity() result = x .. ',' .. y", "30,0"},
		{"ground:setLinearVelocity(30, 0) local x, y = ground:getLinearVelocity() result = x .. ',' .. y", "0,0"},
		{"local x, y = box:getWorldVector(30, 0) result = x .. ',' .. y", "1,0"},
		{"box.isAwake = false local x, y = box:getLinearVelocity() result = x .. ',' .. y .. ',' .. "
		 "tostring(box.isAwake)",
			"0,0,false"},
		{"box.isBullet = true box.isFixedRotation = true result = tostring(box.isBullet and box.isFixedRotation)",
			"true"},
		{"box.linearDamping = 2 box.gravityScale = 0.5 result = box.linearDamping .. ',' .. box.gravityScale", "2,0.5"},
		{"result = string.format('%.4f', box.mass)", "1.0000"},
		{"local p = box._properties result = tostring(p:find('\"bodyType\": \"dynamic\"', 1, true) ~= nil and "
		 "p:find('\"mass\": 1', 1, true) ~= nil and p:find('\"rotation\"', 1, true) ~= nil)",
			"true"},
		{"local apply = box.applyForce physics.removeBody(box) apply(box, 1, 1, 0, 0) "
		 "result = tostring(box.applyForce)",
			"nil"},
	};
	// The box is 30 pixels square, one square metre, so at density 1 its mass is exactly 1.
	PhysicsGame game(R"(
		physics.start()
		ground = display.newRect(0, 400, 300, 20)
		physics.addBody(ground, "static")
		box = display.newRect(0, 0, 30, 30)
		physics.addBody(box, {density = 1})
	)");
	game.Run(1);
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.expected, game.Eval(c.chunk)) << c.chunk;
	}
}

} // namespace
