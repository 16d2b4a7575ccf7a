// Vyr::PhysicsWorld: the runtime's physics world. It owns the simulation while physics is
// started, steps it before each "enterFrame" and writes the bodies back into their display
// objects. The settings that scripts give survive a stop and a start where they should.
#pragma once

#include "Core/Vyr_Allocator.h"
#include "Physics/Vyr_PhysicsParticles.h"

#include <cstdint>
#include <vector>

class b2Body;
class b2World;

namespace Vyr
{

class MRuntime;
class PhysicsContactListener;
class PhysicsDestructionListener;
class PhysicsWorld;
class Renderer;

// The drawing of the "hybrid" and "debug" draw modes, reached from the scene's render pass.
class MPhysicsDebugDraw
{
public:
	virtual ~MPhysicsDebugDraw() = default;
	virtual void DrawWorld(const PhysicsWorld& world, Renderer& renderer) = 0;
};

class PhysicsWorld
{
public:
	enum Flags : uint32_t
	{
		kRunning = 0x1,
		kCollisionListener = 0x2,
		kPreCollisionListener = 0x4,
		kPostCollisionListener = 0x8,
		kParticleCollisionListener = 0x10,
	};
	// A long pause must not turn into thousands of steps in one frame.
	static constexpr int kMaxStepsPerFrame = 10;

	// The kit allocates on its own.
	explicit PhysicsWorld(Vyr_Allocator*);
	~PhysicsWorld();

	PhysicsWorld(const PhysicsWorld&) = delete;
	PhysicsWorld& operator=(const PhysicsWorld&) = delete;

	// Creates the simulation when there is none, then runs it.
	void Start(MRuntime& runtime, bool noSleep);
	void Pause();
	// Every display object lets go of its body, then the simulation is freed.
	void Stop();
	void StepWorld(double elapsedMS);

	// The runtime's frame period; the elapsed-time mode steps by it.
	void SetFrameInterval(float seconds) { fFrameInterval = seconds; }
	float GetFrameInterval() const { return fFrameInterval; }
	// > 0: fixed step; < 0: one frame interval; 0: stepped by elapsed time.
	void SetTimeStep(float seconds);
	float GetTimeStep() const { return fTimeStep; }
	float GetTimeScale() const { return fTimeScale; }
	void SetTimeScale(float scale) { fTimeScale = scale; }
	int GetVelocityIterations() const { return fVelocityIterations; }
	void SetVelocityIterations(int n) { fVelocityIterations = n; }
	int GetPositionIterations() const { return fPositionIterations; }
	void SetPositionIterations(int n) { fPositionIterations = n; }

	// Content pixels per metre of the simulation.
	float GetPixelsPerMeter() const { return fPixelsPerMeter; }
	void SetPixelsPerMeter(float pixelsPerMeter) { fPixelsPerMeter = pixelsPerMeter; }
	// True inside the simulation's step and while it reports contacts outside one: the world
	// must not be changed then.
	bool IsLocked() const { return fLocked; }
	void SetLocked(bool locked) { fLocked = locked; }

	bool GetReportCollisionsInContentCoordinates() const { return fContentCoordinates; }
	void SetReportCollisionsInContentCoordinates(bool on) { fContentCoordinates = on; }
	bool GetAverageCollisionPositions() const { return fAverageCollisionPositions; }
	void SetAverageCollisionPositions(bool on) { fAverageCollisionPositions = on; }
	bool GetDebugErrorsEnabled() const { return fDebugErrorsEnabled; }
	void SetDebugErrorsEnabled(bool on) { fDebugErrorsEnabled = on; }

	// Null while physics is stopped.
	b2World* GetWorld() const { return fWorld; }
	b2Body* GetGroundBody() const { return fGroundBody; }
	// The user data of the ground body, which no walk over the bodies touches.
	static uintptr_t GetGroundMarker();

	// The outlines of bodies, joints and particles for the "hybrid" and "debug" draw modes.
	void DebugDraw(Renderer& renderer) const
	{
		if (fWorld && fDebugDraw)
		{
			fDebugDraw->DrawWorld(*this, renderer);
		}
	}
	// The particle systems the debug drawing shows.
	const MPhysicsDebugParticles* GetDebugParticles() const { return &fParticles; }
	// Flags of the world; the system library's collision event sources own 0x2 to 0x10.
	void SetProperty(uint32_t mask, bool on) { fFlags = on ? (fFlags | mask) : (fFlags & ~mask); }
	uint32_t GetProperties() const { return fFlags & ~uint32_t(kRunning); }
	bool IsProperty(uint32_t mask) const { return (fFlags & mask) != 0; }
	void DetachContactListener();
	// The particle systems stepped after the world and ended with it.
	PhysicsParticles& GetParticles() { return fParticles; }
	const PhysicsParticles& GetParticles() const { return fParticles; }

private:
	void Step(float seconds);
	// Islands of touching or jointed bodies that have all rested long enough fall asleep together.
	void Sleep(float seconds);
	void WriteBack();

	PhysicsContactListener* fContactListener;
	PhysicsDestructionListener* fDestructionListener;
	MPhysicsDebugDraw* fDebugDraw;
	uint32_t fFlags;
	b2World* fWorld;
	float fPixelsPerMeter;
	b2Body* fGroundBody;
	int fVelocityIterations;
	int fPositionIterations;
	float fFrameInterval;
	float fTimeStep;
	float fTimeScale;
	float fPreviousTime;
	float fAccumulator;
	bool fContentCoordinates;
	bool fDebugErrorsEnabled;
	bool fAverageCollisionPositions;
	bool fLocked;
	bool fSleepAllowed;
	uint32_t fSleepPass;
	std::vector<b2Body*> fSleepStack;
	std::vector<b2Body*> fSleepIsland;
	PhysicsParticles fParticles;
};

} // namespace Vyr
