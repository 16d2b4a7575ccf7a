// Particle emitters made by scripts: the parameter table's checks, the emission rate,
// the state machine, the property table and one draw per emitter. Random terms come
// from a fixed seed, and steps are driven with chosen frame times.

#include "DisplayFixture.h"

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_EmitterObject.h"
#include "Display/Objects/Vyr_ParticleRandom.h"
#include "Renderer/Vyr_Geometry.h"

#include "lauxlib.h"
#include "lua.h"

#include <cfloat>
#include <cstring>
#include <fstream>

using namespace Vyr;

namespace
{

// Every random term is r: a fixed sequence, so a variance shows as a known offset.
class FixedRandom : public MParticleRandom
{
public:
	// An emitter adds variance times this number to a base value, so with r at 0.5 a speed of 10
	// with a variance of 4 becomes 12. At the initial 0 the variances have no effect.
	float NextSigned() override { return r; }
	float r = 0.f;
};

// Emitters are made by Lua scripts, as a game would make them, and then driven from C++ by calling
// Step with chosen times. Make returns the emitter a script built or keeps the error it raised,
// Run executes further script lines on globals that earlier scripts left, and the game's log shows
// the warnings.
class EmitterTest : public ::testing::Test
{
protected:
	EmitterTest() :
		game("")
	{
		// Every image file is a white 4 x 4 square.
		game.platform->makeBitmap = [](const char*, bool) -> PlatformBitmap*
		{
			// RGBA takes four bytes a pixel, so 4 x 4 pixels are 64 bytes, and filling them with
			// 0xFF makes opaque white.
			auto* bitmap = new BufferBitmap(nullptr, 4, 4, PlatformBitmap::kRGBA);
			std::memset(bitmap->WriteAccess(), 0xFF, 4 * 4 * 4);
			return bitmap;
		};
		// The file has to exist because an emitter whose texture name cannot be found is refused.
		// Its content does not matter, as the function above supplies the bitmap.
		std::ofstream(game.PathFor("spark.png")) << "image";
		// The generator is shared by the whole process, so it is seeded again for each test.
		// Otherwise the results would depend on which tests ran before.
		ParticleRandom::Shared().Seed(7);
	}

	// Runs the script; the value it returns, when an emitter, is the result.
	EmitterObject* Make(const char* script)
	{
		lua_State* L = game.L();
		EXPECT_EQ(0, luaL_loadstring(L, script)) << lua_tostring(L, -1);
		if (lua_pcall(L, 0, 1, 0) != 0)
		{
			// The message is copied before the pop, since Lua may free a string that is no longer
			// on the stack.
			error = lua_tostring(L, -1);
			lua_pop(L, 1);
			return nullptr;
		}
		DisplayObject* object = lua_istable(L, -1) ? LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L, -1) : nullptr;
		lua_pop(L, 1);
		// The cast does not check the type, so a script given to Make must return an emitter or
		// something that is not a display object.
		return object ? static_cast<EmitterObject*>(object) : nullptr;
	}

	// For script lines that are expected to succeed: an error, including a failed Lua assert,
	// fails the test with Lua's message.
	void Run(const char* script)
	{
		lua_State* L = game.L();
		ASSERT_EQ(0, luaL_dostring(L, script)) << lua_tostring(L, -1);
	}

	// Log lines from the first'th on that contain part.
	int LinesSince(size_t first, const char* part) const
	{
		// Callers pass the size of the log from before the action, so that lines of earlier cases
		// are not counted.
		int count = 0;
		for (size_t i = first; i < game.log.size(); ++i)
		{
			count += game.log[i].find(part) != std::string::npos ? 1 : 0;
		}
		return count;
	}

	VyrTest::DisplayGame game;
	// Holds the message of the last script that failed in Make. A later success does not clear it.
	std::string error;
};

