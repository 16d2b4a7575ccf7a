// Particle systems made by scripts: the definition table and its defaults, the object's keys,
// its methods, the "particleCollision" events, its quads, and its life with the world.

#include "../Display/DisplayFixture.h"
#include "GameFixture.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Physics/Vyr_ParticleSystemObject.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Renderer/Vyr_BlendMode.h"
#include "Renderer/Vyr_Geometry.h"

#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Vyr::MParticleSystem;

// "dot.png" is a white 4 × 4 square; "soft.png" the same with premultiplied alpha.
class DotBitmap final : public Vyr::BufferBitmap
{
public:
	explicit DotBitmap(bool premultiplied) :
		BufferBitmap(nullptr, 4, 4, kRGBA),
		fPremultiplied(premultiplied)
	{
		// Four bytes for each of the sixteen pixels, all at full value. Both images hold the same
		// bytes and differ only in what IsProperty answers.
		std::memset(WriteAccess(), 0xFF, 4 * 4 * 4);
	}
	// Says yes to the premultiplied bit alone, and only for the bitmap made with that flag; any
	// other property is denied.
	bool IsProperty(uint32_t mask) const override { return fPremultiplied && (mask & kIsPremultiplied); }

private:
	bool fPremultiplied;
};

// Replaces image decoding: the file must exist, but its contents are never looked at, and its name
// decides whether the bitmap is premultiplied.
class ImagePlatform final : public VyrTest::TestPlatform
{
public:
	using TestPlatform::TestPlatform;
	Vyr::PlatformBitmap* CreateBitmap(const char* path, bool) override
	{
		// Opening the file is the test for its existence. The null result is what leads to the
		// "CAN'T find texture name" message for absent.png.
		if (!path || !std::ifstream(path))
		{
			return nullptr;
		}
		return new DotBitmap(std::strstr(path, "soft.png") != nullptr);
	}
	// A screen, so that frames are drawn (into a recording renderer).
	Vyr::PlatformSurface* CreateScreenSurface() override { return new VyrTest::TestSurface(320, 480, 1); }
};

// Runs a script with `physics` already loaded and both image files beside it. Tests leave their
// systems in Lua globals and reach the C++ side through the names of those globals.
class ParticleGame : public VyrTest::BasicGame<ImagePlatform>
{
public:
	explicit ParticleGame(const std::string& main) :
		BasicGame({{"main.lua", "physics = require('physics')\n" + main}, {"dot.png", "image"}, {"soft.png", "image"}})
	{
		// Set here, before a test calls Run, so that the first frame already goes to the recording
		// renderer.
		runtime->GetDisplay().SetRendererFactory(&VyrTest::DisplayGame::MakeRecordingRenderer);
	}

	Vyr::PhysicsWorld& world() const { return runtime->GetPhysicsWorld(); }
	// Turns nil and booleans into text that can be compared. The expression must yield a value:
	// tostring fails when given none, so calls that may return nothing are put in parentheses,
	// which make Lua adjust the result to exactly one value.
	std::string Text(const std::string& expression) { return Eval("result = tostring(" + expression + ")"); }

	// The global must hold a particle system, since the cast does not check the kind of display
	// object. The value is popped again, so the Lua stack is left as it was.
	Vyr::ParticleSystemObject* System(const char* global) const
	{
		lua_getglobal(L(), global);
		Vyr::DisplayObject* object = Vyr::LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L(), -1);
		lua_pop(L(), 1);
		return static_cast<Vyr::ParticleSystemObject*>(object);
	}
	// Usable while the physics world exists; after physics.stop() the object's GetParticleSystem()
	// is null and there is nothing to refer to.
	MParticleSystem& Kit(const char* global) const { return *System(global)->GetParticleSystem(); }
};

// The start of most scripts below; a test appends its own lines. The radius of 6 pixels is 0.2 m
// at 30 pixels a metre, so a particle is 0.4 m (12 pixels) across.
const char kWater[] = R"(
	physics.start()
	water = physics.newParticleSystem({ filename = "dot.png", radius = 6 })
)";

TEST(ParticleSystem, ADefinitionWithOnlyAFileNameHasTheDefaults)
{
	ParticleGame game("physics.start() water = physics.newParticleSystem({ filename = 'dot.png' })");
	game.Run(1);
	const MParticleSystem::Definition& d = game.Kit("water").GetDefinition();
	EXPECT_EQ(1.0f, game.Kit("water").GetRadius()) << "a metre";
	EXPECT_FALSE(d.strictContactCheck);
	EXPECT_EQ(1.0f, d.density);
	EXPECT_EQ(1.0f, d.gravityScale);
	EXPECT_EQ(0, d.maxCount);
	// The order must match that of the expected values below, as a failure names a strength by its
	// index alone.
	const float strengths[] = {d.pressureStrength, d.dampingStrength, d.elasticStrength, d.springStrength,
		d.viscousStrength, d.surfaceTensionPressureStrength, d.surfaceTensionNormalStrength, d.repulsiveStrength,
		d.powderStrength, d.ejectionStrength, d.staticPressureStrength, d.staticPressureRelaxation,
		d.colorMixingStrength};
	const float expected[] = {0.05f, 1.0f, 0.25f, 0.25f, 0.25f, 0.2f, 0.2f, 1.0f, 0.5f, 0.5f, 0.2f, 0.2f, 0.5f};
	for (size_t i = 0; i < std::size(expected); ++i)
	{
		EXPECT_EQ(expected[i], strengths[i]) << "strength " << i;
	}
	EXPECT_EQ(8, d.staticPressureIterations);
	EXPECT_TRUE(d.destroyByAge);
	EXPECT_EQ(1.0f / 60.0f, d.lifetimeGranularity);
	// The mass of 2.25 follows from the spacing of particles: three quarters of the 2 m diameter
	// is 1.5 m, and 1.5 squared at a density of 1 is 2.25. The booleans go through tostring
	// because table.concat takes only strings and numbers.
	EXPECT_EQ("30 30 1 1 1 0 false true false 2.25 0 1 1",
		game.Eval("local w = water result = table.concat({tostring(w.particleRadius), w.imageRadius, w.particleDensity,"
				  " w.particleDamping, w.particleGravityScale, w.particleMaxCount, tostring(w.particleStrictContactCheck),"
				  " tostring(w.particleDestructionByAge), tostring(w.particlePaused), w.particleMass, w.particleCount,"
				  " w.width, w.height}, ' ')"));
}

