// Joints: the constructor's arguments and messages, the proxy's keys per kind in pixels and
// degrees, springs that soften, and the joint's life through removal, body removal, stop and
// garbage collection.

#include "PhysicsFixture.h"

#include "Physics/Vyr_PhysicsJoint.h"

#include <cmath>
#include <cstring>
#include <sstream>

using VyrTest::PhysicsGame;

namespace
{

// Three dynamic boxes of mass 2 (a 30-pixel box of density 2 is one square metre at the
// default scale), a and b 90 pixels apart, and a static ground, without gravity.
const char kScene[] = R"(
	physics.start()
	physics.setGravity(0, 0)
	ground = display.newRect(160, 400, 300, 20)
	physics.addBody(ground, "static")
	a = display.newRect(100, 100, 30, 30)
	physics.addBody(a, {density = 2})
	b = display.newRect(190, 100, 30, 30)
	physics.addBody(b, {density = 2})
	c = display.newRect(100, 200, 30, 30)
	physics.addBody(c, {density = 2})
)";

void Frames(PhysicsGame& game, int count)
{
	for (int i = 0; i < count; ++i)
	{
		game.Frame();
	}
}

// Equal texts, or comma-separated numbers equal to 1e-4 (the kit keeps floats).
testing::AssertionResult SameNumbers(const std::string& expected, const std::string& value)
{
	std::stringstream e(expected);
	std::stringstream v(value);
	std::string a;
	std::string b;
	// Both texts are cut at commas in step, so a difference in the number of values fails just as
	// a wrong value does.
	while (std::getline(e, a, ','))
	{
		if (!std::getline(v, b, ','))
		{
			return testing::AssertionFailure() << value << " has fewer values than " << expected;
		}
		char* end = nullptr;
		double x = std::strtod(a.c_str(), &end);
		// The expected part picks the comparison: it is a number when strtod reads it to its end,
		// so "90" is compared with the tolerance and "nil", "true" or "upper" as exact text.
		bool number = end && *end == 0 && !a.empty();
		if (number ? std::fabs(x - std::strtod(b.c_str(), nullptr)) > 1e-4 : a != b)
		{
			return testing::AssertionFailure() << value << " is not " << expected;
		}
	}
	// The loop stops when the expected parts run out, so anything left in the value has to be
	// caught here.
	if (std::getline(v, b, ','))
	{
		return testing::AssertionFailure() << value << " has more values than " << expected;
	}
	return testing::AssertionSuccess();
}

// Null when the world is gone or holds any other number of joints, so a caller's ASSERT_NE checks
// the count too. It says nothing of the kind of joint: callers compare GetType() themselves.
b2Joint* OnlyJoint(PhysicsGame& game)
{
	b2World* world = game.world().GetWorld();
	return world && world->GetJointCount() == 1 ? world->GetJointList() : nullptr;
}