TEST_F(EmitterTest, TheParameterTableIsCheckedAndItsBadValuesReplaced)
{
	EmitterObject* e = Make(R"(emitter = display.newEmitter({ textureFileName = "spark.png", maxParticles = 100,
		particleLifespan = 2, duration = -1, speed = 0 / 0, emitterMapping = "sideways" })
		return emitter)");
	ASSERT_NE(nullptr, e);
	// No rate was given, so it follows from the capacity and the lifespan: 100 particles / 2
	// seconds = 50 a second.
	EXPECT_FLOAT_EQ(50, e->GetParam(EmitterObject::kEmissionRate));
	EXPECT_EQ(100, e->GetMaxParticles());
	// In Lua 0 / 0 is NaN. The parameter stays at 0 and the log names it.
	EXPECT_EQ(0, e->GetParam(EmitterObject::kSpeed)) << "NaN is refused";
	EXPECT_EQ(1, e->GetMapping()) << "an unknown mapping name rescales";
	EXPECT_EQ(1, game.CountLogLines("\"speed\" is not a finite number"));

	// A capacity below 1 becomes 1 and one that is too large becomes the limit. A lifespan below
	// 0.05 becomes 0.05, and a negative duration becomes -1, which means no end. The row without a
	// warning has its values checked but not the log.
	const struct
	{
		const char* table;
		int maxParticles;
		float lifespan;
		float duration;
		const char* warning;
	} cases[] = {
		{"maxParticles = 0, particleLifespan = 1", 1, 1, 0, "\"maxParticles\" MUST be non-zero"},
		{"maxParticles = -40, particleLifespan = 1", 1, 1, 0, "\"maxParticles\" MUST be non-zero"},
		{"maxParticles = 1e12, particleLifespan = 1", EmitterObject::kMaxParticleLimit, 1, 0, "more than an emitter holds"},
		{"maxParticles = 10, particleLifespan = 0", 10, 0.05f, 0, "\"particleLifespan\" MUST be non-zero. We'll set this to 0.05"},
		{"maxParticles = 10, particleLifespan = -3", 10, 0.05f, 0, "\"particleLifespan\" MUST be non-zero"},
		{"maxParticles = 10, particleLifespan = 0.01", 10, 0.05f, 0, nullptr},
		{"maxParticles = 10, particleLifespan = 1, duration = -7", 10, 1, -1, "the emitter runs until stopped"},
	};
	for (const auto& c : cases)
	{
		const size_t lines = game.log.size();
		std::string script = std::string("return display.newEmitter({ textureFileName = 'spark.png', ") + c.table + " })";
		EmitterObject* made = Make(script.c_str());
		ASSERT_NE(nullptr, made) << c.table << ": " << error;
		EXPECT_EQ(c.maxParticles, made->GetMaxParticles()) << c.table;
		EXPECT_FLOAT_EQ(c.lifespan, made->GetParam(EmitterObject::kLifespan)) << c.table;
		EXPECT_FLOAT_EQ(c.duration, made->GetParam(EmitterObject::kDuration)) << c.table;
		if (c.warning)
		{
			EXPECT_EQ(lines + 1, game.log.size()) << c.table;
			EXPECT_EQ(1, LinesSince(lines, c.warning)) << c.table;
		}
		// Takes the emitter just made, the last child of the stage, away again before the next
		// row.
		Run("display.getCurrentStage()[display.getCurrentStage().numChildren]:removeSelf()");
	}

	// Tables that make no emitter raise the constructor's error after logging why.
	const struct
	{
		const char* arguments;
		const char* logged;
	} refused[] = {
		{"{ maxParticles = 5 }", "emitter initialization: textureFileName hasn't been specified"},
		{"{ textureFileName = {} }", "emitter initialization: textureFileName hasn't been specified"},
		{"{ textureFileName = 'missing.png' }", "emitter initialization: can't find texture name: missing.png"},
		{"'spark.png'", "emitter initialization: the parameters must be a table (got string)"},
	};
	// A refused table makes the script fail, so Make returns null and keeps the raised error. The
	// reason goes to the log instead, as the one line there that contains "ERROR: ".
	for (const auto& r : refused)
	{
		const size_t lines = game.log.size();
		std::string script = std::string("return display.newEmitter(") + r.arguments + ")";
		EXPECT_EQ(nullptr, Make(script.c_str())) << r.arguments;
		EXPECT_NE(std::string::npos, error.find("ERROR: invalid EmitterObject")) << error;
		EXPECT_EQ(1, LinesSince(lines, r.logged)) << r.arguments;
		EXPECT_EQ(1, LinesSince(lines, "ERROR: ")) << r.arguments;
	}
}

