// The adapter over the simulation kit (Box2D 2.4). The kit is built with its assertions on,
// so every shape a script describes is checked here first and refused rather than handed on;
// chains are made of two-sided edges, as the kit's own chains block from one side only.
#pragma once

#include <box2d/box2d.h>

#include <vector>

namespace Vyr
{

class PhysicsBody;

namespace PhysicsKit
{

// The kit's polygons hold at most this many points; later points are dropped.
constexpr int kMaxPolygonPoints = b2_maxPolygonVertices;
// Shapes reach at most this far from their body's origin, in metres: the kit's collision
// arithmetic overflows long before the float range ends.
constexpr float kMaxCoordinate = 1.0e6f;

// Forces, impulses, speeds, scales and contact coefficients beyond this reach infinity in the
// kit's arithmetic (a square, or the product of two of them) and turn bodies into NaN.
constexpr float kMaxMagnitude = 1.0e15f;
// The least mass a dynamic body may have, in kilograms.
constexpr float kMinMass = 1.0e-9f;

bool IsFinite(float value);
// Finite and at most kMaxMagnitude either way.
bool IsModest(float value);
bool IsModest(const b2Vec2& v);
bool IsFinite(const b2Vec2& v);

// The convex hull of at most the first 8 points; false when the points are not finite or give
// no area once points closer than the kit's weld distance are merged.
bool MakePolygon(const b2Vec2* points, int count, b2PolygonShape& out);
// A rectangle of the half extents turned by angle about center; false for a size of 0 or less.
bool MakeBox(float halfWidth, float halfHeight, const b2Vec2& center, float angle, b2PolygonShape& out);
// The edges of a chain through the points, closed when loop; false when the points are not
// finite, too few (2, or 3 for a loop) or two neighbours are closer than the kit allows.
bool MakeChain(const b2Vec2* points, int count, bool loop, std::vector<b2EdgeShape>& out);

// Whether the kit can work out the body's mass with the extra shape added (when given), as a
// dynamic body or not and with its rotation fixed or not: it asserts when the rotational
// inertia about the centre of mass is lost to rounding (shapes far from the body's origin for
// their size) and its masses must stay finite.
bool MassIsSafe(b2Body& body, const b2Shape* extra, float extraDensity, bool dynamic, bool fixedRotation);

// The relative speed (metres per second) below which collisions do not bounce, for every
// world of the process. The kit keeps it per fixture: new fixtures take it, and setting it
// gives it to the fixtures and contacts of the world given.
float GetVelocityThreshold();
void SetVelocityThreshold(float threshold, b2World* world);

// When bodies fall asleep, for every world of the process. The kit compiles its own values into
// its solver, so worlds turn its sleeping off and the binding puts islands of resting bodies
// to sleep itself (PhysicsSleep) with these.
struct SleepSettings
{
	float timeToSleep = b2_timeToSleep;
	float linearTolerance = b2_linearSleepTolerance;
	float linearToleranceSquared = b2_linearSleepTolerance * b2_linearSleepTolerance;
	float angularTolerance = b2_angularSleepTolerance;
	float angularToleranceSquared = b2_angularSleepTolerance * b2_angularSleepTolerance;
};
const SleepSettings& GetSleepSettings();
void SetTimeToSleep(float seconds);
void SetLinearSleepTolerance(float metresPerSecond);
void SetAngularSleepTolerance(float radiansPerSecond);

// The links between kit objects and the engine's.
PhysicsBody* GetBody(const b2Body& body);
int GetElement(const b2Fixture& fixture);
void SetElement(b2FixtureDef& def, int element);

} // namespace PhysicsKit

} // namespace Vyr