TEST(PhysicsJoints, RefusedArgumentsReportAndReturnNothing)
{
	struct Case
	{
		const char* call;
		const char* message;
	};
	// Where both objects are wrong, as with 7 and 8, the one message names argument 3, so the
	// second object is checked before the first. The messages are fragments of the log line, some
	// without the function's name.
	const Case cases[] = {
		{"physics.newJoint('pivot', a, a, 0, 0)", "physics.newJoint() object1 and object2 cannot be the same object"},
		{"physics.newJoint('weld', a, display.newRect(0, 0, 5, 5), 0, 0)",
			"physics.newJoint() requires argument 3 to have a physics body attached to the display object"},
		{"physics.newJoint('weld', display.newRect(0, 0, 5, 5), b, 0, 0)",
			"physics.newJoint() requires argument 2 to have a physics body attached to the display object"},
		{"physics.newJoint('weld', 7, 8, 0, 0)", "requires argument 3 to have a physics body"},
		{"physics.newJoint('touch', {}, 0, 0)", "requires argument 2 to have a physics body"},
		{"physics.newJoint('spring', a, b)", "physics.newJoint() unknown joint type 'spring'"},
		{"physics.newJoint('pulley', a, b, 100, 0, 190, 0, 100, 100, 190, 100, 0)",
			"a \"pulley\" requires a ratio greater than 0"},
		{"physics.newJoint('pulley', a, b, 100, 0, 190, 0, 100, 100, 190, 100, -2)",
			"a \"pulley\" requires a ratio greater than 0"},
		{"local w = physics.newJoint('weld', a, b, 0, 0) local p = physics.newJoint('pivot', b, c, 0, 0) "
		 "return physics.newJoint('gear', a, b, w, p, 1)",
			"requires argument 4 to be a \"pivot\" or \"piston\" joint"},
		{"local p = physics.newJoint('pivot', a, b, 0, 0) local q = physics.newJoint('pivot', b, c, 0, 0) "
		 "q:removeSelf() return physics.newJoint('gear', a, b, p, q, 1)",
			"requires argument 5 to be a joint that still exists"},
		{"physics.newJoint('pivot', a, b, 0 / 0, 0)", "physics.newJoint() ignores numbers that are not finite"},
		{"physics.newJoint('touch', a, 1 / 0, 0)", "physics.newJoint() ignores numbers that are not finite"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.call);
		// The call is wrapped in a function so that select('#') can count its results. A plain
		// expression gets a "return" in front; a row that starts with "local" is a list of
		// statements with a return of its own.
		PhysicsGame game(std::string(kScene) + "results = select('#', (function() " +
			(std::strncmp(c.call, "local", 5) == 0 ? "" : "return ") + c.call + " end)())\nreached = true");
		game.Run(3);
		// The flag is set by the last statement of the main chunk, so "true" shows that the
		// refusal raised no Lua error.
		EXPECT_EQ("true", game.Global("reached"));
		// Zero results differ from one nil, which select('#') would count as 1.
		EXPECT_EQ("0", game.Global("results"));
		EXPECT_EQ(1, game.CountLogLines(c.message));
	}
	// A value of the wrong type in a joint's place raises Lua's own argument error instead of a
	// logged refusal. That ends the main chunk, so this case cannot share the table's check of
	// "reached".
	PhysicsGame game(std::string(kScene) + "physics.newJoint('gear', a, b, a, {}, 1)");
	game.Run(1);
	EXPECT_EQ(1, game.CountLogLines("bad argument #4")) << "a gear's joints must be joint proxies";
}

TEST(PhysicsJoints, TouchJointPullsWithAThousandTimesTheMass)
{
	PhysicsGame game(std::string(kScene) + R"(
		touch = physics.newJoint("touch", a, 120, 90)
		maxForce, frequency, dampingRatio = touch.maxForce, touch.frequency, touch.dampingRatio
		tx, ty = touch:getTarget()
	)");
	game.Run(1);
	EXPECT_NEAR(2.0, game.Body("a")->GetMass(), 1e-4);
	// A thousand times the body's mass of 2.
	EXPECT_NEAR(2000, std::stod(game.Global("maxForce")), 0.1);
	EXPECT_EQ("5", game.Global("frequency"));
	EXPECT_NEAR(0.7, std::stod(game.Global("dampingRatio")), 1e-6);
	EXPECT_NEAR(120, std::stod(game.Global("tx")), 1e-4);
	EXPECT_NEAR(90, std::stod(game.Global("ty")), 1e-4);
	auto* mouse = static_cast<b2MouseJoint*>(OnlyJoint(game));
	ASSERT_NE(nullptr, mouse);
	EXPECT_EQ(e_mouseJoint, mouse->GetType());
	// The kit's mouse joint needs two bodies; the world's own ground body takes the first place
	// and the grabbed body the second.
	EXPECT_EQ(game.world().GetGroundBody(), mouse->GetBodyA());
	// At the default 30 pixels per metre the target (120, 90) becomes (4, 3), with y not turned
	// round.
	EXPECT_NEAR(4.0, mouse->GetTarget().x, 1e-5);
	EXPECT_NEAR(3.0, mouse->GetTarget().y, 1e-5);
	// The kit takes stiffness and damping instead of hertz and a ratio. With mass 2, 5 Hz and
	// ratio 0.7, omega is 31.4, the stiffness m * omega² about 1974 and the damping 2 * m * ratio
	// * omega about 88.
	const double omega = 2 * M_PI * 5;
	EXPECT_NEAR(2.0 * omega * omega, mouse->GetStiffness(), 0.01);
	EXPECT_NEAR(2.0 * 2.0 * 0.7 * omega, mouse->GetDamping(), 0.01);
	// The point of the body that was grabbed follows the target.
	game.Eval("touch:setTarget(60, 40)");
	// The pull is a damped spring, so the body needs time to arrive and settle before its anchor
	// is compared.
	Frames(game, 120);
	EXPECT_TRUE(SameNumbers("60,40", game.Eval("result = string.format('%.1f,%.1f', touch:getAnchorB())")));
}