TEST(ParticleSystem, RadiiAreContentUnitsAndTheImageKeepsItsOwn)
{
	ParticleGame game(std::string(kWater) + R"(
		framed = physics.newParticleSystem({ filename = "dot.png", radius = 4, imageRadius = 10 })
	)");
	game.Run(1);
	// 6 pixels / 30 = 0.2 m.
	EXPECT_FLOAT_EQ(0.2f, game.Kit("water").GetRadius());
	EXPECT_EQ("6", game.Text("water.imageRadius"));
	// Compared with a tolerance because the radius is kept in metres and converted back, which can
	// cost a rounding. The image radius is expected to come back exactly.
	EXPECT_NEAR(6.0, std::stod(game.Text("water.particleRadius")), 1e-5);
	EXPECT_EQ("10", game.Text("framed.imageRadius"));
	// The image radius takes its value from the particle radius at creation only; the later write
	// to particleRadius leaves it at 6.
	game.Eval("water.particleRadius = 12 water.particleCount = 99 water.particleMass = 5");
	EXPECT_FLOAT_EQ(0.4f, game.Kit("water").GetRadius()) << "the diameter doubled";
	EXPECT_EQ("6", game.Text("water.imageRadius")) << "the drawn squares did not change";
	EXPECT_EQ("0", game.Text("water.particleCount")) << "read-only keys accept writes and change nothing";
	// The count of 7.9 is cut to 7, not rounded.
	game.Eval("water.particleDensity = 2 water.particleMaxCount = 7.9 water.particlePaused = true"
			  " water.particleDestructionByAge = false water.imageRadius = 3");
	EXPECT_EQ("2 7 true false 3", game.Eval("local w = water result = table.concat({w.particleDensity,"
											" w.particleMaxCount, tostring(w.particlePaused),"
											" tostring(w.particleDestructionByAge), w.imageRadius}, ' ')"));
}

// Colour and alpha factors are treated differently. A colour factor absent from the table becomes
// kUnknown, while an alpha factor that is absent or not recognised keeps its default.
TEST(ParticleSystem, BlendTablesStoreTheirFactorsAsTheyAreNamed)
{
	ParticleGame game(R"(
		physics.start()
		partial = physics.newParticleSystem({ filename = "dot.png", blendMode = { srcAlpha = "one", dstAlpha = "bad" } })
		named = physics.newParticleSystem({ filename = "dot.png", blendMode = "add", blendEquation = "subtract" })
	)");
	game.Run(1);
	const Vyr::BlendMode& partial = game.System("partial")->GetRenderData().fBlendMode;
	const Vyr::BlendMode defaults;
	EXPECT_EQ(Vyr::BlendMode::kUnknown, partial.fSrcColor) << "colour factors are always converted";
	EXPECT_EQ(Vyr::BlendMode::kUnknown, partial.fDstColor);
	EXPECT_EQ(Vyr::BlendMode::kOne, partial.fSrcAlpha);
	EXPECT_EQ(defaults.fDstAlpha, partial.fDstAlpha) << "an alpha factor that names none is left";
	const Vyr::RenderData& named = game.System("named")->GetRenderData();
	EXPECT_EQ(Vyr::BlendMode(Vyr::RenderTypes::kAdditive, false), named.fBlendMode);
	EXPECT_EQ(Vyr::RenderTypes::kSubtractEquation, named.fBlendEquation);
}

// Two kinds of refusal: the cases in the table raise Lua errors, while a stopped world or a
// granularity of zero is logged and the script goes on.
TEST(ParticleSystem, BadDefinitionsAreRefusedWithTheirMessages)
{
	struct Case
	{
		const char* script;
		const char* message;
	} cases[] = {
		{"physics.newParticleSystem({ radius = 2 })", "\"filename\" is missing."},
		{"physics.newParticleSystem('dot.png')", "\"filename\" is missing."},
		{"physics.newParticleSystem({ filename = 'absent.png' })", "CAN'T find texture name: absent.png"},
	};
	for (const Case& c : cases)
	{
		// A new game for each case, so the count of objects afterwards belongs to that case alone.
		ParticleGame game("physics.start()");
		game.Run(1);
		// If the call raised nothing, `e` would be nil and the search below would fail. The
		// message is searched for within the text because Lua may put the position in the script
		// before it.
		const std::string result =
			game.Eval(std::string("local ok, e = pcall(function() ") + c.script + " end) result = tostring(e)");
		EXPECT_NE(std::string::npos, result.find(c.message)) << c.script << ": " << result;
		EXPECT_EQ(0u, game.world().GetParticles().GetObjects().size()) << "nothing is left of the failed system";
	}
	// Without physics.start() the call returns nil instead of raising an error, so the script runs
	// to its end.
	ParticleGame stopped("water = physics.newParticleSystem({ filename = 'dot.png' })");
	stopped.Run(1);
	EXPECT_EQ(1, stopped.CountLogLines("physics.start() must be called before physics.newParticleSystem()"));
	EXPECT_EQ("nil", stopped.Global("water"));

	// The zero is replaced by 0.01 and the system is still made, unlike in the cases above.
	ParticleGame granular("physics.start() water = physics.newParticleSystem({ filename = 'dot.png', "
						  "lifetimeGranularity = 0 })");
	granular.Run(1);
	EXPECT_EQ(1, granular.CountLogLines("Invalid lifetimeGranularity (this value MUST be non-zero). We'll set this "
										"to 0.01 for now."));
	EXPECT_EQ(0.01f, granular.Kit("water").GetDefinition().lifetimeGranularity);
}

