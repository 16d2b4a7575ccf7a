// Vyr::PhysicsWorld: the physics simulation the runtime steps before each "enterFrame".
// This is the runtime's seam: it keeps the time step and counts the steps; the physics
// issue gives it the simulation.
#pragma once

#include "Vyr_Allocator.h"

#include <cstdint>

namespace Vyr
{

class PhysicsWorld
{
public:
	explicit PhysicsWorld(Vyr_Allocator*) {}

	void SetTimeStep(float seconds) { fTimeStep = seconds; }
	float GetTimeStep() const { return fTimeStep; }
	void StepWorld(double elapsedMS)
	{
		fLastStepMS = elapsedMS;
		++fStepCount;
	}
	uint32_t GetStepCount() const { return fStepCount; }
	double GetLastStepMS() const { return fLastStepMS; }
	void DetachContactListener() {}
	void StopWorld() {}

private:
	float fTimeStep = 1.0f / 30.0f;
	double fLastStepMS = 0.0;
	uint32_t fStepCount = 0;
};

} // namespace Vyr