TEST_F(EmitterTest, EmissionFollowsTheRateTheCapacityAndTheFrameTime)
{
	EmitterObject* e = Make(R"(return display.newEmitter({ textureFileName = "spark.png", maxParticles = 100,
		particleLifespan = 2, duration = -1 }))");
	ASSERT_NE(nullptr, e);
	// 50 a second: a tenth of a second emits 5 (the accumulator must exceed the period).
	for (int i = 0; i < 10; ++i)
	{
		e->Step(0.01f);
	}
	EXPECT_NEAR(5, e->GetLiveCount(), 1);
	const Geometry* geometry = e->GetGeometry();
	// A particle is drawn as two triangles with six vertices, so a capacity of 100 needs 600.
	EXPECT_EQ(unsigned(e->GetLiveCount()) * 6, geometry->GetVerticesUsed());
	EXPECT_EQ(600u, geometry->GetVerticesAllocated()) << "allocated once for the capacity";

	// A frame of 3 seconds counts as 1/30: no particle dies of it.
	const int before = e->GetLiveCount();
	// Taken in full, 3 seconds would outlast the lifespan of 2 and leave no old particle alive.
	// The steps of up to one second in the other tests do count in full.
	e->Step(3.f);
	EXPECT_GE(e->GetLiveCount(), before);
	EXPECT_NEAR(0.1f + 1.f / 30.f, e->GetElapsed(), 1e-4);

	// With room for one particle, the next is born only after the first died.
	EmitterObject* one = Make(R"(return display.newEmitter({ textureFileName = "spark.png", maxParticles = 1,
		particleLifespan = 0.5, duration = -1 }))");
	ASSERT_NE(nullptr, one);
	// Two a second: the first is born when the accumulator passes half a second, and a
	// step moves the particles it made.
	one->Step(0.3f);
	EXPECT_EQ(0, one->GetLiveCount());
	// The accumulator reaches 0.6, passes the period of 0.5 and keeps 0.1. The new particle is
	// moved by this same step, so 0.5 - 0.3 = 0.2 of its life is left.
	one->Step(0.3f);
	EXPECT_EQ(1, one->GetLiveCount());
	EXPECT_NEAR(0.2f, one->GetParticle(0).timeToLive, 1e-5);
	one->Step(0.1f);
	EXPECT_EQ(1, one->GetLiveCount());
	one->Step(0.15f);
	EXPECT_EQ(0, one->GetLiveCount()) << "the first has died";
	// The accumulator still holds 0.1 from the first birth, so it now reaches 0.4, below the
	// period. Had it grown by 0.1 and 0.15 while the emitter was full, it would reach 0.65 and a
	// particle would be born here. The next step brings it to 0.6.
	one->Step(0.3f);
	EXPECT_EQ(0, one->GetLiveCount()) << "the accumulator did not grow while the emitter was full";
	one->Step(0.2f);
	EXPECT_EQ(1, one->GetLiveCount());
}

TEST_F(EmitterTest, TheStateMachineAndDuration)
{
	EmitterObject* e = Make(R"(emitter = display.newEmitter({ textureFileName = "spark.png", maxParticles = 50,
		particleLifespan = 1, duration = 0.5 }) return emitter)");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(EmitterObject::kPlaying, e->GetState());
	e->Step(0.1f);
	const int early = e->GetLiveCount();
	ASSERT_GT(early, 0);

	// Pause freezes everything; start from paused resumes without a reset.
	Run("emitter:pause()");
	EXPECT_EQ(EmitterObject::kPaused, e->GetState());
	// The value is copied, as a reference would follow any movement and compare the position with
	// itself.
	const float x = e->GetParticle(0).x;
	e->Step(0.1f);
	EXPECT_EQ(0.1f, e->GetElapsed());
	EXPECT_EQ(x, e->GetParticle(0).x);
	Run("emitter:start()");
	EXPECT_EQ(EmitterObject::kPlaying, e->GetState());
	e->Step(0.001f);
	EXPECT_GE(e->GetLiveCount(), early) << "pause then start keeps the particles";

	// The elapsed time goes from 0.101 to past the duration of 0.5 during these steps. No particle
	// is older than its lifespan of 1 second by then, so the count can only have grown.
	for (int i = 0; i < 5; ++i)
	{
		e->Step(0.1f);
	}
	EXPECT_EQ(EmitterObject::kStopped, e->GetState()) << "half a second of playing, then stopped";
	const int live = e->GetLiveCount();
	EXPECT_GT(live, early) << "the live particles fade out normally";
	e->Step(0.1f);
	EXPECT_EQ(live, e->GetLiveCount()) << "stopped: no new particles, none died yet";

	// Start from stopped clears the screen at the next step and runs the duration again.
	Run("emitter:stop() assert(emitter.state == 'stopped') emitter:start() assert(emitter.state == 'playing')");
	// The elapsed time is reset by start itself, whereas the old particles go at the next step.
	// That step of 0.001 is far shorter than the period of 1 / 50, so no new one is born and the
	// count is 0.
	EXPECT_EQ(0.f, e->GetElapsed());
	e->Step(0.001f);
	EXPECT_EQ(0, e->GetLiveCount());
}