TEST(ParticleSystem, ParticlesTakeTheirTablesFlagsAndColours)
{
	// The world is paused so that no step moves or ages the particles before their buffers are
	// read. Flags are given as a list, a single name, a list with entries that mean nothing, and a
	// value of the wrong type.
	ParticleGame game(std::string(kWater) + R"(
		physics.pause()
		water:createParticle({ flags = { "water", "colorMixing" }, x = 30, y = 60, velocityX = 3,
			color = { 1, 0, 0, 0.5 }, lifetime = 2 })
		water:createParticle({ flags = "wall" })
		water:createParticle({ flags = { "viscous", "nonsense", 7 } })
		water:createParticle({ flags = true })
	)");
	game.Run(1);
	MParticleSystem& kit = game.Kit("water");
	// Stops the test if a particle is missing, because the buffers are indexed up to 3 below.
	ASSERT_EQ(4, kit.GetParticleCount());
	// Positions and velocities are both divided by 30: 30 and 60 pixels become 1 and 2 m, and 3
	// pixels a second become 0.1 m/s.
	EXPECT_FLOAT_EQ(1.0f, kit.GetPositionBuffer()[0].x);
	EXPECT_FLOAT_EQ(2.0f, kit.GetPositionBuffer()[0].y);
	EXPECT_FLOAT_EQ(0.1f, kit.GetVelocityBuffer()[0].x);
	// "water" adds no bit, so what remains is the bit of "colorMixing".
	EXPECT_EQ(0x100u, kit.GetFlagsBuffer()[0]);
	EXPECT_EQ(0x4u, kit.GetFlagsBuffer()[1]);
	// The unknown name and the number are passed over without losing "viscous" before them.
	EXPECT_EQ(0x20u, kit.GetFlagsBuffer()[2]);
	EXPECT_EQ(0u, kit.GetFlagsBuffer()[3]);
	EXPECT_EQ(255, kit.GetColorBuffer()[0].r);
	// Half of 255 is 127.5, which is cut to 127.
	EXPECT_EQ(127, kit.GetColorBuffer()[0].a);
	EXPECT_EQ(255, kit.GetColorBuffer()[1].g) << "white without a colour";
	// Lifetimes are kept in steps of the granularity, 1/60 s by default, so the value may be off
	// by one such step.
	EXPECT_NEAR(2.0f, kit.GetParticleLifetime(0), 1.0f / 60.0f);
	// Each particle's user data points back to the display object of its system; the first
	// particle stands for the rest here.
	EXPECT_EQ(game.System("water"), kit.GetUserDataBuffer()[0]);
}

// The extents of the particles' positions, in metres.
struct Extents
{
	// Starts inside out, so the first particle measured replaces all four values.
	float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};

// Covers the particles from index `from` to the end. Positions are centres, so the result does not
// include the particles' own radius.
Extents Measure(const MParticleSystem& kit, int from)
{
	Extents e;
	for (int i = from; i < kit.GetParticleCount(); ++i)
	{
		e.left = std::min(e.left, kit.GetPositionBuffer()[i].x);
		e.right = std::max(e.right, kit.GetPositionBuffer()[i].x);
		e.top = std::min(e.top, kit.GetPositionBuffer()[i].y);
		e.bottom = std::max(e.bottom, kit.GetPositionBuffer()[i].y);
	}
	return e;
}

// Tables with two shapes show which one wins. A box of 15 beside a radius of 30 fills 1 m, so the
// box goes first; a radius beside a polygon is centred on x = 300, where the polygon would be
// centred at 330; the square polygon of 60 beats the outline of 90.
TEST(ParticleSystem, AGroupTakesOneShapeInTheOrderBoxCirclePolygonOutline)
{
	struct Case
	{
		const char* table;
		float width, height; // of the filled area in metres, within a stride
		// The outline from 100 to 160 is moved so that its smallest corner lies at x, y. It then
		// spans 30 to 90 pixels, with its centre at 60 / 30 = 2 m. The box turned by 90 degrees
		// keeps its centre and swaps its sides.
		float centreX, centreY;
	} cases[] = {
		{"halfWidth = 60, halfHeight = 30, x = 300, y = 300", 4.0f, 2.0f, 10.0f, 10.0f},
		{"halfWidth = 60, halfHeight = 30, angle = 90, x = 300, y = 300", 2.0f, 4.0f, 10.0f, 10.0f},
		{"radius = 30, halfWidth = 15, halfHeight = 15, x = 300", 1.0f, 1.0f, 10.0f, 0.0f},
		{"radius = 30, shape = { 0, 0, 60, 0, 60, 60 }, x = 300", 2.0f, 2.0f, 10.0f, 0.0f},
		{"shape = { 0, 0, 60, 0, 60, 60, 0, 60 }, outline = { 0, 0, 90, 0, 90, 90 }", 2.0f, 2.0f, 1.0f, 1.0f},
		{"outline = { 100, 100, 160, 100, 160, 160, 100, 160 }, x = 30, y = 30", 2.0f, 2.0f, 2.0f, 2.0f},
	};
	for (const Case& c : cases)
	{
		ParticleGame game(std::string(kWater) + "water:createGroup({ " + c.table + " })");
		game.Run(1);
		const MParticleSystem& kit = game.Kit("water");
		// With no particles the extents would still be inside out, and their midpoint of 0 would
		// pass for a centre at 0.
		ASSERT_GT(kit.GetParticleCount(), 0) << c.table;
		const Extents e = Measure(kit, 0);
		// Particles fill a shape on a grid spaced three quarters of a diameter apart: 0.75 * 0.4 =
		// 0.3 m. The outermost centres can fall short of the edges by part of a step, hence
		// tolerances of 0.45 m for sizes and 0.3 m for centres.
		const float stride = 0.75f * 0.4f;
		EXPECT_NEAR(c.width, e.right - e.left, stride * 1.5f) << c.table;
		EXPECT_NEAR(c.height, e.bottom - e.top, stride * 1.5f) << c.table;
		EXPECT_NEAR(c.centreX, (e.left + e.right) * 0.5f, stride) << c.table;
		EXPECT_NEAR(c.centreY, (e.top + e.bottom) * 0.5f, stride) << c.table;
	}
	// A radius of 1 pixel is 0.033 m, below the smallest circle used, while the particles here are
	// 1 m in radius. One particle at the centre is all that fits.
	ParticleGame circle("physics.start() water = physics.newParticleSystem({ filename = 'dot.png' })"
						" water:createGroup({ radius = 1, angle = 45, color = { 0, 1, 0 } })");
	circle.Run(1);
	EXPECT_EQ(1, circle.Kit("water").GetParticleCount()) << "a circle of at least 0.0625 m holds its centre";
	EXPECT_EQ(255, circle.Kit("water").GetColorBuffer()[0].g);
}

// Collinear and coincident points, zero, NaN, infinite and huge sizes, a crossing outline, too few
// points and an infinite position. In Lua 0 / 0 and 1 / 0 are plain numbers, so they reach the C++
// side as NaN and infinity.
TEST(ParticleSystem, DegenerateGroupShapesMakeNothing)
{
	ParticleGame game(std::string(kWater) + R"(
		water:createGroup({ shape = { 0, 0, 30, 0, 60, 0 } })
		water:createGroup({ shape = { 0, 0, 0, 0, 0, 0, 0, 0 } })
		water:createGroup({ halfWidth = 0 })
		water:createGroup({ halfWidth = 0 / 0, halfHeight = 10 })
		water:createGroup({ radius = 1 / 0 })
		water:createGroup({ shape = { 0, 0, 1e30, 0, 0, 1e30 } })
		water:createGroup({ outline = { 0, 0, 60, 60, 60, 0, 0, 60 } })
		water:createGroup({ shape = { 0, 0, 30, 0 } })
		water:createGroup({ x = 1 / 0, radius = 30 })
		count = water.particleCount
	)");
	// Two frames, so that the world also steps after these calls; the count itself was read by the
	// script before the first step.
	game.Run(2);
	EXPECT_EQ("0", game.Global("count"));
	EXPECT_EQ(0, game.CountLogLines("ERROR"));
}