TEST(PhysicsJoints, KeysReadAndWriteInPixelsAndDegrees)
{
	// Here make is the Lua expression that creates j, and expression is read afterwards from that
	// j. Rows that write first wrap both steps in a function, since Eval needs a single value.
	struct Case
	{
		const char* make;
		const char* expression;
		const char* expected;
	};
	// Some rows pin a conversion or a rule. Limits given as (45, -30) come back in rising order.
	// The pivot's local anchor is 145 - 100 = 45 from the centre of a. A piston's axis (0, 5)
	// comes back with length one, while a wheel's (0, 30) keeps its length. The rope's zero
	// offsets give the distance of the centres, 190 - 100 = 90. A key the kind does not have reads
	// nil, even after a write.
	const Case cases[] = {
		{"physics.newJoint('pivot', a, b, 145, 100)", "(function() j.motorSpeed = 180 return j.motorSpeed end)()", "180"},
		{"physics.newJoint('pivot', a, b, 145, 100)", "(function() j.isMotorEnabled = true j.isMotorEnabled = 1 "
													  "return j.isMotorEnabled end)()",
			"true"},
		{"physics.newJoint('pivot', a, b, 145, 100)", "(function() j:setRotationLimits(45, -30) "
													  "return table.concat({j:getRotationLimits()}, ',') end)()",
			"-30,45"},
		{"physics.newJoint('pivot', a, b, 145, 100)", "table.concat({j:getLocalAnchorA()}, ',')", "45,0"},
		{"physics.newJoint('pivot', a, b, 145, 100)", "table.concat({j:getAnchorB()}, ',')", "145,100"},
		{"physics.newJoint('pivot', a, b, 145, 100)", "j.length", "nil"},
		{"physics.newJoint('pivot', a, b, 145, 100)", "(function() j.color = 5 return j.color end)()", "nil"},
		{"physics.newJoint('pivot', a, b, 145, 100)", "j.isCollideConnected", "false"},
		{"physics.newJoint('piston', a, b, 100, 100, 0, 0)", "table.concat({j:getLocalAxisA()}, ',')", "0,0"},
		{"physics.newJoint('piston', a, b, 100, 100, 0, 5)", "table.concat({j:getLocalAxisA()}, ',')", "0,1"},
		{"physics.newJoint('piston', a, b, 100, 100, 1, 0)", "(function() j:setLimits(60, -30) "
															 "return table.concat({j:getLimits()}, ',') end)()",
			"-30,60"},
		{"physics.newJoint('piston', a, b, 100, 100, 1, 0)", "(function() j.motorSpeed = 30 return j.motorSpeed end)()",
			"30"},
		{"physics.newJoint('distance', a, b, 100, 100, 190, 100)", "j.length", "90"},
		{"physics.newJoint('distance', a, b, 100, 100, 190, 100)",
			"(function() j.frequency = 1.5 j.dampingRatio = 0.25 return j.frequency .. ',' .. j.dampingRatio end)()",
			"1.5,0.25"},
		{"physics.newJoint('pulley', a, b, 100, 0, 190, 0, 100, 100, 190, 100)", "j.ratio", "1"},
		{"physics.newJoint('pulley', a, b, 100, 0, 190, 0, 100, 100, 190, 100, 2)",
			"j.ratio .. ',' .. j.length1 .. ',' .. j.length2", "2,100,100"},
		{"physics.newJoint('pulley', a, b, 100, 0, 190, 0, 100, 100, 190, 100)", "j.isCollideConnected", "true"},
		{"physics.newJoint('pulley', a, b, 100, 0, 190, 0, 100, 100, 190, 100)",
			"table.concat({j:getGroundAnchorB()}, ',')", "190,0"},
		{"physics.newJoint('wheel', a, b, 190, 100, 0, 30)", "j.springFrequency .. ',' .. j.springDampingRatio",
			"2,0.7"},
		{"physics.newJoint('wheel', a, b, 190, 100, 0, 30)", "(function() j.motorSpeed = 60 return j.motorSpeed end)()",
			"60"},
		{"physics.newJoint('wheel', a, b, 190, 100, 0, 30)", "table.concat({j:getLocalAxisA()}, ',')", "0,30"},
		{"physics.newJoint('weld', a, b, 145, 100)", "j.referenceAngle .. ',' .. j.frequency", "0,0"},
		{"physics.newJoint('friction', a, b, 145, 100)",
			"(function() j.maxForce = 3 j.maxTorque = -1 return j.maxForce .. ',' .. j.maxTorque end)()", "3,0"},
		{"physics.newJoint('rope', a, b, 0, 0, 0, 0)", "j.maxLength", "90"},
		{"physics.newJoint('rope', a, b, 0, 0, 0, 0)", "(function() j.maxLength = 120 return j.maxLength end)()", "120"},
		{"physics.newJoint('rope', a, b, 0, 0, 0, 0)", "j.limitState", "upper"},
		{"physics.newJoint('rope', a, b, 0, 0, 0, 0)", "j.length", "nil"},
		{"physics.newJoint('touch', a, 100, 100)", "j.getLocalAnchorA", "nil"},
		{"physics.newJoint('gear', a, c, physics.newJoint('pivot', ground, a, 100, 100), "
		 "physics.newJoint('pivot', ground, c, 100, 200), 2)",
			"(function() j.ratio = 3 return j.ratio end)()", "3"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.make) + " / " + c.expression);
		PhysicsGame game(std::string(kScene) + "j = " + c.make);
		game.Run(1);
		// The outer tostring turns booleans and nil into text, so every row can go through the
		// same comparison.
		EXPECT_TRUE(SameNumbers(c.expected, game.Eval(std::string("result = tostring(") + c.expression + ")")));
	}
	// The friction row above shows that a negative maxTorque is stored as 0; this shows that the
	// write is reported as well. The lambda keeps the extra game local to the check.
	EXPECT_EQ(1, [&]
		{
			PhysicsGame game(std::string(kScene) + "j = physics.newJoint('friction', a, b, 0, 0) j.maxTorque = -1");
			game.Run(1);
			return game.CountLogLines("maxTorque of a joint cannot be negative"); }());
}

