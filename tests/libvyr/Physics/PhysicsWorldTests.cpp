// The world's life, its settings from the library and how it steps each frame.

#include "PhysicsFixture.h"

#include <cmath>

using VyrTest::PhysicsGame;

namespace
{

// Every call here runs without a started world. Each must log its own message once and return its
// failure value.
TEST(PhysicsWorld, FunctionsThatNeedAWorldReportItsAbsenceAndChangeNothing)
{
	// select("#", ...) counts the returned values, so 0 means getGravity gave back nothing at all,
	// not even a nil. The box is a plain display object, so addBody and removeBody fail for want
	// of a world and not for a bad argument.
	PhysicsGame game(R"(
		physics.setGravity(0, 0)
		physics.pause()
		gravity = select("#", physics.getGravity())
		stopped = physics.stop()
		hit = physics.rayCast(0, 0, 10, 10)
		box = display.newRect(0, 0, 10, 10)
		added = physics.addBody(box)
		removed = physics.removeBody(box)
	)");
	game.Run(1);
	// These are the names as the log spells them. The ray cast is logged with a capital R although
	// the script calls rayCast, so the list has to follow the logged text.
	for (const char* name : {"physics.setGravity()", "physics.pause()", "physics.getGravity()", "physics.stop()",
			 "physics.RayCast()", "physics.addBody()", "physics.removeBody()"})
	{
		EXPECT_EQ(1, game.CountLogLines(std::string("physics.start() must be called before ") + name)) << name;
	}
	EXPECT_EQ("0", game.Global("gravity"));
	EXPECT_EQ("false", game.Global("stopped"));
	EXPECT_EQ("nil", game.Global("hit"));
	EXPECT_EQ("false", game.Global("added"));
	EXPECT_EQ("false", game.Global("removed"));
	EXPECT_EQ(nullptr, game.world().GetWorld());
}

TEST(PhysicsWorld, SettingsAndConversions)
{
	struct Case
	{
		const char* expression;
		const char* expected;
	};
	// At 30 pixels a metre, 60 pixels give 2 m and 2 m give 60 pixels; an angular velocity of pi
	// radians gives 180 degrees. Unit names ignore case, and an unknown unit returns its number
	// unchanged. The two boolean setters differ: the content coordinates one refuses the number 1
	// and keeps false, while the debug errors one takes 1 as true.
	const Case cases[] = {
		{"physics.toMKS('length', 60)", "2"},
		{"physics.toMKS('LENGTH', 60)", "2"},
		{"physics.toMKS('velocity', 30)", "1"},
		{"physics.fromMKS('angularVelocity', math.pi)", "180"},
		{"physics.fromMKS('length', 2)", "60"},
		{"physics.toMKS('furlongs', 7)", "7"},
		{"(function() physics.setTimeScale(0.5) return physics.getTimeScale() end)()", "0.5"},
		{"(function() physics.setAverageCollisionPositions(true) return physics.getAverageCollisionPositions() end)()",
			"true"},
		{"(function() physics.setReportCollisionsInContentCoordinates(1) "
		 "return physics.getReportCollisionsInContentCoordinates() end)()",
			"false"},
		{"(function() physics.setDebugErrorsEnabled(1) return physics.getDebugErrorsEnabled() end)()", "true"},
		{"string.match(physics.engineVersion, '^Box2D 2%.4%.%d+$') ~= nil", "true"},
	};
	// The script is empty and physics is not started, so the conversions and settings in the table
	// have to work without a world.
	PhysicsGame game("");
	game.Run(1);
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.expected, game.Eval(std::string("result = tostring(") + c.expression + ")")) << c.expression;
	}
	EXPECT_EQ(1, game.CountLogLines("physics.toMKS() unit type 'furlongs' not recognized"));
	EXPECT_EQ(1, game.CountLogLines("physics.setReportCollisionsInContentCoordinates() requires 1 parameter (boolean)"));
}