TEST(ParticleSystem, DestroyingInAShapeCountsWhatWent)
{
	// Ten particles stand at 0, 30 up to 270. The circle takes 0 and 30; the box spans 119 to 181
	// and takes 120, 150 and 180; the polygon takes 240. The count drops at once, without a step
	// in between. An empty table and a shape of two points destroy nothing and return 0.
	ParticleGame game(std::string(kWater) + R"(
		for i = 0, 9 do water:createParticle({ x = i * 30, y = 0 }) end
		none = water:destroyParticles({})
		tooFew = water:destroyParticles({ shape = { 0, 0, 10, 10 } })
		circle = water:destroyParticles({ x = 0, radius = 40 })
		box = water:destroyParticles({ x = 150, halfWidth = 31, halfHeight = 1, angle = 0 })
		polygon = water:destroyParticles({ x = 240, shape = { -5, -5, 5, -5, 5, 5, -5, 5 } })
		left = water.particleCount
	)");
	game.Run(1);
	EXPECT_EQ("0 0 2 3 1 4", game.Eval("result = table.concat({none, tooFew, circle, box, polygon, left}, ' ')"));
	// The particles left are those at 60, 90, 210 and 270, so the first is now at 60 / 30 = 2 m.
	// Gravity acts along y and leaves x alone.
	EXPECT_FLOAT_EQ(2.0f, game.Kit("water").GetPositionBuffer()[0].x) << "later particles moved down, in order";
}

TEST(ParticleSystem, ForcesAndImpulsesPushEveryParticle)
{
	// Without gravity, velocities can come only from the calls. The zero force and the impulse
	// made of a string and a table must leave both particles at rest.
	ParticleGame game(std::string(kWater) + R"(
		physics.setGravity(0, 0)
		water:createParticle({ x = 0, y = 0 })
		water:createParticle({ x = 300, y = 0 })
		water:applyForce(0, 0)
		water:applyLinearImpulse("x", {})
	)");
	game.Run(1);
	MParticleSystem& kit = game.Kit("water");
	EXPECT_EQ(0.0f, kit.GetVelocityBuffer()[1].x);
	EXPECT_EQ(0.0f, kit.GetVelocityBuffer()[1].y);
	game.Eval("water:applyLinearImpulse(0.5, 0)");
	// At a density of 1 and a spacing of 0.3 m the mass is 0.09, so the impulse of 0.5 gives about
	// 5.6 m/s. It is not shared out between the two particles.
	const float mass = kit.GetParticleMass();
	EXPECT_FLOAT_EQ(0.5f / mass, kit.GetVelocityBuffer()[0].x) << "every particle takes the whole impulse";
	EXPECT_FLOAT_EQ(0.5f / mass, kit.GetVelocityBuffer()[1].x);
	game.Eval("water:applyForce(0, 2)");
	// An impulse changes the velocity at once, but a force takes effect in the next step, so a
	// frame has to pass before it shows.
	game.Frame();
	EXPECT_GT(kit.GetVelocityBuffer()[1].y, 0.0f);
}

TEST(ParticleSystem, QueryRegionListsAndMovesTheParticlesInsideTheBox)
{
	// Paused, so the particles move only when a query moves them.
	ParticleGame game(std::string(kWater) + R"(
		physics.pause()
		water:createParticle({ x = 30, y = 30 })
		water:createParticle({ x = 90, y = 30 })
		water:createParticle({ x = 30, y = 90 })
	)");
	game.Run(1);
	// No hit gives nil, not an empty table, so a script can test the result directly.
	EXPECT_EQ("nil", game.Text("(water:queryRegion(200, 200, 300, 300))"));
	// The particle at 30, 30 lies between these corners, yet it is not found: the smaller corner
	// has to come first.
	EXPECT_EQ("nil", game.Text("(water:queryRegion(60, 60, 0, 0))")) << "the corners are not reordered";
	// The particles at 30 and 90 are listed at 60 and 120, so the change is made before the list
	// is filled. A particle may therefore be listed at a place outside the box.
	EXPECT_EQ("60,30 120,30", game.Eval("local hits = water:queryRegion(0, 0, 100, 60, { deltaX = 30 })"
										" local t = {} for i, h in ipairs(hits) do t[i] = h.x .. ',' .. h.y end"
										" result = table.concat(t, ' ')"));
	MParticleSystem& kit = game.Kit("water");
	EXPECT_FLOAT_EQ(2.0f, kit.GetPositionBuffer()[0].x) << "moved a metre to the right";
	// The box holds all three particles. velocityY replaces the velocity, 30 / 30 = 1 m/s, while
	// deltaVelocityX is added to it, 0 + 60 / 30 = 2 m/s.
	game.Eval("water:queryRegion(0, 0, 200, 200, { velocityY = 30, deltaVelocityX = 60 })");
	EXPECT_FLOAT_EQ(2.0f, kit.GetVelocityBuffer()[2].x);
	EXPECT_FLOAT_EQ(1.0f, kit.GetVelocityBuffer()[2].y);
	EXPECT_FLOAT_EQ(1.0f, kit.GetPositionBuffer()[2].x) << "no position change asked";
	EXPECT_EQ("nil", game.Text("(water:queryRegion(0, 0, 100))"));
	EXPECT_EQ(1, game.CountLogLines("physics.queryRegion() requires 4 parameters (number, number, number, number)"));
}

