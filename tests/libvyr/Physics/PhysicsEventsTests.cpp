// Collision events with their contact proxies, ray casts and region queries.

#include "PhysicsFixture.h"

using VyrTest::PhysicsGame;

namespace
{

// A box falls 100 pixels onto a static ground in about 25 frames; neither bounces.
const char kFallingBox[] = R"(
	physics.start()
	ground = display.newRect(150, 300, 300, 20)
	ground.name = "ground"
	physics.addBody(ground, "static", {friction = 0.3})
	box = display.newRect(150, 200, 20, 20)
	box.name = "box"
	physics.addBody(box, {friction = 0.3})
	events = {}
	function note(text) events[#events + 1] = text end
)";

// Both listeners append to one shared events table, so the joined text proves order as well as
// count: the box hears the contact before Runtime does.
TEST(PhysicsEvents, CollisionsGoToTheObjectsThenToRuntime)
{
	PhysicsGame game(std::string(kFallingBox) + R"(
		box:addEventListener("collision", function(e)
			note("box " .. e.phase .. " other=" .. e.other.name .. " self=" .. e.selfElement .. " touching=" ..
				tostring(e.contact.isTouching))
			kept = e.contact
		end)
		Runtime:addEventListener("collision", function(e)
			local names = {e.object1.name, e.object2.name}
			table.sort(names)
			note("runtime " .. e.phase .. " " .. table.concat(names, "+") .. " " .. e.element1 .. e.element2 ..
				tostring(e.other))
		end)
	)");
	game.Run(40);
	// The Runtime listener sorts the two names, so the check does not depend on which body the kit
	// puts first. The tail "11nil" is element1, element2 and tostring(e.other): an event sent to
	// Runtime carries object1 and object2 but no other.
	EXPECT_EQ("box began other=ground self=1 touching=true,runtime began box+ground 11nil",
		game.Eval("result = table.concat(events, ',')"));
	EXPECT_EQ("nil", game.Eval("result = tostring(kept.friction)")) << "the proxy is valid during its dispatch only";
	EXPECT_NEAR(300 - 10 - 10, game.Object("box")->GetTransform().GetY(), 1.0) << "the box rests on the ground";

	// The first listener stays registered and runs before the new table listener, which returns
	// true. Moving the box from about 280 up to 100 pulls it off the ground, so the contact has to
	// end.
	game.Eval("events = {} box:addEventListener('collision', {collision = function() note('table') return true end})"
			  " box.y = 100");
	// One frame is enough to report the end and too short for the box to fall back, so no second
	// "began" gets into the list.
	game.Frame();
	EXPECT_EQ("box ended other=ground self=1 touching=true,table", game.Eval("result = table.concat(events, ',')"))
		<< "a listener that returns true keeps the event from Runtime";
}

TEST(PhysicsEvents, ListenersCannotChangeTheWorldButMayChangeBodies)
{
	PhysicsGame game(std::string(kFallingBox) + R"(
		box:addEventListener("collision", function(e)
			if e.phase ~= "began" then return end
			removed = physics.removeBody(box)
			stopped = physics.stop()
			added = physics.addBody(display.newRect(0, 0, 5, 5))
			box.bodyType = "static"
			box.isBodyActive = false
			box.angularDamping = 3
		end)
	)");
	game.Run(40);
	// A listener that did not run would leave these globals nil and they would read "nil", so
	// "false" proves both the call and its refusal.
	EXPECT_EQ("false", game.Global("removed"));
	EXPECT_EQ("false", game.Global("stopped"));
	EXPECT_EQ("false", game.Global("added"));
	// The four refusals share one ending, which the loop appends. A count of one relies on the
	// listener returning early for phases other than "began".
	for (const char* name : {"physics.removeBody()", "physics.stop()", "physics.addBody()",
			 "display object property isBodyActive cannot be set"})
	{
		EXPECT_EQ(1, game.CountLogLines(std::string(name) + " cannot be called when the world is locked")) << name;
	}
	b2Body& box = *game.Body("box");
	EXPECT_EQ(b2_dynamicBody, box.GetType()) << "a type change inside the step has no effect";
	EXPECT_TRUE(box.IsEnabled());
	// Damping is a plain value that the step does not protect, so this write passes in the same
	// listener where the others are refused.
	EXPECT_EQ(3.0f, box.GetAngularDamping());
}

TEST(PhysicsEvents, DisablingTheContactBeforeSolvingLetsTheBodiesPass)
{
	// Box2D enables a contact again each time it updates it, so the listener has to clear
	// isEnabled in every step while the boxes overlap. Clearing it once would let the ground catch
	// the box a step later.
	PhysicsGame game(std::string(kFallingBox) + R"(
		box:addEventListener("preCollision", function(e) e.contact.isEnabled = false end)
		Runtime:addEventListener("postCollision", function(e) posts = (posts or 0) + 1 end)
	)");
	game.Run(60);
	// The ground's lower edge is at 300 + 10 = 310 and the box is 10 from centre to top, so a
	// centre beyond 320 means the whole box is below the ground.
	EXPECT_GT(game.Object("box")->GetTransform().GetY(), 320.0f) << "the box fell through the ground";
	// The first postCollision event would create the global, so nil means that none came: a
	// disabled contact is not solved.
	EXPECT_EQ("nil", game.Global("posts"));
}

TEST(PhysicsEvents, WithoutAListenerNoEventIsMade)
{
	PhysicsGame game(std::string(kFallingBox) + R"(
		box.collision = function() note("collision") end
	)");
	// The box lands well within 40 frames, so the contact does happen; the collision method alone,
	// without addEventListener, does not get it reported.
	game.Run(40);
	EXPECT_EQ("", game.Eval("result = table.concat(events, ',')"));
	EXPECT_EQ(0u, game.world().GetProperties() & 0x2u);
}

TEST(PhysicsEvents, EndedReportsOutsideTheStepRunWithTheWorldLocked)
{
	PhysicsGame game(std::string(kFallingBox) + R"(
		Runtime:addEventListener("collision", function(e)
			if e.phase == "ended" then
				ended = tostring(physics.stop()) .. " " .. tostring(physics.removeBody(ground))
			end
		end)
	)");
	game.Run(40);
	// Disabling a body makes Box2D destroy its contacts inside that call, so the "ended" listener
	// has run by the time Eval returns, without a frame in between.
	game.Eval("box.isBodyActive = false");
	EXPECT_EQ("false false", game.Global("ended")) << "the kit ended the contact at once";
	// The three are ground, box and the world's own ground body, so the refused removeBody left
	// its target in place.
	EXPECT_EQ(3, game.CountBodies());
	// The timer callback runs outside the contact report, where the world is no longer locked, so
	// the same physics.stop() succeeds.
	game.Eval("timer.performWithDelay(0, function() stoppedLater = physics.stop() end)");
	game.Frame();
	game.Frame();
	EXPECT_EQ("true", game.Global("stoppedLater"));
}

TEST(PhysicsQueries, RayCastsOverThreeBoxes)
{
	struct Case
	{
		const char* call;
		const char* expected;
	};
	// The boxes are centred at x = 70, 140 and 210 on y = 100. Without a mode, or with a mode in
	// the wrong case such as 'Sorted', the closest hit comes back. The ray at y = 200 crosses the
	// place of an object whose body was removed and hits nothing.
	const Case cases[] = {
		{"physics.rayCast(0, 100, 300, 100, 'sorted')", "a b c"},
		{"physics.rayCast(300, 100, 0, 100, 'sorted')", "c b a"},
		{"physics.rayCast(0, 100, 300, 100)", "a"},
		{"physics.rayCast(0, 100, 300, 100, 'Sorted')", "a"},
		{"physics.rayCast(0, 100, 300, 100, 'any')", "?"},
		{"physics.rayCast(0, 100, 300, 100, 'unsorted')", "???"},
		{"physics.rayCast(0, 300, 300, 300)", ""},
		{"physics.rayCast(0, 200, 300, 200)", ""},
	};
	PhysicsGame game(R"(
		physics.start()
		physics.setGravity(0, 0)
		for i, name in ipairs({"a", "b", "c"}) do
			local o = display.newRect(i * 70, 100, 20, 20)
			o.name = name
			physics.addBody(o, "static")
			_G[name] = o
		end
		gone = display.newRect(100, 200, 20, 20)
		physics.addBody(gone, "static")
		physics.removeBody(gone)
		function names(hits, any)
			local out = {}
			for i, hit in ipairs(hits or {}) do out[i] = any and "?" or hit.object.name end
			return table.concat(out, any and "" or " ")
		end
	)");
	game.Run(1);
	for (const Case& c : cases)
	{
		bool anyOrder = c.expected[0] == '?';
		EXPECT_EQ(c.expected, game.Eval(std::string("result = names(") + c.call + (anyOrder ? ", true)" : ")"))) << c.call;
	}
	// The near edge of a is at 70 - 10 = 60. The second sorted hit is b at 130, a fraction of 130
	// / 300 = 0.43, printed as 0.4. Adding 0 to normal.y turns a negative zero into plain 0, which
	// %g would otherwise print as "-0".
	EXPECT_EQ("1 0.4 60 100 -1 0", game.Eval(R"(
		local hit = physics.rayCast(0, 100, 300, 100)[1]
		local sorted = physics.rayCast(0, 100, 300, 100, "sorted")
		result = string.format("%d %.1f %g %g %g %g", #physics.rayCast(0, 100, 300, 100), sorted[2].fraction,
			hit.position.x, hit.position.y, hit.normal.x, hit.normal.y + 0))"));
	// The ray runs along (0.7071, 0.7071) to the hit point; mirrored at a surface whose normal is
	// (0, -1), it keeps x and flips y.
	EXPECT_EQ("0.7071 -0.7071",
		game.Eval("local x, y = physics.reflectRay(0, 0, {position = {x = 10, y = 10}, normal = {x = 0, y = -1}}) "
				  "result = string.format('%.4f %.4f', x, y)"));
	EXPECT_EQ("0", game.Eval("result = select('#', physics.reflectRay(0, 0))"));
	EXPECT_EQ(1, game.CountLogLines("physics.reflectRay() requires 3 parameters (number, number, table)"));
}

TEST(PhysicsQueries, RegionsListOneEntryPerFixture)
{
	PhysicsGame game(R"(
		physics.start()
		physics.setGravity(0, 0)
		twice = display.newRect(50, 50, 20, 20)
		physics.addBody(twice, {radius = 10}, {box = {halfWidth = 5, halfHeight = 5}})
		function count(...) local found = physics.queryRegion(...) return found and #found or 0 end
	)");
	game.Run(1);
	// The body has a circle and a box fixture inside the region, so the one object is listed
	// twice.
	EXPECT_EQ("2", game.Eval("result = count(0, 0, 100, 100)"));
	EXPECT_EQ("0", game.Eval("result = count(100, 100, 0, 0)")) << "corners taken as given";
	EXPECT_EQ("0", game.Eval("result = count(200, 200, 300, 300)"));
	EXPECT_EQ("0", game.Eval("result = count(0, 0, 100)"));
	EXPECT_EQ(1, game.CountLogLines("physics.queryRegion() requires 4 parameters (number, number, number, number)"));
}

} // namespace