TEST(PhysicsJoints, MotorSpeedsReachTheKitInRadiansAndMetres)
{
	PhysicsGame game(std::string(kScene) + R"(
		pivot = physics.newJoint("pivot", a, b, 145, 100)
		pivot.motorSpeed = 180
		wheel = physics.newJoint("wheel", b, c, 100, 200, 1, 0)
		wheel.motorSpeed = 60
	)");
	game.Run(1);
	b2World* world = game.world().GetWorld();
	ASSERT_EQ(2, world->GetJointCount());
	// The joints are told apart by type, not by place, so the test does not depend on the order of
	// the kit's list. The count of 2 asserted above lets the else branch take the other joint for
	// the wheel.
	for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext())
	{
		if (joint->GetType() == e_revoluteJoint)
		{
			// 180 degrees a second are pi radians a second.
			EXPECT_NEAR(M_PI, static_cast<b2RevoluteJoint*>(joint)->GetMotorSpeed(), 1e-6);
		}
		else
		{
			// The wheel's 60 is a length in pixels, so it is divided by the scale: 60 / 30 = 2.
			EXPECT_NEAR(2.0, static_cast<b2WheelJoint*>(joint)->GetMotorSpeed(), 1e-6);
		}
	}
}

TEST(PhysicsJoints, RopeHoldsAtMostItsLengthAndSlackensBelowIt)
{
	PhysicsGame game(R"(
		physics.start()
		anchor = display.newRect(160, 100, 10, 10)
		physics.addBody(anchor, "static")
		weight = display.newRect(160, 190, 20, 20)
		physics.addBody(weight, {density = 1})
		rope = physics.newJoint("rope", anchor, weight, 0, 0, 0, 0)
		maxLength = rope.maxLength
	)");
	game.Run(90);
	EXPECT_NEAR(90, std::stod(game.Global("maxLength")), 1e-3);
	b2Joint* joint = OnlyJoint(game);
	ASSERT_NE(nullptr, joint);
	// Box2D's distance joint plays the rope: its maximum length is the rope's, here 90 / 30 = 3
	// metres.
	EXPECT_EQ(e_distanceJoint, joint->GetType());
	EXPECT_NEAR(3.0, static_cast<b2DistanceJoint*>(joint)->GetMaxLength(), 1e-5);
	EXPECT_NEAR(190, game.Object("weight")->GetTransform().GetY(), 1.0) << "the rope holds the weight";
	// Thrown up, the weight comes closer than the rope's length: a rope does not push.
	game.Eval("weight:setLinearVelocity(0, -300)");
	Frames(game, 6);
	// Screen y grows downwards, so a smaller y is higher: below 170 the weight is more than 20
	// pixels nearer to the anchor than the rope is long.
	EXPECT_LT(game.Object("weight")->GetTransform().GetY(), 170);
	// The state is "inactive" while the rope is slack, against "upper" when it is stretched to its
	// maximum length.
	EXPECT_EQ("inactive", game.Eval("result = rope.limitState"));
}