TEST(ParticleSystem, RayCastsFindTheNearestAnyAllOrSortedHits)
{
	// The particles are created out of order along the ray, so index order and order of distance
	// differ. A ray from the left meets each one 6 pixels before its centre: 144, 54, 234 and 84.
	ParticleGame game(std::string(kWater) + R"(
		physics.pause()
		for _, x in ipairs({ 150, 60, 240, 90 }) do water:createParticle({ x = x, y = 0 }) end
		function list(behaviour)
			local hits = water:rayCast(0, 0, 300, 0, behaviour)
			if not hits then return "none" end
			local t = {}
			for i, h in ipairs(hits) do t[i] = string.format("%.0f", h.x) end
			return table.concat(t, " ")
		end
	)");
	game.Run(1);
	EXPECT_EQ("54", game.Eval("result = list()")) << "the nearest edge a particle shows the ray";
	EXPECT_EQ("144", game.Eval("result = list('any')")) << "the first one found, in index order";
	EXPECT_EQ("144 54 234 84", game.Eval("result = list('unsorted')"));
	EXPECT_EQ("54 84 144 234", game.Eval("result = list('sorted')"));
	// The hit at 54 of 300 pixels is a fraction of 0.18, and the normal points back towards the
	// start of the ray.
	EXPECT_EQ("-1 0 0.18", game.Eval("local h = water:rayCast(0, 0, 300, 0)[1]"
									 " result = string.format('%g %g %.2f', h.normalX, h.normalY, h.fraction)"));
	// A ray that misses and one with a coordinate too few both return nil; the second is logged as
	// well.
	EXPECT_EQ("nil", game.Text("(water:rayCast(0, 100, 300, 100))"));
	EXPECT_EQ("nil", game.Text("(water:rayCast(0, 0, 300))"));
	EXPECT_EQ(1, game.CountLogLines("physics.rayCast() requires at least 4 parameters"));
}

TEST(ParticleSystem, ParticleCollisionsGoToTheBodyThenTheSystemThenRuntime)
{
	// The ground's listener returns true, which ends the event there, so Runtime's listener must
	// add nothing to the list. Only the first particle carries "fixtureContactListener"; the
	// others reach the ground without an event, and the contacts inside the group are not heard by
	// these listeners either.
	ParticleGame game(std::string(kWater) + R"(
		ground = display.newRect(150, 300, 300, 20)
		physics.addBody(ground, "static")
		events = {}
		local function note(who) return function(e)
			events[#events + 1] = string.format("%s %s %s %s %.0f %.1f %.1f %s", who, e.phase, tostring(e.object == ground),
				tostring(e.particleSystem == water), e.x, e.b, e.a, tostring(e.normalY))
			return who == "ground"
		end end
		ground:addEventListener("particleCollision", note("ground"))
		Runtime:addEventListener("particleCollision", note("runtime"))
		water:createParticle({ flags = "fixtureContactListener", x = 60, y = 270, color = { 0, 0, 1, 0.4 } })
		-- Particles without the flag land unheard.
		water:createParticle({ x = 120, y = 270 })
		water:createGroup({ flags = { "water", "particleContactListener" }, x = 200, y = 270, halfWidth = 10, halfHeight = 6 })
	)");
	// The ground's top edge is at y = 290, and the particles start 20 pixels or more above it by
	// their centres, so they need some frames to land.
	game.Run(40);
	EXPECT_EQ("ground began true true 60 1.0 0.4 1", game.Eval("result = table.concat(events, ',')"));
	// Lifting all the particles by 200 pixels breaks the contact, and the next step reports it as
	// ended. That event still has the position and colour, but no normal.
	game.Eval("events = {} water:queryRegion(0, 0, 300, 300, { deltaY = -200 })");
	game.Frame();
	EXPECT_EQ("ground ended true true 60 1.0 0.4 nil", game.Eval("result = table.concat(events, ',')"));
}

// The largest change of any two of the particles' distances from what it was.
float LargestStretch(const std::vector<MParticleSystem::Vector>& before, const MParticleSystem& kit)
{
	float largest = 0.0f;
	const MParticleSystem::Vector* now = kit.GetPositionBuffer();
	// The particles must still be in the order of the copy, with none removed, as they are matched
	// by index.
	for (size_t i = 0; i < before.size(); ++i)
	{
		for (size_t j = i + 1; j < before.size(); ++j)
		{
			// Distances between particles are compared, not positions, so a group that moves or
			// turns as a whole shows no change.
			const float was = std::hypot(before[i].x - before[j].x, before[i].y - before[j].y);
			const float is = std::hypot(now[i].x - now[j].x, now[i].y - now[j].y);
			largest = std::max(largest, std::fabs(is - was));
		}
	}
	return largest;
}

TEST(ParticleSystem, ZombieParticlesAreGoneAfterOneFrameAndColourMixersMix)
{
	// The two mixers are 9 pixels apart, less than the 12 of a diameter, so they touch; with
	// gravity off they are not pulled away. The script counts before the first step, when the
	// zombie is still there.
	ParticleGame game(std::string(kWater) + R"(
		physics.setGravity(0, 0)
		water:createParticle({ flags = { "zombie" }, x = 10, y = 10 })
		water:createParticle({ flags = "colorMixing", x = 100, y = 100, color = { 1, 0, 0 } })
		water:createParticle({ flags = "colorMixing", x = 109, y = 100, color = { 0, 0, 1 } })
		made = water.particleCount
	)");
	game.Run(1);
	EXPECT_EQ("3", game.Text("made"));
	EXPECT_EQ("2", game.Text("water.particleCount")) << "the zombie went in the first frame's step";
	// Colours even out a little in each step. After enough of them red and blue meet near half of
	// 255 on both particles.
	for (int i = 0; i < 30; ++i)
	{
		game.Frame();
	}
	const MParticleSystem::Color* colors = game.Kit("water").GetColorBuffer();
	EXPECT_NEAR(128, colors[0].r, 8);
	EXPECT_NEAR(128, colors[0].b, 8);
	EXPECT_NEAR(128, colors[1].r, 8);
}

// Zero strength is the counterpart to the first case: the spring flag alone does not hold a group
// together.
TEST(ParticleSystem, SpringGroupsKeepTheirShapeAndRigidOnesTurnAsOne)
{
	struct Case
	{
		const char* group;
		bool keeps;
	};
	const Case cases[] = {
		{"flags = 'spring'", true},
		{"flags = { 'elastic' }", true},
		{"groupFlags = 'rigid'", true},
		{"flags = 'spring', strength = 0", false},
		{"flags = 'water'", false},
	};
	for (const Case& c : cases)
	{
		ParticleGame game(std::string(kWater) + "physics.setGravity(0, 0)\n" +
			"water:createGroup({ x = 150, y = 150, halfWidth = 24, halfHeight = 24, " + c.group + " })");
		game.Run(1);
		MParticleSystem& kit = game.Kit("water");
		// A copy, because the steps that follow overwrite the buffer in place.
		const std::vector<MParticleSystem::Vector> before(
			kit.GetPositionBuffer(), kit.GetPositionBuffer() + kit.GetParticleCount());
		// The group is 48 pixels wide at a spacing of 9, so it should hold well over nine; too few
		// would make the stretch mean little.
		ASSERT_GT(before.size(), 9u) << c.group;
		// A blow to the left on the top left corner: it tears water off, turns a rigid group.
		game.Eval("water:queryRegion(0, 0, 135, 140, { velocityX = -60 })");
		for (int i = 0; i < 90; ++i)
		{
			game.Frame();
		}
		const float stretch = LargestStretch(before, kit);
		// The limits lie far apart on purpose: 0.05 m is an eighth of a diameter, while 0.3 m is a
		// full grid step, so a group has to either hold or clearly come apart.
		if (c.keeps)
		{
			EXPECT_LT(stretch, 0.05f) << c.group;
		}
		else
		{
			EXPECT_GT(stretch, 0.3f) << c.group;
		}
	}
}

