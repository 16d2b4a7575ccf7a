// 1,000 dynamic boxes settling on a static ground for 600 steps of 1/60 s: the engine's world
// step (the kit's step and the write-back into the display objects) beside a bare Box2D
// world of the same bodies, fixtures and iterations, in the same run.

#include "Physics/Vyr_PhysicsWorld.h"

#include "GameRuntime.h"

#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{

constexpr int kSteps = 600;
constexpr int kBoxes = 1000;
constexpr int kColumns = 40;
constexpr float kScale = 30.0f;

// Where box i starts, in pixels: a grid of 40 columns a little apart, above the ground.
void Place(int i, float& x, float& y)
{
	x = 20.0f + float(i % kColumns) * 24.0f;
	y = 700.0f - 30.0f - float(i / kColumns) * 24.0f;
}

const char kScene[] = R"(
	local physics = require("physics")
	physics.start()
	physics.setTimeStep(1 / 60)
	local ground = display.newRect(512, 740, 1024, 20)
	physics.addBody(ground, "static", { friction = 0.3 })
	for i = 0, 999 do
		local box = display.newRect(20 + (i % 40) * 24, 670 - math.floor(i / 40) * 24, 10, 10)
		physics.addBody(box, { density = 1, friction = 0.3 })
	end
)";

double MeasureEngine(Vyr::EGLHost& host, const std::string& folder)
{
	std::ofstream(folder + "/main.lua") << kScene;
	VyrBench::HeadlessGame game(host, folder);
	Vyr::Runtime& runtime = game.runtime;
	runtime.SetProperty(Vyr::Runtime::kNoInitialFrameProperty, true);
	if (!game.Load())
	{
		return -1.0;
	}
	runtime.BeginRunLoop();
	// The first frame runs main, which builds the scene.
	runtime();
	Vyr::PhysicsWorld& world = runtime.GetPhysicsWorld();
	if (!world.GetWorld() || world.GetWorld()->GetBodyCount() != kBoxes + 2)
	{
		return -1.0;
	}
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < kSteps; i++)
	{
		world.StepWorld(0.0);
	}
	const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
	return elapsed.count() / kSteps;
}

double MeasureBare()
{
	b2World world(b2Vec2(0.0f, 9.8f));
	b2BodyDef groundDef;
	groundDef.position.Set(512.0f / kScale, 740.0f / kScale);
	b2PolygonShape groundShape;
	groundShape.SetAsBox(512.0f / kScale, 10.0f / kScale);
	b2FixtureDef groundFixture;
	groundFixture.shape = &groundShape;
	groundFixture.friction = 0.3f;
	world.CreateBody(&groundDef)->CreateFixture(&groundFixture);
	b2PolygonShape boxShape;
	boxShape.SetAsBox(5.0f / kScale, 5.0f / kScale);
	b2FixtureDef boxFixture;
	boxFixture.shape = &boxShape;
	boxFixture.density = 1.0f;
	boxFixture.friction = 0.3f;
	for (int i = 0; i < kBoxes; i++)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		float x = 0.0f;
		float y = 0.0f;
		Place(i, x, y);
		def.position.Set(x / kScale, y / kScale);
		world.CreateBody(&def)->CreateFixture(&boxFixture);
	}
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < kSteps; i++)
	{
		world.Step(1.0f / 60.0f, 8, 3);
	}
	const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
	return elapsed.count() / kSteps;
}

} // namespace

int main()
{
	std::string error;
	// Never terminated: Mesa leaks a block when its display is.
	static Vyr::EGLHost* host = Vyr::EGLHost::Create(64, 64, error).release();
	if (!host)
	{
		fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
		return 1;
	}
	char folderTemplate[] = "/tmp/vyr-physics-bench-XXXXXX";
	const std::string folder = mkdtemp(folderTemplate);
	std::ofstream(folder + "/config.lua") << "application = { content = { width = 1024, height = 768, fps = 60 } }";
	printf("1,000 boxes settling, %d steps of 1/60 s; one core (Box2D steps on one thread), the machine has %u\n",
		kSteps, std::thread::hardware_concurrency());
	// The two sides take turns, so a change in the machine's load falls on both.
	constexpr int kRounds = 3;
	for (int round = 1; round <= kRounds; round++)
	{
		const double engine = MeasureEngine(*host, folder);
		const double bare = MeasureBare();
		if (engine < 0.0)
		{
			fprintf(stderr, "the scene did not load\n");
			std::filesystem::remove_all(folder);
			return 1;
		}
		printf("round %d: engine world step with write-back %.3f ms, bare Box2D %.3f ms a step, ratio %.2fx "
			   "(goal: at most 1.2x)\n",
			round, engine, bare, engine / bare);
	}
	std::filesystem::remove_all(folder);
	return 0;
}