TEST_F(EmitterTest, ThePropertyTableClampsAndNeverGrowsTheArrays)
{
	EmitterObject* e = Make(R"(emitter = display.newEmitter({ textureFileName = "spark.png", maxParticles = 4,
		particleLifespan = 1, duration = -1, gravityy = 10 }) return emitter)");
	ASSERT_NE(nullptr, e);
	// Writes from scripts are corrected rather than refused: a numeric string is converted, the
	// capacity and the state ignore the assignment, and a group that is not an ancestor turns into
	// true with one line in the log.
	Run(R"(
		emitter.emissionRateInParticlesPerSeconds = 0
		emitter.particleLifespan = 0
		emitter.maxParticles = 100000
		emitter.speed = "12"
		assert(emitter.maxParticles == 4, "the capacity stays")
		assert(emitter.gravityy == 10 and emitter.speed == 12)
		emitter.absolutePosition = true
		assert(emitter.absolutePosition == true)
		emitter.absolutePosition = false
		assert(emitter.absolutePosition == false)
		local unrelated = display.newGroup()
		emitter.absolutePosition = unrelated
		assert(emitter.absolutePosition == true, "an unrelated group falls back to absolute")
		emitter.state = "paused"
		assert(emitter.state == "playing")
		assert(type(emitter.start) == "function")
	)");
	// A rate of 0 would mean an endless wait between two births, so the smallest value kept is
	// FLT_EPSILON.
	EXPECT_FLOAT_EQ(FLT_EPSILON, e->GetParam(EmitterObject::kEmissionRate));
	EXPECT_FLOAT_EQ(0.05f, e->GetParam(EmitterObject::kLifespan));
	EXPECT_EQ(1, game.CountLogLines("it has to be one of it's parents"));
	// Even at a huge rate, a step never writes past the four particles' vertices.
	Run("emitter.emissionRateInParticlesPerSeconds = 1e9");
	// Half a second at this rate asks for 500 million births, so the capacity of four is what ends
	// the spawning.
	for (int i = 0; i < 5; ++i)
	{
		e->Step(0.5f);
		EXPECT_LE(e->GetLiveCount(), 4);
	}
}

TEST_F(EmitterTest, AnAncestorGroupKeepsParticlesUntilItIsNoLongerOne)
{
	EmitterObject* e = Make(R"(
		holder = display.newGroup()
		emitter = display.newEmitter({ textureFileName = "spark.png", maxParticles = 10, particleLifespan = 1, duration = -1 })
		holder:insert(emitter)
		emitter.absolutePosition = holder
		assert(emitter.absolutePosition == holder)
		return emitter)");
	ASSERT_NE(nullptr, e);
	// The emitter was inserted into holder before the assignment, so the group is accepted without
	// a complaint.
	EXPECT_EQ(0, game.CountLogLines("it has to be one of it's parents"));
	e->Step(0.2f);
	EXPECT_NE(nullptr, e->GetAbsoluteGroup());
	// Inserting the emitter into the stage takes it out of holder, which is then no longer an
	// ancestor. After another step the emitter has fallen back to absolute positions.
	Run("display.getCurrentStage():insert(emitter)");
	e->Step(0.2f);
	EXPECT_EQ(EmitterObject::kAllAbsolute, e->GetAbsolutePosition());
}

TEST_F(EmitterTest, RandomTermsComeFromTheSeamAndVariancesSpreadThem)
{
	EmitterObject* e = Make(R"(return display.newEmitter({ textureFileName = "spark.png", maxParticles = 2,
		particleLifespan = 1, duration = -1, speed = 10, speedVariance = 4, startParticleSize = 8,
		startParticleSizeVariance = 2, angle = 0, startColorRed = 0.5, startColorVarianceRed = 0.5 }))");
	ASSERT_NE(nullptr, e);
	FixedRandom random;
	// Each term is its base plus variance times 0.5: the speed is 10 + 2 = 12, the size 8 + 1 = 9
	// and the red 0.5 + 0.25 = 0.75. The angle is 0, so the whole speed is in vx.
	random.r = 0.5f;
	e->SetRandom(&random);
	ASSERT_TRUE(e->SpawnParticle(Matrix()));
	const EmitterObject::Particle& p = e->GetParticle(0);
	EXPECT_FLOAT_EQ(12, p.vx);
	EXPECT_FLOAT_EQ(9, p.size);
	EXPECT_FLOAT_EQ(0.75f, p.color[0]);
	random.r = -1.f;
	ASSERT_TRUE(e->SpawnParticle(Matrix()));
	EXPECT_FLOAT_EQ(6, e->GetParticle(1).vx);
	EXPECT_FALSE(e->SpawnParticle(Matrix())) << "full";
	// Removal does not keep the order: the particle from slot 1, with a speed of 10 - 4 = 6, is
	// found in slot 0 afterwards. An index is therefore not a lasting handle to a particle.
	e->RemoveParticle(0);
	EXPECT_EQ(1, e->GetLiveCount());
	EXPECT_FLOAT_EQ(6, e->GetParticle(0).vx) << "the last particle moves into the freed slot";
	// The emitter lives on in the fixture's game after the local generator is gone, so it must not
	// keep pointing at it.
	e->SetRandom(nullptr);

	// The shared generator repeats its sequence for a seed.
	ParticleRandom a(3), b(3);
	// Two generators with the same seed are compared number by number. The range includes -1 but
	// not 1.
	for (int i = 0; i < 5; ++i)
	{
		const float v = a.NextSigned();
		EXPECT_EQ(v, b.NextSigned());
		EXPECT_GE(v, -1.f);
		EXPECT_LT(v, 1.f);
	}
}