TEST(ParticleSystem, BarrierParticlesStopAFastStream)
{
	// The second round differs only in the missing "barrier" flag. It shows that the stream is
	// fast enough to pass plain walls, without which the first round would prove nothing. At 2000
	// pixels a second a particle covers 33 pixels in a sixtieth of a second, more than its own
	// diameter of 12.
	for (const bool barrier : {true, false})
	{
		// A line of walls at y = 200 from x = 69 to 231, and a stream shot down at it.
		ParticleGame game(std::string(kWater) + "physics.setGravity(0, 0)\n" +
			"water:createGroup({ x = 150, y = 200, halfWidth = 90, halfHeight = 1, flags = " +
			(barrier ? "{ 'wall', 'barrier' }" : "'wall'") + " })\n" +
			"for i = 0, 39 do water:createParticle({ x = 90 + 3 * i, y = 120 - (i % 5) * 3, velocityY = 2000 }) end");
		game.Run(60);
		const MParticleSystem& kit = game.Kit("water");
		int through = 0;
		for (int i = 0; i < kit.GetParticleCount(); ++i)
		{
			const MParticleSystem::Vector& p = kit.GetPositionBuffer()[i];
			// Counts particles just below the line of walls and between x = 72 and 228. That range
			// ends inside the line's own ends, so those that flowed round it are left out.
			through += p.y > 200.5f / 30.0f && std::fabs(p.x - 5.0f) < 2.6f;
		}
		if (barrier)
		{
			EXPECT_EQ(0, through) << "barrier";
		}
		else
		{
			EXPECT_GT(through, 0) << "walls alone let some through";
		}
	}
}

// The two systems differ in their image and image radius, so each shows one way of writing the
// colours. Pausing keeps the particles where they were made.
TEST(ParticleSystem, EveryParticleIsASquareInItsColourTimesTheAlpha)
{
	ParticleGame game(R"(
		physics.start()
		physics.pause()
		water = physics.newParticleSystem({ filename = "dot.png", radius = 6 })
		soft = physics.newParticleSystem({ filename = "soft.png", radius = 6, imageRadius = 3 })
		water:createParticle({ x = 30, y = 60, color = { 1, 0.5, 0, 1 } })
		soft:createParticle({ x = 30, y = 60, color = { 1, 0.5, 0, 1 } })
		water.alpha = 0.5
		soft.alpha = 0.5
		soft.x = 10
	)");
	game.Run(2);
	const Vyr::Geometry& plain = *game.System("water")->GetGeometry();
	ASSERT_EQ(6u, plain.GetVerticesUsed());
	const Vyr::Geometry::Vertex* v = plain.GetVertexData();
	// Position, then texture coordinates. The particle at 30, 60 spans 24 to 36 and 54 to 66; its
	// square is two triangles that share the diagonal from 24, 66 to 36, 54. The image's top edge,
	// v = 0, lies at the smaller y.
	const float corners[6][4] = {{24, 66, 0, 1}, {36, 54, 1, 0}, {24, 54, 0, 0}, {24, 66, 0, 1}, {36, 66, 1, 1},
		{36, 54, 1, 0}};
	for (int k = 0; k < 6; ++k)
	{
		EXPECT_FLOAT_EQ(corners[k][0], v[k].x) << k;
		EXPECT_FLOAT_EQ(corners[k][1], v[k].y) << k;
		EXPECT_EQ(corners[k][2], v[k].u) << k;
		EXPECT_EQ(corners[k][3], v[k].v) << k;
		// Halves of bytes, within the rounding of the colour and alpha helpers.
		EXPECT_EQ(255, v[k].rs);
		EXPECT_NEAR(128, v[k].gs, 2);
		// Red stays at 255 and green near half because the image is not premultiplied: the
		// object's alpha of 0.5 goes into the alpha byte alone.
		EXPECT_NEAR(128, v[k].as, 2) << "the colour's alpha times the object's";
	}
	const Vyr::Geometry::Vertex* s = game.System("soft")->GetGeometry()->GetVertexData();
	// The image radius of 3 sets the corner, not the particle radius of 6, and the object's x of
	// 10 is added.
	EXPECT_FLOAT_EQ(10 + 30 - 3, s[0].x) << "through the object's transform";
	EXPECT_NEAR(128, s[0].rs, 4) << "premultiplied for a premultiplied image";
	// Green is halved twice, by the particle's colour and by the alpha: 255 * 0.5 * 0.5 is about
	// 64.
	EXPECT_NEAR(64, s[0].gs, 2);
	EXPECT_NEAR(128, s[0].as, 2);

	// The new particle exists at once, but the quads are not rebuilt while the system is hidden.
	// They catch up in the first frame after it is shown, with six vertices for each of the two
	// particles.
	game.Eval("water.isVisible = false water:createParticle({ x = 90, y = 60 })");
	game.Frame();
	EXPECT_EQ(6u, plain.GetVerticesUsed()) << "an invisible system keeps its old quads";
	game.Eval("water.isVisible = true");
	game.Frame();
	EXPECT_EQ(12u, game.System("water")->GetGeometry()->GetVerticesUsed());
}

