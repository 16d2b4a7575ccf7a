// Inputs the physics kit would abort the process on (it checks them with assertions): each
// is refused with a message and the game goes on.

#include "PhysicsFixture.h"

using VyrTest::PhysicsGame;

namespace
{

// A failed assertion in the kit would end the whole test process, so getting through the table is
// itself part of the check. Each row runs in a new game, because a bad value left in one world
// could spoil the next row.
TEST(PhysicsRefusedInput, EveryInputThatWouldAbortReturnsNormally)
{
	// The chunk is Lua code appended to the common scene, and the message is a fragment that
	// exactly one log line must contain.
	struct Case
	{
		const char* chunk;
		const char* message;
	};
	// In Lua 0 / 0 gives a NaN and 1 / 0 an infinity, neither of which raises an error, so such
	// values do reach the physics calls. Other rows use finite numbers that are too large or too
	// small once scaled: 0.01 pixels are 0.00033 metres, below the kit's tolerance of 0.005. Two
	// rows, "kept long" and the sensor one, expect the input to be accepted and look for their own
	// print instead. The listeners use a "once" flag because a lasting contact would repeat the
	// message in later steps.
	const Case cases[] = {
		{"physics.addBody(fresh(), {shape = {0, 0, 10, 10, 20, 20}})", "with no area"},
		{"physics.addBody(fresh(), {shape = {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 50, 50}})", "with no area"},
		{"physics.addBody(fresh(), {shape = {0, 0, 0 / 0, 10, 10, 10}})", "with no area"},
		{"physics.addBody(fresh(), {shape = {0, 0, 0.01, 0, 0, 0.01}})", "with no area"},
		{"physics.rayCast(5, 5, 5, 5)", "physics.RayCast() requires a ray of finite, non-zero length"},
		{"physics.rayCast(0, 0, 1 / 0, 5)", "physics.RayCast() requires a ray of finite, non-zero length"},
		{"physics.addBody(fresh(), 'static', {chain = {0, 0, 0.01, 0}})", "\"chain\" with points closer than"},
		{"physics.addBody(fresh(), 'static', {chain = {0, 0, 10, 0}, connectFirstAndLastChainVertex = true})",
			"\"chain\" requires at least 3 vertices"},
		{"physics.addBody(fresh(), 'static', {chain = {0, 0, 10, 0, 10, 0.01, 20, 20}})", "\"chain\" with points closer than"},
		{"physics.addBody(fresh(), {box = {halfWidth = 0, halfHeight = 5}})", "\"box\" needs a positive halfWidth"},
		{"physics.addBody(fresh(), {box = {halfWidth = -5, halfHeight = 5}})", "\"box\" needs a positive halfWidth"},
		{"physics.addBody(fresh(), {box = {halfWidth = 5, halfHeight = 0 / 0}})", "\"box\" needs a positive halfWidth"},
		{"physics.addBody(fresh(), {box = {halfWidth = 5, halfHeight = 5, angle = 1 / 0}})", "\"box\" needs a positive"},
		{"physics.addBody(display.newGroup())", "an object with no area gives its body no fixture"},
		{"physics.addBody(display.newGroup(), {density = 1})", "an object with no area gives its body no fixture"},
		{"physics.addBody(fresh(), {radius = 1 / 0})", "\"radius\" that is not finite"},
		{"physics.addBody(fresh(), {radius = 1e30, density = 1})", "\"radius\" that is not finite"},
		{"physics.addBody(fresh(), {box = {halfWidth = 1e30, halfHeight = 1e30}})", "\"box\" needs a positive"},
		{"physics.addBody(fresh(), {box = {halfWidth = 3, halfHeight = 3, x = 6e6, y = 0}, density = 1})",
			"too far from the body's origin"},
		{"physics.addBody(fresh(), {shape = {6e6, 0, 6e6 + 9, 0, 6e6, 9}, density = 1})", "too far from the body's origin"},
		{"local far = fresh() physics.addBody(far, 'static', {box = {halfWidth = 3, halfHeight = 3, x = 6e6, y = 0}}) "
		 "far.bodyType = 'dynamic'",
			"bodyType is ignored"},
		{"local far = fresh() physics.addBody(far, 'static', {box = {halfWidth = 3, halfHeight = 3, x = 6e6, y = 0}}) "
		 "far.isFixedRotation = true far.bodyType = 'dynamic' far.isFixedRotation = false",
			"isFixedRotation is ignored"},
		{"physics.setScale(0)", "physics.setScale() requires a positive, finite number"},
		{"physics.setScale(-30)", "physics.setScale() requires a positive, finite number"},
		{"physics.setGravity(1 / 0, 0)", "physics.setGravity() ignores a gravity that is not finite"},
		{"physics.setTimeStep(1 / 0)", "physics.setTimeStep() requires a finite number of seconds"},
		{"physics.setTimeScale(0 / 0)", "physics.setTimeScale() requires a finite number"},
		{"local p = display.newRect(0, 0, 5, 5) p.x = 1 / 0 physics.addBody(p)", "at a finite position"},
		{"o.x = 1 / 0", "given a position that is not finite"},
		{"o.rotation = 0 / 0", "given a position that is not finite"},
		{"o.x = 0 / 0 o.y = 1e30", "(y = 1e+30)"},
		{"o.y = -1e30", "(y = -1e+30)"},
		{"physics.addBody(fresh(), {density = 1e-30})", "too light"},
		{"local s = fresh() s.x, s.y = 100, 270 physics.addBody(s, {isSensor = true}) local once "
		 "Runtime:addEventListener('collision', function(e) "
		 "if not once and e.phase == 'began' and (e.object1 == s or e.object2 == s) then "
		 "once = true s.isSensor = false print('no longer a sensor mid-step') end end)",
			"no longer a sensor mid-step"},
		{"o:setLinearVelocity(0 / 0, 0)", "setLinearVelocity() ignores numbers that are not finite"},
		{"o:applyForce(1 / 0, 0, 0, 0)", "applyForce() ignores numbers that are not finite"},
		{"o:applyLinearImpulse(0, 0 / 0, 0, 0)", "applyLinearImpulse() ignores numbers that are not finite"},
		{"o:applyTorque(1 / 0)", "applyTorque() ignores numbers that are not finite"},
		{"o.angularVelocity = 1 / 0", "angularVelocity ignores numbers that are not finite"},
		{"o.gravityScale = 0 / 0", "gravityScale ignores numbers that are not finite"},
		{"o.linearDamping = 1 / 0", "linearDamping ignores numbers that are not finite"},
		{"o:applyLinearImpulse(3e38, 0, 0, 0)", "applyLinearImpulse() ignores numbers beyond"},
		{"o:applyLinearImpulse(1e15, 0, 100, 100)", "applyLinearImpulse() ignores an impulse that would move"},
		{"o:applyLinearImpulse(0, 0, 1e30, 0)", "applyLinearImpulse() ignores numbers beyond"},
		{"o:applyForce(3e38, 0, 0, 0)", "applyForce() ignores numbers beyond"},
		{"o:setLinearVelocity(1e30, 0)", "setLinearVelocity() ignores numbers beyond"},
		{"o:applyTorque(-1e38)", "applyTorque() ignores numbers beyond"},
		{"o.gravityScale = 1e38", "gravityScale ignores numbers beyond"},
		{"o.angularVelocity = 1e37", "angularVelocity ignores numbers beyond"},
		{"physics.newJoint('distance', ground, o, 100, 300, 100, 100).length = 1e30", "length ignores numbers beyond"},
		{"physics.newJoint('rope', ground, o, 0, 0, 0, 0).maxLength = -1e30", "maxLength ignores numbers beyond"},
		{"physics.newJoint('distance', ground, o, 100, 300, 100, 100).length = 1e5 print('kept long')", "kept long"},
		{"local j = physics.newJoint('pivot', ground, o, 100, 300) j.motorSpeed = 1e38", "motorSpeed ignores numbers beyond"},
		{"local b = fresh() b.x, b.y = 100, 281 physics.addBody(b) local once "
		 "Runtime:addEventListener('preCollision', function(e) "
		 "if not once then once = true e.contact.friction = 1e38 end end)",
			"contact friction ignores numbers that are not finite or beyond"},
		{"local b = fresh() b.x, b.y = 100, 281 physics.addBody(b) local once "
		 "Runtime:addEventListener('preCollision', function(e) "
		 "if not once then once = true e.contact.bounce = 3e38 end end)",
			"contact bounce ignores numbers that are not finite or beyond"},
		{"physics.newJoint('gear', o, ground, physics.newJoint('pivot', o, ground, 100, 100), "
		 "physics.newJoint('pivot', o, ground, 120, 100), 1)",
			"requires argument 4 to be a joint whose second object's body is dynamic"},
		{"local k = fresh() physics.addBody(k, 'kinematic') physics.newJoint('gear', ground, k, "
		 "physics.newJoint('pivot', ground, o, 100, 100), physics.newJoint('piston', o, k, 100, 100, 1, 0), 1)",
			"requires argument 5 to be a joint whose second object's body is dynamic"},
	};
	for (const Case& c : cases)
	{
		// Rows may use o, a dynamic body above a static ground, and fresh(), which makes a new
		// rectangle without a body. The boxes that rows place at y = 281 reach down to 291, one
		// pixel into the ground whose top is at 290, so they have a contact from the start.
		PhysicsGame game(std::string(R"(
			physics.start()
			ground = display.newRect(100, 300, 200, 20)
			physics.addBody(ground, "static")
			o = display.newRect(100, 100, 20, 20)
			physics.addBody(o, "dynamic", {density = 1})
			function fresh() return display.newRect(50, 50, 20, 20) end
			)") +
			c.chunk + "\nreached = true");
		// Some inputs would do their harm not in the call but in a later step, when the kit solves
		// with them, so the game runs on for 30 frames.
		game.Run(30);
		SCOPED_TRACE(c.chunk);
		// The flag is set after the chunk, so it also shows that the refusal did not raise a Lua
		// error and cut the main chunk short.
		EXPECT_EQ("true", game.Global("reached"));
		// Exactly one line: a refusal must be reported, and must not be repeated in each of the 30
		// frames.
		EXPECT_EQ(1, game.CountLogLines(c.message));
		b2Body* body = game.Body("o");
		// The body is dereferenced next, so the test has to stop here if a row cost o its body.
		ASSERT_NE(nullptr, body);
		// This holds for the rows that write a bad position or velocity to o itself: the bad
		// number may reach the log but not the kit's body.
		EXPECT_TRUE(Vyr::PhysicsKit::IsFinite(body->GetPosition()));
		EXPECT_TRUE(Vyr::PhysicsKit::IsFinite(body->GetLinearVelocity()));
	}
}

TEST(PhysicsRefusedInput, AnAbsoluteWriteBringsBackAPositionThatIsNotFinite)
{
	// The x and the rotation are spoilt first and then written as absolute values, which do not
	// build on the old number. Without gravity or velocity the body stays where it is put, so the
	// frames that follow cannot hide a wrong position.
	PhysicsGame game(R"(
		physics.start()
		physics.setGravity(0, 0)
		o = display.newRect(100, 100, 20, 20)
		physics.addBody(o, "dynamic", {density = 1})
		o.x = 1 / 0
		o.rotation = 0 / 0
		o.x = 150
		o.y = 120
		o.rotation = 30
	)");
	game.Run(5);
	// This reads the display object, after the steps have had the chance to write the body's
	// position back to it.
	EXPECT_EQ("150 120 30", game.Eval("result = string.format('%g %g %g', o.x, o.y, o.rotation)"));
	b2Body* body = game.Body("o");
	ASSERT_NE(nullptr, body);
	// 150 pixels at 30 to the metre are 5 metres.
	EXPECT_NEAR(5.0f, body->GetPosition().x, 1e-4f) << "the body went with the object";
	// The object's rotation is in degrees and the body's angle in radians, so 30 becomes about
	// 0.5236.
	EXPECT_NEAR(30.0 * M_PI / 180.0, body->GetAngle(), 1e-4);
}

} // namespace