TEST_F(EmitterTest, GravityAndRadialModesMoveParticles)
{
	// With r at 0 the random terms drop out, so positions can be worked out by hand.
	FixedRandom still;
	EmitterObject* gravity = Make(R"(return display.newEmitter({ textureFileName = "spark.png", maxParticles = 1,
		particleLifespan = 10, duration = -1, speed = 10, angle = 0, gravityy = 20, radialAcceleration = 0 }))");
	ASSERT_NE(nullptr, gravity);
	gravity->SetRandom(&still);
	// The particle is spawned by hand and fills the capacity of one, so the step moves it and adds
	// no other.
	ASSERT_TRUE(gravity->SpawnParticle(Matrix()));
	gravity->Step(0.5f);
	const EmitterObject::Particle& g = gravity->GetParticle(0);
	EXPECT_FLOAT_EQ(10, g.vx);
	EXPECT_FLOAT_EQ(10, g.vy) << "gravity 20 for half a second";
	EXPECT_FLOAT_EQ(5, g.x);
	// The velocity is updated before the position: vy becomes 20 x 0.5 = 10, then y moves by 10 x
	// 0.5 = 5. Moving first would leave y at 0.
	EXPECT_FLOAT_EQ(5, g.y);

	// Radial: the particle turns about the emitter at 90 degrees a second while its radius
	// shrinks from 10 towards 0 over its life.
	EmitterObject* radial = Make(R"(return display.newEmitter({ textureFileName = "spark.png", maxParticles = 1,
		particleLifespan = 2, duration = -1, emitterType = 1, maxRadius = 10, minRadius = 0, angle = 0,
		rotatePerSecond = 90 }))");
	ASSERT_NE(nullptr, radial);
	radial->SetRandom(&still);
	ASSERT_TRUE(radial->SpawnParticle(Matrix()));
	radial->Step(1.f);
	const EmitterObject::Particle& r = radial->GetParticle(0);
	// The radius falls from 10 to 0 in 2 seconds, so after one second it is 5.
	EXPECT_NEAR(5, r.radius, 1e-4);
	EXPECT_NEAR(0, r.x, 1e-4) << "a quarter turn from angle 0";
	EXPECT_NEAR(-5, r.y, 1e-4);
	gravity->SetRandom(nullptr);
	radial->SetRandom(nullptr);
}

TEST_F(EmitterTest, AllParticlesOfAnEmitterAreOneDraw)
{
	EmitterObject* e = Make(R"(local e = display.newEmitter({ textureFileName = "spark.png", maxParticles = 300,
		particleLifespan = 1, duration = -1, startParticleSize = 4, startColorAlpha = 1, finishColorAlpha = 1,
		speed = 40, angleVariance = 180 })
		e.x, e.y = 160, 240
		return e)");
	ASSERT_NE(nullptr, e);
	e->Step(0.9f);
	// The rate is 300 / 1 a second, so 0.9 seconds make about 270 particles, and none has reached
	// its lifespan of 1 second. The single draw expected below thus covers far more than one
	// particle.
	ASSERT_GT(e->GetLiveCount(), 200);
	game.RenderFrame();
	game.RenderFrame();
	int draws = 0;
	for (const RecordedCommand& command : game.renderer().Front().GetExecutedCommands())
	{
		// Indexed and plain draws both count, so the result does not depend on which kind the
		// renderer chooses for the emitter.
		draws += (command.op == RecordedCommand::kDraw || command.op == RecordedCommand::kDrawIndexed) ? 1 : 0;
	}
	EXPECT_EQ(1, draws);
}

} // namespace