TEST(ParticleSystem, AfterTheWorldStopsTheSystemIsNeitherDrawnNorDestroyedTwice)
{
	ParticleGame game(std::string(kWater) + R"(
		water:createGroup({ halfWidth = 30, halfHeight = 30, x = 100, y = 100 })
		kept = physics.newParticleSystem({ filename = "dot.png" })
	)");
	game.Run(3);
	// Stopping takes the particles with the world, while the display objects live on because Lua
	// still holds them. The object must drop its pointer and its quads right here, before another
	// frame.
	game.Eval("physics.stop()");
	EXPECT_EQ(nullptr, game.System("water")->GetParticleSystem());
	EXPECT_EQ(0u, game.System("water")->GetGeometry()->GetVerticesUsed());
	// The particle keys read the particle system and become nil. The image radius belongs to the
	// display object and stays.
	EXPECT_EQ("nil nil 6", game.Eval("result = tostring(water.particleCount) .. ' ' .. tostring(water.particleRadius)"
									 " .. ' ' .. water.imageRadius"));
	// Methods and writes must be harmless without a particle system. destroyParticles gives nil
	// here, whereas a running world gives 0 when nothing matched.
	EXPECT_EQ("nil nil", game.Eval("water:createParticle({}) water:applyForce(1, 1) water.particleDensity = 4"
								   " result = tostring((water:queryRegion(0, 0, 500, 500))) .. ' ' .."
								   " tostring((water:destroyParticles({ radius = 500 })))"));
	game.Frame();
	game.Frame();
	// One object is removed before the physics starts again and the other after it. The second
	// belongs to the stopped world and must leave nothing behind in the new one.
	game.Eval("water:removeSelf() water = nil physics.start() collectgarbage()");
	game.Frame();
	game.Eval("kept:removeSelf() kept = nil collectgarbage()");
	game.Frame();
	EXPECT_EQ(0u, game.world().GetParticles().GetObjects().size());
}

TEST(ParticleSystem, ASystemRemovedFromAListenerGoesAfterTheStep)
{
	// The listener runs inside the step and removes the very system whose contacts are being
	// reported. Removal is accepted and completed later, while making a system is refused, which
	// leaves `created` nil.
	ParticleGame game(std::string(kWater) + R"(
		ground = display.newRect(150, 300, 300, 20)
		physics.addBody(ground, "static")
		water:createGroup({ flags = "fixtureContactListener", halfWidth = 60, halfHeight = 6, x = 150, y = 280 })
		Runtime:addEventListener("particleCollision", function(e)
			if water then water:removeSelf() water = nil collectgarbage() end
			created = physics.newParticleSystem({ filename = "dot.png" })
		end)
	)");
	game.Run(30);
	EXPECT_EQ("nil nil", game.Eval("result = tostring(water) .. ' ' .. tostring(created)"));
	// The single line also shows that the listener ran once: the group touches the ground with
	// many particles, but no event follows after the removal.
	EXPECT_EQ(1, game.CountLogLines("physics.newParticleSystem() cannot be called when the world is locked"));
	EXPECT_EQ(0u, game.world().GetParticles().GetObjects().size());
}