TEST(PhysicsJoints, FrequencyReadsBackAsWrittenAndSoftensTheJoint)
{
	// The same weight hangs from a rigid and from a soft distance joint; the soft one stretches.
	auto stretch = [](const char* setup)
	{
		// The setup text runs right after the joint is made, and the two keys are read back in the
		// same chunk, before any step could alter them.
		PhysicsGame game(std::string(R"(
			physics.start()
			anchor = display.newRect(160, 100, 10, 10)
			physics.addBody(anchor, "static")
			weight = display.newRect(160, 160, 20, 20)
			physics.addBody(weight, {density = 1})
			joint = physics.newJoint("distance", anchor, weight, 160, 100, 160, 160)
		)") +
			setup + "\nfrequency, dampingRatio = joint.frequency, joint.dampingRatio");
		// The soft joint has to stop swinging before its stretch is measured; the values are
		// copied out because the game ends with the lambda.
		game.Run(120);
		return std::make_pair(game.Object("weight")->GetTransform().GetY() - 160.0f,
			game.Global("frequency") + "," + game.Global("dampingRatio"));
	};
	// Without any setup the joint is rigid, which its keys show as a frequency and a damping ratio
	// of 0.
	auto rigid = stretch("");
	auto soft = stretch("joint.frequency = 1.3 joint.dampingRatio = 0.35");
	EXPECT_TRUE(SameNumbers("0,0", rigid.second));
	EXPECT_TRUE(SameNumbers("1.3,0.35", soft.second));
	EXPECT_NEAR(0, rigid.first, 0.5);
	// A spring of 1.3 Hz under 9.8 m/s² settles about g / ω² = 0.147 m (4.4 pixels) lower.
	EXPECT_NEAR(9.8 / std::pow(2 * M_PI * 1.3, 2) * 30, soft.first, 1.5);
}