// The kit keeps the bounce threshold per fixture, which the engine gives them all; the
// sleeping values are the binding's own and read back as set; the sub-step count is compiled
// into the kit and is not set.
TEST(PhysicsWorld, TuningValues)
{
	// The order of the calls matters. The first setMKS comes before physics.start() and is
	// refused, while getMKS already answers there. In Lua 1 / 0 is infinity, which tests the
	// finite check, and pcall turns the error for the missing value into a false.
	PhysicsGame game(R"(
		early = physics.setMKS("velocityThreshold", 5)
		sleep = physics.getMKS("timeToSleep")
		physics.start()
		threshold = physics.setMKS("velocityThreshold", 5)
		readBack = physics.getMKS("velocityThreshold")
		sleepSet = physics.setMKS("timeToSleep", 1)
		sleepBack = physics.getMKS("timeToSleep")
		linearSet = physics.setMKS("linearSleepTolerance", 0.25)
		angularSet = physics.setMKS("angularSleepTolerance", 0.125)
		tolerances = physics.getMKS("linearSleepTolerance") .. "," .. physics.getMKS("angularSleepTolerance")
		negative = physics.setMKS("timeToSleep", -1)
		subStepsSet = physics.setMKS("maxSubSteps", 4)
		subSteps = physics.getMKS("maxSubSteps")
		unknownSet = physics.setMKS("gravityWell", 1)
		unknownGet = physics.getMKS("gravityWell")
		infinite = physics.setMKS("velocityThreshold", 1 / 0)
		missing = pcall(physics.setMKS, "velocityThreshold")
	)");
	game.Run(1);
	const std::string threshold = game.Global("readBack");
	// This call does two jobs: it sets the process-wide threshold back to 1 and reads the Lua
	// global threshold, the boolean that setMKS returned. The C++ variable of the same name holds
	// the value read back, 5.
	EXPECT_EQ("true", game.Eval("physics.setMKS('velocityThreshold', 1) result = tostring(threshold)"));
	EXPECT_EQ("false", game.Global("early"));
	EXPECT_EQ(1, game.CountLogLines("physics.start() must be called before physics.setMKS()"));
	EXPECT_EQ("0.5", game.Global("sleep"));
	EXPECT_EQ("5", threshold);
	EXPECT_EQ("true", game.Global("sleepSet"));
	EXPECT_EQ("1", game.Global("sleepBack"));
	EXPECT_EQ("true", game.Global("linearSet"));
	EXPECT_EQ("true", game.Global("angularSet"));
	EXPECT_EQ("0.25,0.125", game.Global("tolerances"));
	EXPECT_EQ("false", game.Global("negative"));
	EXPECT_EQ(1, game.CountLogLines("physics.setMKS() requires a finite non-negative timeToSleep"));
	// The kit holds the linear tolerance squared, so 0.25 is stored as 0.0625. Both numbers are
	// exact in binary, which is why a plain equality works here.
	EXPECT_EQ(0.25f * 0.25f, Vyr::PhysicsKit::GetSleepSettings().linearToleranceSquared);
	EXPECT_EQ("false", game.Global("subStepsSet"));
	EXPECT_EQ(1, game.CountLogLines("physics.setMKS() cannot change maxSubSteps: the physics kit compiles it in as 8"));
	EXPECT_EQ("8", game.Global("subSteps"));
	// The settings are the process's: back to the kit's defaults for the other tests.
	game.Eval("physics.setMKS('timeToSleep', 0.5) physics.setMKS('linearSleepTolerance', 0.01)"
			  " physics.setMKS('angularSleepTolerance', 2 / 180 * math.pi)");
	EXPECT_EQ("false", game.Global("unknownSet"));
	EXPECT_EQ(1, game.CountLogLines("physics.setMKS() does not support the gravityWell property"));
	EXPECT_EQ("0", game.Global("unknownGet"));
	EXPECT_EQ(1, game.CountLogLines("physics.getMKS() does not support the gravityWell property"));
	EXPECT_EQ("false", game.Global("infinite"));
	EXPECT_EQ("false", game.Global("missing"));
	// Reads the 1 set near the top of the checks, so later tests start from that threshold and not
	// from the script's 5.
	EXPECT_EQ("1", game.Eval("result = physics.getMKS('velocityThreshold')"));
}

