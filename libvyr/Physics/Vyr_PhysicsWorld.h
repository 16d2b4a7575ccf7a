// Vyr::PhysicsWorld: the physics simulation the runtime steps before each "enterFrame".
// This is the runtime's seam: it keeps the time step, the scale and the locked flag and
// counts the steps; the physics issue gives it the simulation.
#pragma once

#include "Core/Vyr_Allocator.h"

#include <cstdint>

namespace Vyr
{

class Renderer;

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
	// Content pixels per metre of the simulation.
	float GetPixelsPerMeter() const { return fPixelsPerMeter; }
	void SetPixelsPerMeter(float pixelsPerMeter) { fPixelsPerMeter = pixelsPerMeter; }
	// True inside the simulation's step, when bodies must not be moved.
	bool IsLocked() const { return fLocked; }
	void SetLocked(bool locked) { fLocked = locked; }
	// The outlines of bodies and joints for the "hybrid" and "debug" draw modes.
	void DebugDraw(Renderer&) const {}
	// Flags of the world; the system library's collision event sources own 0x2 to 0x10.
	void SetProperty(uint32_t mask, bool on) { fProperties = on ? (fProperties | mask) : (fProperties & ~mask); }
	uint32_t GetProperties() const { return fProperties; }
	void DetachContactListener() {}
	void StopWorld() {}

private:
	float fTimeStep = 1.0f / 30.0f;
	float fPixelsPerMeter = 30.0f;
	double fLastStepMS = 0.0;
	uint32_t fStepCount = 0;
	bool fLocked = false;
	uint32_t fProperties = 0;
};

} // namespace Vyr