TEST(PhysicsJoints, ASpringAnchoredOffCentreKeepsItsFrequency)
{
	// A box pulled at the middle of its right edge, across the lever arm, without gravity: the
	// anchor swings as a mass on the spring whose mass is the effective one (turning included),
	// so its first turning point comes after half a period, 1 s (60 steps) at 0.5 Hz. A
	// stiffness from the bare mass turns it after 38.
	PhysicsGame game(R"(
		physics.start()
		physics.setGravity(0, 0)
		physics.setTimeStep(1 / 60)
		anchor = display.newRect(210, 100, 10, 10)
		physics.addBody(anchor, "static")
		box = display.newRect(200, 200, 20, 20)
		physics.addBody(box, {density = 1})
		joint = physics.newJoint("distance", anchor, box, 210, 100, 210, 200)
		joint.length = 96
		joint.frequency = 0.5
		lengths = {}
		Runtime:addEventListener("enterFrame", function()
			local ax, ay = joint:getAnchorA()
			local bx, by = joint:getAnchorB()
			lengths[#lengths + 1] = math.sqrt((bx - ax) ^ 2 + (by - ay) ^ 2)
		end)
	)");
	// The joint starts 100 pixels long with a rest length of 96. The arm is 10 pixels, and for
	// this square box turning adds 1.5 times the inverse mass, so the effective mass is 1 / 2.5 =
	// 0.4 of the bare one. Using the bare mass would make the swing faster by the root of 2.5, and
	// 60 / 1.58 is the 38 steps mentioned above.
	game.Run(100);
	// Looks for the first entry that is shorter than the one before and not longer than the next.
	// Lua counts from 1 and the first entry is the start, so a minimum in entry 61 is step 60. The
	// margin of 1e-4 keeps rounding noise from passing as a turn.
	const std::string turn = game.Eval(R"(
		local at
		for i = 2, #lengths - 1 do
			if not at and lengths[i] < lengths[i - 1] - 1e-4 and lengths[i + 1] >= lengths[i] then at = i - 1 end
		end
		result = tostring(at) .. " " .. string.format("%.2f", lengths[at or 1]))");
	SCOPED_TRACE(turn);
	// The text holds the step and then the length, and stoi stops at the space between them. The
	// tolerance of 3 is far too narrow to let 38 pass.
	EXPECT_NEAR(60, std::stoi(turn), 3) << turn;
	// Released 4 pixels above the rest length without damping, the spring swings 4 below it: 96 -
	// 4 = 92.
	EXPECT_NEAR(92, std::stod(turn.substr(turn.find(' '))), 1) << "as far past the rest length as it started";
}

TEST(PhysicsJoints, RemovedJointReadsNilAndLeavesTheWorldAfterTheStep)
{
	PhysicsGame game(std::string(kScene) + "weld = physics.newJoint('weld', a, b, 145, 100)");
	game.Run(2);
	EXPECT_EQ("true", game.Eval("result = tostring(weld.isActive)"));
	// The method is fetched before the removal because a removed joint's keys read nil, so
	// weld:getAnchorA() would then fail as a call on nil. The write and the second removeSelf must
	// pass without an error.
	game.Eval(R"(
		local getAnchorA = weld.getAnchorA
		weld:removeSelf()
		active, anchorCount = weld.isActive, select("#", getAnchorA(weld))
		weld.frequency = 3
		weld:removeSelf()
	)");
	EXPECT_EQ("nil", game.Global("active"));
	EXPECT_EQ("0", game.Global("anchorCount"));
	EXPECT_EQ(1, game.world().GetWorld()->GetJointCount()) << "the joint lasts until the next step";
	// The step taken in this frame is what destroys the joint in the kit; until then just the
	// proxy is cut off.
	game.Frame();
	EXPECT_EQ(0, game.world().GetWorld()->GetJointCount());
}

TEST(PhysicsJoints, StopAndBodyRemovalLeaveProxiesReadingNil)
{
	PhysicsGame game(std::string(kScene) + R"(
		pivot = physics.newJoint("pivot", a, b, 145, 100)
		rope = physics.newJoint("rope", b, c, 0, 0, 0, 0)
	)");
	game.Run(2);
	// The rope ties b to c and goes with c's body, while the pivot between a and b has to survive.
	game.Eval("physics.removeBody(c)");
	Frames(game, 1);
	EXPECT_EQ(1, game.world().GetWorld()->GetJointCount());
	EXPECT_EQ("nil", game.Eval("result = rope.isActive"));
	EXPECT_EQ("true", game.Eval("result = tostring(pivot.isActive)"));
	// Both methods are taken from the proxy while it still has them, so that they can be called on
	// it after the world is gone.
	game.Eval("getAnchorA, removeSelf = pivot.getAnchorA, pivot.removeSelf physics.stop()");
	EXPECT_EQ("nil", game.Eval("result = pivot.isActive"));
	// After the read, removing the joint and writing to it must do nothing: an error in the chunk
	// would show as a failed Eval.
	EXPECT_EQ("0", game.Eval("result = select('#', getAnchorA(pivot)) removeSelf(pivot) pivot.motorSpeed = 9"));
	// Started again, the old proxy still reaches nothing.
	game.Eval("physics.start()");
	Frames(game, 2);
	EXPECT_EQ("nil", game.Eval("result = pivot.jointAngle"));
}

TEST(PhysicsJoints, ACollectedProxyLeavesItsJointInTheWorld)
{
	PhysicsGame game(std::string(kScene) + R"(
		physics.newJoint("distance", a, b, 100, 100, 190, 100)
		collectgarbage("collect")
	)");
	game.Run(3);
	// No variable holds the proxy, so the collection in the main chunk frees it, yet the joint
	// goes on working in the world.
	b2Joint* joint = OnlyJoint(game);
	ASSERT_NE(nullptr, joint);
	ASSERT_NE(nullptr, Vyr::PhysicsJoint::Get(*joint));
	// The record stays attached to the kit's joint and its link to the proxy is cleared, so
	// nothing points at the collected Lua object.
	EXPECT_EQ(nullptr, Vyr::PhysicsJoint::Get(*joint)->GetWrapper());
	// Stopping has to cope with a joint that has no proxy left to cut off.
	game.Eval("physics.stop()");
	EXPECT_EQ(nullptr, game.world().GetWorld());
}

// A gear keeps pointers to its joints and to their bodies. The kit pools its memory, so the
// address sanitizer would not see a gear that outlived them: the gear must be gone.
TEST(PhysicsJoints, GearGoesBeforeTheJointsItCouples)
{
	struct Case
	{
		const char* remove;
		int jointsLeft;
	};
	// Each scene starts with three joints. Losing a pivot, directly or through one of its bodies,
	// takes the gear along and leaves one; removing the gear alone leaves both pivots. The last
	// row removes a gear whose pivot was removed just before it.
	const Case cases[] = {
		{"p1:removeSelf()", 1},
		{"physics.removeBody(b)", 1},
		{"physics.removeBody(a)", 1},
		{"display.remove(c)", 1},
		{"gear:removeSelf()", 2},
		{"p1:removeSelf() gear:removeSelf()", 1},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.remove);
		// The gear names a and c as its objects, while b belongs to p1 alone, so removing b's body
		// reaches the gear through the pivot and not through the gear's own bodies.
		PhysicsGame game(std::string(kScene) + R"(
			b.bodyType = "kinematic"
			p1 = physics.newJoint("pivot", b, a, 100, 100)
			p2 = physics.newJoint("pivot", ground, c, 100, 200)
			gear = physics.newJoint("gear", a, c, p1, p2, 1)
			a.angularVelocity = 90
			first = gear.joint1 == p1 and gear.joint2 == p2
		)");
		game.Run(5);
		EXPECT_EQ("true", game.Global("first"));
		game.Eval(c.remove);
		// Several steps follow the removal, so a gear left behind would be solved with its old
		// pointers and would also show in the count.
		Frames(game, 10);
		EXPECT_EQ(c.jointsLeft, game.world().GetWorld()->GetJointCount());
		EXPECT_EQ("nil", game.Eval("result = gear.joint1"));
	}
	// Without removal the gear couples the two wheels.
	PhysicsGame game(std::string(kScene) + R"(
		p1 = physics.newJoint("pivot", ground, a, 100, 100)
		p2 = physics.newJoint("pivot", ground, c, 100, 200)
		gear = physics.newJoint("gear", a, c, p1, p2, 1)
		a.angularVelocity = 90
	)");
	game.Run(30);
	// With a ratio of 1 the gear keeps the sum of the two angles constant, so the speeds are equal
	// and opposite.
	EXPECT_NEAR(-game.Body("a")->GetAngularVelocity(), game.Body("c")->GetAngularVelocity(), 1e-3);
	// Two wheels at rest would also satisfy the check above, so this one makes sure that they
	// turn.
	EXPECT_GT(std::fabs(game.Body("a")->GetAngularVelocity()), 0.1);
}

} // namespace
