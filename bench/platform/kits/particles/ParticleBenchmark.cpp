// A box filled with water particles, stepped at 5,000, 20,000 and 50,000 particles: the cost
// per particle per step should stay nearly flat, as the neighbour grid keeps the step linear.
// In the same run, the grid's neighbour search at 5,000 particles beside a search that tests
// every pair. Each round measures every side once, so a change in the machine's load falls on
// all of them.

#include "kits/particles/Vyr_ParticleGrid.h"
#include "kits/particles/Vyr_ParticleKitSystem.h"

#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Vyr::MParticleSystem;

constexpr float kRadius = 0.05f;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kSettleSteps = 30;
constexpr int kTimedSteps = 60;

double Seconds(std::chrono::steady_clock::duration d)
{
	return std::chrono::duration<double>(d).count();
}

std::string LoadAverage()
{
	std::string load;
	std::getline(std::ifstream("/proc/loadavg"), load);
	return load;
}

// A square block of about count particles resting in a box a little wider than it.
struct FilledBox
{
	explicit FilledBox(int count) :
		world(b2Vec2(0.0f, 9.8f))
	{
		const float side = std::sqrt(float(count)) * 0.75f * 2.0f * kRadius;
		b2BodyDef def;
		b2Body* box = world.CreateBody(&def);
		b2PolygonShape wall;
		wall.SetAsBox(side, 0.1f, b2Vec2(0.0f, side + 0.1f), 0.0f);
		box->CreateFixture(&wall, 0.0f);
		wall.SetAsBox(0.1f, side, b2Vec2(-side * 0.6f - 0.1f, side * 0.5f), 0.0f);
		box->CreateFixture(&wall, 0.0f);
		wall.SetAsBox(0.1f, side, b2Vec2(side * 0.6f + 0.1f, side * 0.5f), 0.0f);
		box->CreateFixture(&wall, 0.0f);
		MParticleSystem::Definition definition;
		definition.radius = kRadius;
		system = MParticleSystem::Create(world, definition);
		b2PolygonShape block;
		block.SetAsBox(side * 0.5f, side * 0.5f);
		const b2Shape* shapes[] = {&block};
		MParticleSystem::GroupDefinition group;
		group.position = MParticleSystem::Vector{0.0f, side * 0.5f};
		group.shapes = shapes;
		group.shapeCount = 1;
		system->CreateParticleGroup(group);
	}
	~FilledBox() { system->Destroy(); }

	void Step()
	{
		world.Step(kStep, 8, 3);
		system->Step(kStep, nullptr);
	}

	b2World world;
	MParticleSystem* system;
};

// Microseconds per particle per step, after the block has begun to slump.
double StepCost(int count, int& made)
{
	FilledBox box(count);
	made = box.system->GetParticleCount();
	for (int i = 0; i < kSettleSteps; ++i)
	{
		box.Step();
	}
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < kTimedSteps; ++i)
	{
		box.Step();
	}
	return Seconds(std::chrono::steady_clock::now() - start) * 1.0e6 / (double(kTimedSteps) * made);
}

// Milliseconds of one neighbour search over the positions, by the grid or by every pair.
double SearchCost(const std::vector<MParticleSystem::Vector>& positions, bool allPairs, size_t& pairsFound)
{
	std::vector<Vyr::ParticlePair> pairs;
	Vyr::ParticleGrid grid;
	const int repeats = allPairs ? 3 : 100;
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < repeats; ++i)
	{
		if (allPairs)
		{
			Vyr::FindPairsAllPairs(positions.data(), int(positions.size()), 2.0f * kRadius, pairs);
		}
		else
		{
			grid.Build(positions.data(), int(positions.size()), 2.0f * kRadius);
			grid.FindPairs(positions.data(), pairs);
		}
	}
	pairsFound = pairs.size();
	return Seconds(std::chrono::steady_clock::now() - start) * 1.0e3 / repeats;
}

} // namespace

int main()
{
	std::printf("water in a box, %d steps of 1/60 s timed after %d; one core (the step runs on one thread), "
				"the machine has %u; load average %s\n",
		kTimedSteps, kSettleSteps, std::thread::hardware_concurrency(), LoadAverage().c_str());
	FilledBox sample(5000);
	for (int i = 0; i < kSettleSteps; ++i)
	{
		sample.Step();
	}
	const std::vector<MParticleSystem::Vector> positions(
		sample.system->GetPositionBuffer(), sample.system->GetPositionBuffer() + sample.system->GetParticleCount());

	constexpr int kRounds = 3;
	const int counts[] = {5000, 20000, 50000};
	for (int round = 1; round <= kRounds; ++round)
	{
		double costs[3];
		int made[3];
		for (int i = 0; i < 3; ++i)
		{
			costs[i] = StepCost(counts[i], made[i]);
		}
		size_t gridPairs = 0, allPairs = 0;
		const double grid = SearchCost(positions, false, gridPairs);
		const double every = SearchCost(positions, true, allPairs);
		std::printf("round %d: step %.3f / %.3f / %.3f µs a particle at %d / %d / %d particles, largest over "
					"smallest %.2fx (goal: at most 1.3x)\n",
			round, costs[0], costs[1], costs[2], made[0], made[1], made[2], costs[2] / costs[0]);
		std::printf("round %d: neighbour search at %zu particles: grid %.3f ms, every pair %.2f ms, %.0fx "
					"(goal: at least 10x); %zu and %zu pairs\n",
			round, positions.size(), grid, every, every / grid, gridPairs, allPairs);
	}
	std::printf("load average after: %s\n", LoadAverage().c_str());
	return 0;
}