// Inside a step, from a fixture's "collision" listener or from another system's
// "particleCollision" listener, particles are neither made nor destroyed.
TEST(ParticleSystem, ParticlesAreNeitherMadeNorDestroyedWhileTheWorldSteps)
{
	// `try` notes what destroyParticles returned and how the count changed, so "0 0" means that
	// nothing was destroyed and nothing made. It acts on `other`, not on the system being
	// reported, and `heard` limits the particle listener to one try.
	ParticleGame game(std::string(kWater) + R"(
		other = physics.newParticleSystem({ filename = "dot.png", radius = 6 })
		other:createGroup({ halfWidth = 30, halfHeight = 30, x = 250, y = 100 })
		ground = display.newRect(150, 300, 300, 20)
		physics.addBody(ground, "static")
		box = display.newRect(60, 250, 20, 20)
		physics.addBody(box, { density = 1 })
		water:createGroup({ flags = "fixtureContactListener", halfWidth = 30, halfHeight = 6, x = 150, y = 280 })
		answers = {}
		local function try(who)
			local before = other.particleCount
			other:createParticle({ x = 250, y = 100 })
			other:createGroup({ halfWidth = 20, halfHeight = 20, x = 250, y = 100 })
			local destroyed = other:destroyParticles({ x = 250, y = 100, radius = 400 })
			answers[#answers + 1] = who .. " " .. tostring(destroyed) .. " " .. (other.particleCount - before)
		end
		box:addEventListener("collision", function(e) if e.phase == "began" then try("fixture") end end)
		Runtime:addEventListener("particleCollision", function(e)
			if e.particleSystem == water and not heard then heard = true try("particle") end
		end)
	)");
	game.Run(40);
	const std::string answers = game.Eval("result = table.concat(answers, ',')");
	// Searched for one at a time because the box and the particles may land in either order, and
	// the box may add more than one answer.
	EXPECT_NE(std::string::npos, answers.find("fixture 0 0")) << answers;
	EXPECT_NE(std::string::npos, answers.find("particle 0 0")) << answers;
	EXPECT_EQ("0", game.Text("other.particleCount - " + std::to_string(game.Kit("other").GetParticleCount())));
	// The same call now returns more than 0, so the refusals above came from the step and not from
	// a circle that missed the particles.
	EXPECT_EQ("1", game.Eval("result = tostring(other:destroyParticles({ x = 250, y = 100, radius = 400 }) > 0 and 1)"))
		<< "outside the step they go";
}

// The same inputs and their neighbours at random: seeded sequences of body, joint and particle
// operations, some from inside collision listeners, must never abort the process.
TEST(ParticleSystem, RandomBodyJointAndParticleOperationsNeverAbort)
{
	// The generator keeps the sequence for a seed the same on every run, and its products stay
	// below 2^46, exact in a Lua number. About one number in eight is an odd one; the rest lie
	// from -99 to 300. Errors raised in Lua are swallowed by pcall, as bad arguments are expected.
	// Bodies are removed only once there are twelve, which leaves enough for joints. A joint whose
	// isActive is nil is gone, and the list is swept from its end so that no entry is skipped.
	const char* const kOperations = R"(
		local seed = SEED
		local function r(n)
			seed = (seed * 16807) % 2147483647
			return seed % n + 1
		end
		local odd = { 0, -1, 1, 5, 40, 300, 1e30, -1e30, 3e38, 1e38, 0 / 0, 1 / 0, -1 / 0, 0.001, 1e-30 }
		local function num() if r(8) == 1 then return odd[r(#odd)] end return r(400) - 100 end
		local function pick(t) if #t > 0 then return t[r(#t)] end end
		objects, joints = {}, {}
		local types = { "static", "dynamic", "kinematic" }
		local kinds = { "pivot", "piston", "distance", "pulley", "touch", "gear", "wheel", "weld", "friction", "rope",
			"gear", "gear" }
		local keys = { "length", "frequency", "dampingRatio", "motorSpeed", "maxMotorTorque", "maxMotorForce",
			"ratio", "maxLength", "maxForce", "maxTorque", "isMotorEnabled", "isLimitEnabled", "springFrequency" }
		local bodyKeys = { "x", "y", "rotation", "gravityScale", "linearDamping", "angularDamping", "angularVelocity",
			"isFixedRotation", "isSensor", "bodyType", "isBodyActive", "isAwake", "isBullet" }
		local flags = { "water", "zombie", "wall", "spring", "elastic", "viscous", "powder", "tensile",
			"colorMixing", "destructionListener", "barrier", "staticPressure", "reactive", "repulsive",
			"fixtureContactListener", "particleContactListener", "fixtureContactFilter", "particleContactFilter" }
		local function flagList() local f = {} for i = 1, r(3) do f[i] = pick(flags) end return f end
		local ops = {
			function()
				local o = r(2) == 1 and display.newRect(r(320), r(480), r(40), r(40)) or display.newCircle(r(320), r(480), r(20))
				local shape = ({ nil, { radius = num() }, { shape = { 0, 0, num(), 0, 0, num() } },
					{ box = { halfWidth = num(), halfHeight = num(), angle = num() } } })[r(4)] or {}
				shape.density, shape.friction, shape.bounce = num(), num(), num()
				if physics.addBody(o, pick(types), shape) then objects[#objects + 1] = o else display.remove(o) end
			end,
			function()
				if #objects < 12 or r(4) > 1 then return end
				local i = r(#objects)
				local o = table.remove(objects, i)
				if r(2) == 1 then physics.removeBody(o) else display.remove(o) end
			end,
			function()
				local kind = pick(kinds)
				if kind == "pivot" and r(2) == 1 then
					-- Gears are built over these; their second body is as often fixed as not.
					local j = physics.newJoint("pivot", pick(objects), pick(objects), r(320), r(480))
					if j then joints[#joints + 1] = j end
					return
				end
				local j
				if kind == "gear" then
					j = physics.newJoint(kind, pick(objects), pick(objects), pick(joints), pick(joints), num())
				elseif kind == "touch" then
					j = physics.newJoint(kind, pick(objects), num(), num())
				else
					j = physics.newJoint(kind, pick(objects), pick(objects), num(), num(), num(), num(), num(), num(),
						num(), num(), num())
				end
				if j then joints[#joints + 1] = j end
			end,
			function()
				local j = pick(joints)
				if j and j.isActive == nil then
					for i = #joints, 1, -1 do if joints[i].isActive == nil then table.remove(joints, i) end end
					return
				end
				if not j then return end
				local n = r(6)
				if n == 1 then j:removeSelf()
				elseif n == 2 and j.setLimits then j:setLimits(num(), num())
				elseif n == 3 and j.setRotationLimits then j:setRotationLimits(num(), num())
				elseif n == 4 and j.setTarget then j:setTarget(num(), num())
				else j[pick(keys)] = r(2) == 1 and num() or (r(2) == 1) end
			end,
			function()
				local o = pick(objects)
				if not o or not o.applyTorque then return end
				local n = r(6)
				if n == 1 then o:applyLinearImpulse(num(), num(), num(), num())
				elseif n == 2 then o:applyForce(num(), num(), num(), num())
				elseif n == 3 then o:applyTorque(num())
				elseif n == 4 then o:setLinearVelocity(num(), num())
				elseif n == 5 then o.bodyType = pick(types)
				else local k = pick(bodyKeys) o[k] = (k == "bodyType" and pick(types)) or (r(3) == 1 and (r(2) == 1) or num()) end
			end,
			function()
				if not water then
					water = physics.newParticleSystem({ filename = "dot.png", radius = r(8), springStrength = num(),
						elasticStrength = num(), powderStrength = num(), repulsiveStrength = num(),
						ejectionStrength = num(), colorMixingStrength = num(), staticPressureStrength = num(),
						staticPressureRelaxation = num(), staticPressureIterations = num(),
						surfaceTensionPressureStrength = num(), surfaceTensionNormalStrength = num() })
					return
				end
				local n = r(3)
				if n == 1 then
					water:createParticle({ flags = flagList(), x = num(), y = num(), velocityX = num(), velocityY = num(),
						lifetime = num() })
				elseif n == 2 then
					water:createGroup({ flags = flagList(), groupFlags = pick({ { "solid" }, { "rigid" }, {} }),
						x = r(320), y = r(480), halfWidth = r(60), halfHeight = r(60), strength = num() })
				else
					water:destroyParticles({ x = r(320), y = r(480), halfWidth = num(), halfHeight = num() })
				end
			end,
		}
		function operate()
			pcall(ops[r(#ops)])
		end
		Runtime:addEventListener("collision", function() for i = 1, 2 do operate() end end)
		Runtime:addEventListener("preCollision", function() if r(4) == 1 then operate() end end)
		Runtime:addEventListener("particleCollision", function() operate() end)
		Runtime:addEventListener("enterFrame", function() for i = 1, 12 do operate() end end)
		physics.start()
		physics.setGravity(0, 9.8)
		local floor = display.newRect(160, 470, 320, 20)
		physics.addBody(floor, "static")
	)";
	// A seed must lie between 1 and 2147483646: from 0 the generator would give 0 for ever, and
	// the same operation with it.
	for (int seed : {1, 42, 99991, 2024, 31337})
	{
		std::string chunk = kOperations;
		// Replaces the first "SEED" in the script, the one that sets the generator's start.
		chunk.replace(chunk.find("SEED"), 4, std::to_string(seed));
		// The appended line runs last, so `reached` shows that the whole chunk loaded and ran to
		// its end. Without it a syntax error in the script would look like a quiet success.
		ParticleGame game(chunk + "\nreached = true");
		game.Run(90);
		SCOPED_TRACE(seed);
		EXPECT_EQ("true", game.Text("reached"));
		// The floor is one body, so more than one means that random bodies were really added and
		// survived.
		EXPECT_GT(game.world().GetWorld()->GetBodyCount(), 1);
		// isfinite rejects infinity as well as NaN. Either one in a body could spread to others
		// through contacts and joints.
		for (b2Body* b = game.world().GetWorld()->GetBodyList(); b; b = b->GetNext())
		{
			EXPECT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y) &&
				std::isfinite(b->GetAngle()) && std::isfinite(b->GetLinearVelocity().x))
				<< "no odd number turns a body into NaN";
		}
	}
}

} // namespace
