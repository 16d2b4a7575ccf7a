/*
 * Owns the Box2D world and its listeners, advances it each frame and copies body positions to
 * display objects. StepWorld picks fixed or elapsed-time stepping; each step refreshes springs,
 * runs the kit and then the particles under a lock, and finally looks for islands of bodies to put
 * to sleep. Bodies whose objects are gone and joints removed by scripts are destroyed after
 * stepping, when the kit is no longer walking its lists. Stop takes things down in dependency
 * order: particles, body records, joint records, the world, then its listeners.
 */
#include "Physics/Vyr_PhysicsWorld.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Lua/Vyr_MRuntime.h"
#include "Physics/Vyr_PhysicsBodyAdapter.h"
#include "Physics/Vyr_PhysicsContactListener.h"
#include "Physics/Vyr_PhysicsDebugDraw.h"
#include "Physics/Vyr_PhysicsJoint.h"
#include "Physics/Vyr_PhysicsKit.h"

#include <algorithm>
#include <cmath>

namespace Vyr
{

namespace
{

// Only the address is used: it is distinct from that of any body record, which lets the ground
// body be told apart.
const char kGroundMarker = 0;

// Holds the world's own lock while the kit reports contacts outside a step (a body freed,
// disabled or retyped), so listeners cannot change the world under the kit.
class WorldLock
{
public:
	// The earlier state is kept and restored, so a guard inside an already locked stretch does not
	// unlock it early.
	explicit WorldLock(PhysicsWorld& world) :
		fWorld(world),
		fWasLocked(world.IsLocked())
	{
		fWorld.SetLocked(true);
	}
	~WorldLock() { fWorld.SetLocked(fWasLocked); }

private:
	PhysicsWorld& fWorld;
	bool fWasLocked;
};

} // namespace

// No kit world exists until Start. With both intervals at -1, StepWorld takes no step until one of
// them is set.
PhysicsWorld::PhysicsWorld(Vyr_Allocator*) :
	fContactListener(nullptr),
	fDestructionListener(nullptr),
	fDebugDraw(nullptr),
	fFlags(0),
	fWorld(nullptr),
	fPixelsPerMeter(30.0f),
	fGroundBody(nullptr),
	fVelocityIterations(8),
	fPositionIterations(3),
	fFrameInterval(-1.0f),
	fTimeStep(-1.0f),
	fTimeScale(1.0f),
	fPreviousTime(-1.0f),
	fAccumulator(0.0f),
	fContentCoordinates(false),
	fDebugErrorsEnabled(false),
	fAverageCollisionPositions(false),
	fLocked(false),
	fSleepAllowed(true),
	fSleepPass(0),
	fParticles(*this)
{
}

PhysicsWorld::~PhysicsWorld()
{
	DetachContactListener();
	Stop();
}

uintptr_t PhysicsWorld::GetGroundMarker()
{
	return reinterpret_cast<uintptr_t>(&kGroundMarker);
}

void PhysicsWorld::Start(MRuntime& runtime, bool noSleep)
{
	// After Pause the world is still there, so starting again only sets the running flag; the
	// bodies stay and both arguments are ignored.
	if (!fWorld)
	{
		fVelocityIterations = 8;
		fPositionIterations = 3;
		fTimeStep = fFrameInterval;
		fPreviousTime = -1.0f;
		fAccumulator = 0.0f;
		// Gravity is positive because WriteBack copies y to the display without changing its sign.
		fWorld = new b2World(b2Vec2(0.0f, 9.8f));
		// The kit's sleeping uses its compiled values; the binding's own pass uses the settings.
		fWorld->SetAllowSleeping(false);
		fSleepAllowed = !noSleep;
		fDestructionListener = new PhysicsDestructionListener();
		fWorld->SetDestructionListener(fDestructionListener);
		fContactListener = new PhysicsContactListener(runtime, *this);
		fWorld->SetContactListener(fContactListener);
		auto* drawer = new PhysicsDebugDraw(runtime.GetDisplay());
		drawer->AppendFlags(PhysicsDebugDraw::kWorldFlags);
		fDebugDraw = drawer;
		b2BodyDef ground;
		// Marked in the definition, so the body never exists without its marker and is not taken
		// for one with a record.
		ground.userData.pointer = GetGroundMarker();
		fGroundBody = fWorld->CreateBody(&ground);
		fParticles.SetRuntime(&runtime);
	}
	fFlags |= kRunning;
}

void PhysicsWorld::Pause()
{
	if (fWorld)
	{
		fFlags &= ~uint32_t(kRunning);
	}
}

void PhysicsWorld::Stop()
{
	if (!fWorld)
	{
		return;
	}
	fFlags &= ~uint32_t(kRunning);
	// Contacts ending during the teardown must not reach listeners.
	fWorld->SetContactListener(nullptr);
	fParticles.EndAll();
	for (b2Body* body = fWorld->GetBodyList(); body; body = body->GetNext())
	{
		PhysicsBody* adapter = PhysicsKit::GetBody(*body);
		if (adapter && adapter->GetDisplayObject())
		{
			adapter->GetDisplayObject()->ReleaseExtensions();
		}
		delete adapter;
	}
	// Records hold references to the kit's joints, so they go while the world still has them.
	PhysicsJoints::ForgetAll(*fWorld);
	delete fWorld;
	fWorld = nullptr;
	fGroundBody = nullptr;
	// The kit world holds plain pointers to the listeners, so they are deleted after it.
	delete fContactListener;
	fContactListener = nullptr;
	delete fDestructionListener;
	fDestructionListener = nullptr;
	delete fDebugDraw;
	fDebugDraw = nullptr;
}

// A positive value gives one step of that length per frame, and a negative one takes the frame
// interval. Zero selects stepping by elapsed time and forgets the previous time, so the next frame
// counts as one interval.
void PhysicsWorld::SetTimeStep(float seconds)
{
	if (seconds > 0.0f)
	{
		fTimeStep = seconds;
	}
	else if (seconds < 0.0f)
	{
		fTimeStep = fFrameInterval;
	}
	else
	{
		fTimeStep = 0.0f;
		fPreviousTime = -1.0f;
	}
}

void PhysicsWorld::DetachContactListener()
{
	if (fWorld)
	{
		fWorld->SetContactListener(nullptr);
	}
}

void PhysicsWorld::Step(float seconds)
{
	// Done before each step because a joint's effective mass changes as its bodies turn.
	PhysicsJoints::RefreshSprings(*fWorld);
	fLocked = true;
	fWorld->Step(seconds, fVelocityIterations, fPositionIterations);
	fParticles.Step(seconds);
	fLocked = false;
	Sleep(seconds);
}

// Gathers bodies linked by touching contacts or joints into islands, and puts an island to sleep
// as a whole once its least rested body has been still long enough. Static bodies do not join, so
// two piles on the same floor can sleep separately.
void PhysicsWorld::Sleep(float seconds)
{
	if (!fSleepAllowed || !(seconds > 0.0f))
	{
		return;
	}
	const PhysicsKit::SleepSettings& settings = PhysicsKit::GetSleepSettings();
	// A new pass number makes the marks of earlier passes stale, so none need clearing.
	++fSleepPass;
	// Whether the body joins an island: it moves, is awake and enabled, and no island has it yet.
	auto take = [this](b2Body& body)
	{
		PhysicsBody* adapter = body.GetType() == b2_staticBody || body.GetUserData().pointer == GetGroundMarker()
			? nullptr
			: PhysicsKit::GetBody(body);
		if (!adapter || adapter->fSleepPass == fSleepPass || !body.IsEnabled())
		{
			return false;
		}
		adapter->fSleepPass = fSleepPass;
		fSleepStack.push_back(&body);
		return true;
	};
	for (b2Body* seed = fWorld->GetBodyList(); seed; seed = seed->GetNext())
	{
		if (!seed->IsAwake() || !take(*seed))
		{
			continue;
		}
		fSleepIsland.clear();
		while (!fSleepStack.empty())
		{
			b2Body* b = fSleepStack.back();
			fSleepStack.pop_back();
			fSleepIsland.push_back(b);
			for (b2ContactEdge* e = b->GetContactList(); e; e = e->next)
			{
				const b2Contact& c = *e->contact;
				// Sensors and disabled contacts pass no force, so they do not link bodies.
				if (c.IsEnabled() && c.IsTouching() && !c.GetFixtureA()->IsSensor() && !c.GetFixtureB()->IsSensor())
				{
					take(*e->other);
				}
			}
			for (b2JointEdge* e = b->GetJointList(); e; e = e->next)
			{
				take(*e->other);
			}
		}
		// Ends as the shortest rest in the island. With rests of 0.6 and 0.2 s and a limit of 0.5
		// it is 0.2, and both stay awake; a moving body brings it to 0.
		float rested = b2_maxFloat;
		for (b2Body* b : fSleepIsland)
		{
			PhysicsBody& adapter = *PhysicsKit::GetBody(*b);
			const b2Vec2& v = b->GetLinearVelocity();
			const float w = b->GetAngularVelocity();
			if (!b->IsSleepingAllowed() || w * w > settings.angularToleranceSquared ||
				b2Dot(v, v) > settings.linearToleranceSquared)
			{
				adapter.fSleepTime = 0.0f;
				rested = 0.0f;
			}
			else
			{
				adapter.fSleepTime += seconds;
				rested = std::min(rested, adapter.fSleepTime);
			}
		}
		if (rested >= settings.timeToSleep)
		{
			for (b2Body* b : fSleepIsland)
			{
				b->SetAwake(false);
				// Once woken, the body has to rest for the full time again.
				PhysicsKit::GetBody(*b)->fSleepTime = 0.0f;
			}
		}
	}
}

void PhysicsWorld::StepWorld(double elapsedMS)
{
	if (!fWorld || !(fFlags & kRunning))
	{
		return;
	}
	if (fTimeStep > 0.0f)
	{
		// The product can overflow even when both factors are finite, and such a step is skipped.
		if (std::isfinite(fTimeStep * fTimeScale))
		{
			Step(fTimeStep * fTimeScale);
		}
	}
	else if (fFrameInterval > 0.0f && std::isfinite(fFrameInterval))
	{
		const float d = fFrameInterval;
		const float now = float(elapsedMS * 0.001);
		// Without a previous time, one interval is counted. At an interval of 0.02 s, 0.05 s makes
		// two steps and carries 0.01 over. The time scale changes the length of a step, not how
		// many there are.
		fAccumulator += fPreviousTime > 0.0f ? now - fPreviousTime : d;
		int steps = 0;
		while (fAccumulator >= d && steps < kMaxStepsPerFrame)
		{
			Step(d * fTimeScale);
			fAccumulator -= d;
			++steps;
		}
		// Time the cap left over is dropped, keeping the fraction of a step.
		if (fAccumulator >= d)
		{
			fAccumulator = std::fmod(fAccumulator, d);
		}
		fPreviousTime = now;
	}
	WriteBack();
	PhysicsJoints::DestroyRemoved(*fWorld);
}

void PhysicsWorld::WriteBack()
{
	// Destroying a body makes the kit report its ended contacts, and their listeners must find the
	// world locked.
	WorldLock lock(*this);
	for (b2Body* body = fWorld->GetBodyList(); body;)
	{
		// Read first, because the body may be freed below.
		b2Body* next = body->GetNext();
		if (body->GetUserData().pointer != GetGroundMarker())
		{
			PhysicsBody* adapter = PhysicsKit::GetBody(*body);
			DisplayObject* object = adapter->GetDisplayObject();
			if (!object)
			{
				// Gears over the body's joints must go before the kit destroys those joints with
				// the body.
				PhysicsJoints::WillDestroyBody(*fWorld, *body);
				fWorld->DestroyBody(body);
				// Deleted after the body, since callbacks during its destruction can still look
				// the record up.
				delete adapter;
			}
			else
			{
				adapter->KeepInRange();
			}
			if (object && LuaDisplayObjectProxyVTable::GetSceneStage(*object))
			{
				const b2Vec2& p = body->GetPosition();
				// Set around the writes so the object can tell them from a script's own changes.
				object->SetUpdatingFromPhysics(true);
				// At 30 pixels per metre a body at 2 m puts its object at 60; the angle goes from
				// radians to degrees, pi / 2 becoming 90.
				object->SetGeometricProperty(DisplayObject::kOriginX, fPixelsPerMeter * p.x);
				object->SetGeometricProperty(DisplayObject::kOriginY, fPixelsPerMeter * p.y);
				object->SetGeometricProperty(DisplayObject::kRotation, float(body->GetAngle() * 180.0 / M_PI));
				object->SetUpdatingFromPhysics(false);
			}
		}
		body = next;
	}
}

} // namespace Vyr