// A box at rest falls asleep after the time set; a heavy box at rest stays awake while a light
// pendulum hung from it swings, then both fall asleep together.
TEST(PhysicsWorld, RestingIslandsSleepAfterTheTimeSet)
{
	// Returns the number of the first frame in which the box reports itself asleep, or -1 if it
	// stays awake for all 300 frames. The time is passed as Lua source text and spliced into the
	// script. The box's bottom edge, 280 + 10, meets the ground's top edge, 300 - 10, so it starts
	// at rest and not in a fall.
	auto asleepAt = [](const char* timeToSleep)
	{
		PhysicsGame game(std::string(R"(
			physics.start()
			physics.setTimeStep(1 / 60)
			physics.setMKS("timeToSleep", )") +
			timeToSleep + R"()
			ground = display.newRect(160, 300, 320, 20)
			physics.addBody(ground, "static")
			box = display.newRect(160, 280, 20, 20)
			physics.addBody(box, {density = 1, bounce = 0})
			frames = 0
			Runtime:addEventListener("enterFrame", function()
				frames = frames + 1
				if not box.isAwake and not slept then slept = frames end
			end)
		)");
		game.Run(300);
		const std::string slept = game.Global("slept");
		// The sleeping time outlives this game, so it is put back before the next one starts; the
		// pendulum part below relies on 0.5 s.
		game.Eval("physics.setMKS('timeToSleep', 0.5)");
		return slept == "nil" ? -1 : std::stoi(slept);
	};
	const int quick = asleepAt("0.5");
	const int slow = asleepAt("2");
	// Half a second is 30 frames at 60 steps a second; the range leaves some room for the contact
	// to settle.
	EXPECT_GT(quick, 25);
	EXPECT_LT(quick, 50);
	// Both runs settle in the same way, so the difference cancels that part out and leaves the 1.5
	// s between the two settings.
	EXPECT_NEAR(slow - quick, 90, 4) << "1.5 s later at 60 steps a second";

	// The pivot joint puts the heavy base and the light bob into one island. The script divides
	// the base's speed by 30 to get metres a second and compares it with 0.01, the linear sleep
	// tolerance, after 30 frames for settling. baseMoved is left nil if the base stays below it.
	// The linear damping of 3 is what brings the bob to rest in the end.
	PhysicsGame game(R"(
		physics.start()
		physics.setTimeStep(1 / 60)
		ground = display.newRect(160, 300, 320, 20)
		physics.addBody(ground, "static")
		base = display.newRect(160, 260, 120, 60)
		physics.addBody(base, {density = 100, bounce = 0})
		bob = display.newCircle(200, 200, 5)
		physics.addBody(bob, {density = 0.1, radius = 5})
		bob.angularDamping, bob.linearDamping = 0, 3
		physics.newJoint("pivot", base, bob, 160, 200)
		bob:setLinearVelocity(0, 120)
		frames = 0
		Runtime:addEventListener("enterFrame", function()
			frames = frames + 1
			local vx, vy = base:getLinearVelocity()
			if frames > 30 and math.sqrt(vx * vx + vy * vy) / 30 > 0.01 then baseMoved = frames end
			if not base.isAwake and not baseSlept then baseSlept = frames end
			if not bob.isAwake and not bobSlept then bobSlept = frames end
		end)
	)");
	// Sixty frames are one second, twice the sleeping time, so a base on its own would be asleep
	// by now.
	game.Run(60);
	EXPECT_EQ("true", game.Eval("result = tostring(base.isAwake)")) << "the pendulum keeps its island awake";
	// Another 15 seconds at 60 steps a second give the damped bob time to come to rest.
	for (int i = 0; i < 900; ++i)
	{
		game.Frame();
	}
	EXPECT_EQ("nil", game.Global("baseMoved")) << "the base itself is at rest";
	EXPECT_NE("nil", game.Global("baseSlept"));
	EXPECT_EQ(game.Global("baseSlept"), game.Global("bobSlept")) << "the island sleeps at once";
	// Alone, the base would sleep after about 30 frames; a figure above 90 shows that it waited
	// for the bob.
	EXPECT_GT(std::stoi(game.Global("baseSlept")), 90);
}

TEST(PhysicsWorld, VelocityThresholdReachesOldAndNewFixtures)
{
	// One ball is added before the threshold is set and one after, to cover both the fixtures that
	// exist at the call and those made later.
	PhysicsGame game(R"(
		physics.start()
		ball = display.newCircle(100, 100, 10)
		physics.addBody(ball, {radius = 10})
		physics.setMKS("velocityThreshold", 5)
		later = display.newCircle(200, 100, 10)
		physics.addBody(later, {radius = 10})
	)");
	game.Run(1);
	const float before = game.Body("ball")->GetFixtureList()->GetRestitutionThreshold();
	const float after = game.Body("later")->GetFixtureList()->GetRestitutionThreshold();
	// The thresholds are copied to locals first, since this reset reaches existing fixtures too
	// and would overwrite the 5 in both.
	game.Eval("physics.setMKS('velocityThreshold', 1)");
	EXPECT_EQ(5.0f, before);
	EXPECT_EQ(5.0f, after);
}

TEST(PhysicsWorld, RefusedSettingsKeepTheirValues)
{
	// The setters differ on numeric strings: setTimeStep refuses "0.5" while setGravity takes "1"
	// as a number. Of the setScale calls, 0, -10 and infinity fail the range check, "x" fails the
	// type check, and 60 is kept. The 20 velocity iterations are asked for before start, so the
	// new world does not have them.
	PhysicsGame game(R"(
		physics.setTimeStep("0.5")
		physics.setDrawMode("wireframe")
		physics.setScale(0)
		physics.setScale(-10)
		physics.setScale(1 / 0)
		physics.setScale("x")
		physics.setScale(60)
		physics.setVelocityIterations(20)
		physics.start()
		physics.setGravity("1", 2)
		gx, gy = physics.getGravity()
	)");
	game.Run(1);
	EXPECT_EQ(1, game.CountLogLines("physics.setTimeStep() requires 1 parameter (number)"));
	EXPECT_EQ(1, game.CountLogLines("physics.setDrawMode() parameter must be one of 'normal', 'hybrid' or 'debug'"));
	EXPECT_EQ(3, game.CountLogLines("physics.setScale() requires a positive, finite number"));
	EXPECT_EQ(1, game.CountLogLines("physics.setScale() requires 1 parameter (number)"));
	EXPECT_EQ(60.0f, game.world().GetPixelsPerMeter());
	EXPECT_EQ(8, game.world().GetVelocityIterations()) << "a new world takes the default iterations";
	EXPECT_EQ("1", game.Global("gx")) << "numeric strings are numbers";
	EXPECT_EQ("2", game.Global("gy"));

	// The time scale is set between stop and start, while there is no world, and still applies to
	// the next one. Gravity belongs to the world and goes back to its default.
	game.Eval("physics.stop() physics.setTimeScale(2) physics.start()");
	EXPECT_EQ(60.0f, game.world().GetPixelsPerMeter()) << "the scale survives stop and start";
	EXPECT_EQ(2.0f, game.world().GetTimeScale());
	EXPECT_EQ("0 9.8", game.Eval("local x, y = physics.getGravity() result = x .. ' ' .. string.format('%.1f', y)"))
		<< "a new world has the default gravity";
}

TEST(PhysicsWorld, StartTwiceOnlyResumesAndStopFreesEveryBody)
{
	// Gravity is changed from its default so that a world rebuilt by the second start would show
	// itself by losing both the 0, 1 and the box's body.
	PhysicsGame game(R"(
		physics.start()
		physics.setGravity(0, 1)
		box = display.newRect(0, 0, 10, 10)
		physics.addBody(box)
		physics.pause()
		physics.start()
	)");
	game.Run(1);
	EXPECT_EQ("0 1", game.Eval("local x, y = physics.getGravity() result = x .. ' ' .. y"));
	EXPECT_NE(nullptr, game.Body("box"));
	EXPECT_EQ("true", game.Eval("result = tostring(physics.stop())"));
	EXPECT_EQ(nullptr, game.Object("box")->GetExtensions()) << "the object lets go of its body";
	// isAwake comes from the body, so an object without one answers nil.
	EXPECT_EQ("nil", game.Eval("result = tostring(box.isAwake)"));
	game.Eval("physics.start() result = physics.addBody(box)");
	EXPECT_NE(nullptr, game.Body("box")) << "and can have a new one after the next start";
}

// Each kit step adds gravity × step to a falling body's speed, which counts the steps.
class ElapsedSteps : public ::testing::Test
{
protected:
	// The script leaves the box falling freely under default gravity. A time step of 0 then makes
	// the number of steps depend on the time passed to StepWorld instead of being fixed.
	ElapsedSteps() :
		game("physics.start() box = display.newRect(0, 0, 10, 10) physics.addBody(box)")
	{
		game.Run(1);
		world().SetTimeStep(0.0f);
	}

	Vyr::PhysicsWorld& world() { return game.world(); }

	// Steps the world to the time ms and returns how many kit steps that took. A step of 1/30 s
	// adds 9.8 / 30, about 0.327 m/s, so a gain of 0.98 m/s means 3 steps. The rounding absorbs
	// float error. The box must be awake, falling freely and under default gravity, and the frame
	// interval must not be 0, as it is a divisor.
	int StepsAt(double ms)
	{
		b2Body& body = *game.Body("box");
		float before = body.GetLinearVelocity().y;
		world().StepWorld(ms);
		return int(std::lround((body.GetLinearVelocity().y - before) / (9.8f * world().GetFrameInterval())));
	}

	PhysicsGame game;
};

TEST_F(ElapsedSteps, FramesCarryTheTimeLeftOver)
{
	const float d = world().GetFrameInterval();
	ASSERT_FLOAT_EQ(1.0f / 30.0f, d);
	EXPECT_EQ(1, StepsAt(1000.0)) << "the first frame adds one interval";
	// Of the 3.5 intervals since the last frame, three run and half of one is left. The next call
	// is one interval later, so 1.5 are due: one runs and half is left again.
	EXPECT_EQ(3, StepsAt(1000.0 + 3.5 * d * 1000.0));
	EXPECT_EQ(1, StepsAt(1000.0 + 4.5 * d * 1000.0)) << "half an interval was carried";
}

TEST_F(ElapsedSteps, ALongPauseRunsAtMostTheCapInOneFrame)
{
	// Gives the world a first time, from which the ten minutes below are measured.
	StepsAt(1000.0);
	world().Pause();
	EXPECT_EQ(0, StepsAt(2000.0));
	game.Eval("physics.start()");
	EXPECT_EQ(Vyr::PhysicsWorld::kMaxStepsPerFrame, StepsAt(1000.0 + 600000.0)) << "ten minutes later";
	// A little over one interval after the capped frame. If the rest of the ten minutes had been
	// kept, this frame would run to the cap again; one or two steps are allowed because a fraction
	// of an interval may be left.
	int next = StepsAt(1000.0 + 600000.0 + 1000.0 / 30.0 + 1.0);
	EXPECT_TRUE(next == 1 || next == 2) << next << ": the time past the cap was dropped";
}

TEST_F(ElapsedSteps, AFrameIntervalOfZeroOrLessNeverSteps)
{
	// Infinity and NaN are tried as well as zero and a negative interval. StepsAt cannot be used
	// here because it divides by the interval, so the speeds are compared directly.
	for (float interval : {0.0f, -1.0f, INFINITY, NAN})
	{
		world().SetFrameInterval(interval);
		b2Body& body = *game.Body("box");
		b2Vec2 before = body.GetLinearVelocity();
		world().StepWorld(5000.0);
		EXPECT_EQ(before.y, body.GetLinearVelocity().y) << interval;
	}
}

// A removed object's body waits for the step to be destroyed, but touches nothing meanwhile:
// the box it overlapped is not pushed away, and its collision listener hears nothing.
TEST(PhysicsWorld, ARemovedObjectsBodyCollidesWithNothingBeforeItGoes)
{
	// Each other box spans 95 to 115 and the first one 90 to 110, a 15 pixel overlap that would
	// push them apart. They are added and removed within the script, before a step can destroy
	// their bodies, and with no gravity a push is what could move the box.
	PhysicsGame game(R"(
		physics.start()
		physics.setGravity(0, 0)
		box = display.newRect(100, 100, 20, 20)
		physics.addBody(box)
		heard = 0
		box:addEventListener("collision", function() heard = heard + 1 end)
		for i = 1, 50 do
			local other = display.newRect(105, 100, 20, 20)
			physics.addBody(other)
			other:removeSelf()
		end
	)");
	game.Run(3);
	EXPECT_FLOAT_EQ(100.0f, game.Object("box")->GetTransform().GetX()) << "nothing pushed the box";
	EXPECT_EQ(2, game.CountBodies()) << "the removed bodies are gone; the ground stays";
	EXPECT_EQ("0", game.Global("heard"));
}

TEST(PhysicsWorld, TheStepWritesBodiesIntoTheirObjects)
{
	PhysicsGame game(R"(
		physics.start()
		physics.setGravity(0, 0)
		box = display.newRect(0, 0, 10, 10)
		physics.addBody(box)
		away = display.newRect(0, 0, 10, 10)
		physics.addBody(away)
		away:removeSelf()
	)");
	game.Run(1);
	// The body is placed in metres and radians behind the object's back. The next frame must write
	// it to the object as 2 × 30 = 60 and 1 × 30 = 30 pixels, and pi / 2 as 90 degrees.
	game.Body("box")->SetTransform(b2Vec2(2, 1), float(M_PI / 2));
	game.Frame();
	const Vyr::Transform& t = game.Object("box")->GetTransform();
	EXPECT_FLOAT_EQ(60.0f, t.GetX());
	EXPECT_FLOAT_EQ(30.0f, t.GetY());
	EXPECT_FLOAT_EQ(90.0f, t.GetRotation());
	EXPECT_EQ(2, game.CountBodies()) << "the removed object's body left at the step; the ground stays";

	// The other direction takes effect at once, with no frame in between: 90 pixels become 3 m and
	// 45 degrees become pi / 4.
	game.Eval("box.x = 90 box.rotation = 45");
	EXPECT_FLOAT_EQ(3.0f, game.Body("box")->GetPosition().x) << "moving the object moves its body";
	EXPECT_NEAR(M_PI / 4, game.Body("box")->GetAngle(), 1e-6);
}

TEST(PhysicsWorld, TheStepBeforeEnterFrameMovesFallingObjects)
{
	// The listener notes the height during enterFrame, so it sees the result of the same frame's
	// step if the step comes first.
	PhysicsGame game(R"(
		physics.start()
		box = display.newRect(100, 0, 20, 20)
		physics.addBody(box)
		Runtime:addEventListener("enterFrame", function() seen = box.y end)
	)");
	game.Run(31);
	// One second of fall from rest at 9.8 m/s², 30 pixels a metre, in fixed steps of 1/30 s.
	EXPECT_NEAR(9.8 * 30 * 0.5 * (31.0 * 32.0 / 900.0), std::stod(game.Global("seen")), 1.0);
}

} // namespace
