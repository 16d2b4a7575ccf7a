/*
 * Screens shapes and body masses before Box2D works on them, holds the sleep and bounce settings
 * shared by the process, and links kit objects to the engine's through user data. A box goes
 * through the same hull check as a polygon, and a refused shape leaves the caller's output as it
 * was. The settings are plain statics: the sleep values are read by the world's own sleep pass,
 * while the bounce threshold also has to be pushed into fixtures and contacts that hold copies.
 */
#include "Physics/Vyr_PhysicsKit.h"

#include "Physics/Vyr_PhysicsWorld.h"

#include <cmath>

namespace Vyr
{

namespace PhysicsKit
{

namespace
{

// Twice the signed area of the triangle o, a, b, positive when b lies left of the line from o to
// a. For (0, 0), (1, 0) and (0, 1) it is 1.
float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b)
{
	return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The kit merges points closer than half its linear slop and wraps the rest; a hull of fewer
// than three points, or of nearly no area, trips its assertions.
bool Hull(const b2Vec2* points, int count, std::vector<b2Vec2>& hull)
{
	// Squared, to compare with squared distances. With the kit's default slop of 0.005 this is
	// 0.0025 squared, 6.25e-6.
	const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
	std::vector<b2Vec2> kept;
	for (int i = 0; i < count && i < kMaxPolygonPoints; ++i)
	{
		if (!IsFinite(points[i]) || std::fabs(points[i].x) > kMaxCoordinate || std::fabs(points[i].y) > kMaxCoordinate)
		{
			return false;
		}
		bool unique = true;
		for (const b2Vec2& k : kept)
		{
			// Points are compared with those already kept, so the first of a close group stays.
			unique = unique && b2DistanceSquared(points[i], k) >= weld;
		}
		if (unique)
		{
			kept.push_back(points[i]);
		}
	}
	if (kept.size() < 3)
	{
		return false;
	}
	// Gift wrapping from the rightmost point, skipping collinear points.
	size_t start = 0;
	for (size_t i = 1; i < kept.size(); ++i)
	{
		// Equal x goes to the lower y, which makes the start a true corner and not a point midway
		// along a vertical side.
		if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
		{
			start = i;
		}
	}
	size_t current = start;
	do
	{
		hull.push_back(kept[current]);
		size_t next = (current + 1) % kept.size();
		for (size_t j = 0; j < kept.size(); ++j)
		{
			float c = Cross(kept[current], kept[next], kept[j]);
			b2Vec2 r = kept[next] - kept[current];
			b2Vec2 v = kept[j] - kept[current];
			// A negative product means j lies to the right of the candidate edge, so the edge
			// turns to it and the hull comes out counterclockwise. Of points in line the farthest
			// wins: squared length 4 beats 1, and the middle point is dropped.
			if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
			{
				next = j;
			}
		}
		current = next;
	} while (current != start && hull.size() <= kept.size());
	// Rounding can keep the walk from coming back to its start. The loop then stops with one point
	// more than was kept, and the shape is refused.
	if (hull.size() < 3 || hull.size() > kept.size())
	{
		return false;
	}
	float area = 0.0f;
	for (size_t i = 0; i < hull.size(); ++i)
	{
		// A fan of triangles from the first point sums to twice the area. A unit square gives 0 +
		// 1 + 1 + 0 = 2, halved below to 1.
		area += Cross(hull[0], hull[i], hull[(i + 1) % hull.size()]);
	}
	// Well above the kit's epsilon, so its centroid and mass stay finite.
	return std::fabs(area) * 0.5f > 10.0f * b2_epsilon;
}

} // namespace

bool IsFinite(float value)
{
	return std::isfinite(value);
}

bool IsModest(float value)
{
	// NaN fails the comparison, so it is refused along with infinity.
	return std::fabs(value) <= kMaxMagnitude;
}

bool IsModest(const b2Vec2& v)
{
	return IsModest(v.x) && IsModest(v.y);
}

bool IsFinite(const b2Vec2& v)
{
	return std::isfinite(v.x) && std::isfinite(v.y);
}

// Repeats the kit's mass sums over the present fixtures and the extra shape without changing the
// body, so it can be asked before a fixture is added or the type changed.
bool MassIsSafe(b2Body& body, const b2Shape* extra, float extraDensity, bool dynamic, bool fixedRotation)
{
	float mass = 0.0f;
	float inertia = 0.0f;
	b2Vec2 center(0.0f, 0.0f);
	auto add = [&](const b2Shape& shape, float density)
	{
		if (density != 0.0f)
		{
			b2MassData data;
			shape.ComputeMass(&data, density);
			mass += data.mass;
			// Weighted by mass here and divided by the total mass further down.
			center += data.mass * data.center;
			inertia += data.I;
		}
	};
	for (b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext())
	{
		add(*fixture->GetShape(), fixture->GetDensity());
	}
	if (extra)
	{
		add(*extra, extraDensity);
	}
	if (!std::isfinite(mass) || !std::isfinite(inertia) || !IsFinite(center))
	{
		return false;
	}
	// Next to no mass makes an inverse mass whose impulses overflow the solver.
	if (dynamic && mass > 0.0f && mass < kMinMass)
	{
		return false;
	}
	// The inertia about the centre is needed only for a dynamic body that may rotate and has some
	// inertia.
	if (!dynamic || fixedRotation || !(inertia > 0.0f))
	{
		return true;
	}
	if (mass > 0.0f)
	{
		center *= 1.0f / mass;
	}
	else
	{
		mass = 1.0f;
	}
	// The kit sums the same shapes' masses in the same order; the margin keeps a few units of
	// precision on top.
	float left = inertia - mass * b2Dot(center, center);
	// A 1 kg disc of radius 1 placed 10 m out has inertia 100.5, and 0.5 is left, far above the
	// 0.0001 required. With radius 0.01 at 100 m, about 0.00005 would remain of 10000, below the
	// 0.01 required, so it is refused.
	return std::isfinite(left) && left > 1.0e-6f * inertia;
}

bool MakePolygon(const b2Vec2* points, int count, b2PolygonShape& out)
{
	std::vector<b2Vec2> hull;
	if (!Hull(points, count, hull))
	{
		return false;
	}
	out.Set(hull.data(), int32(hull.size()));
	return true;
}

bool MakeBox(float halfWidth, float halfHeight, const b2Vec2& center, float angle, b2PolygonShape& out)
{
	// The negated comparisons refuse NaN sizes too. A centre that is not finite is caught later by
	// the hull's check of the corners.
	if (!(halfWidth > 0.0f) || !(halfHeight > 0.0f) || !IsFinite(angle))
	{
		return false;
	}
	b2Rot rotation(angle);
	// Corners are turned first and moved afterwards: (2, 1) turned by 90 degrees about the centre
	// (5, 0) lands at (4, 2).
	const b2Vec2 corners[4] = {
		b2Mul(rotation, b2Vec2(-halfWidth, -halfHeight)) + center,
		b2Mul(rotation, b2Vec2(halfWidth, -halfHeight)) + center,
		b2Mul(rotation, b2Vec2(halfWidth, halfHeight)) + center,
		b2Mul(rotation, b2Vec2(-halfWidth, halfHeight)) + center,
	};
	return MakePolygon(corners, 4, out);
}

bool MakeChain(const b2Vec2* points, int count, bool loop, std::vector<b2EdgeShape>& out)
{
	if (count < (loop ? 3 : 2))
	{
		return false;
	}
	const float closest = b2_linearSlop * b2_linearSlop;
	// Four points make three edges, or four when closed; the modulo below wraps only for that
	// closing edge.
	int segments = loop ? count : count - 1;
	for (int i = 0; i < count; ++i)
	{
		if (!IsFinite(points[i]) || std::fabs(points[i].x) > kMaxCoordinate || std::fabs(points[i].y) > kMaxCoordinate)
		{
			return false;
		}
	}
	for (int i = 0; i < segments; ++i)
	{
		if (b2DistanceSquared(points[i], points[(i + 1) % count]) <= closest)
		{
			return false;
		}
	}
	// Edges are appended only after all points and gaps have passed, so a refusal adds nothing to
	// the output.
	for (int i = 0; i < segments; ++i)
	{
		b2EdgeShape edge;
		edge.SetTwoSided(points[i], points[(i + 1) % count]);
		out.push_back(edge);
	}
	return true;
}

namespace
{

float sVelocityThreshold = b2FixtureDef().restitutionThreshold;
SleepSettings sSleep;

} // namespace

const SleepSettings& GetSleepSettings()
{
	return sSleep;
}

void SetTimeToSleep(float seconds)
{
	sSleep.timeToSleep = seconds;
}

void SetLinearSleepTolerance(float metresPerSecond)
{
	sSleep.linearTolerance = metresPerSecond;
	// The square is kept beside the value because the sleep pass compares squared speeds; the two
	// must change together.
	sSleep.linearToleranceSquared = metresPerSecond * metresPerSecond;
}

void SetAngularSleepTolerance(float radiansPerSecond)
{
	sSleep.angularTolerance = radiansPerSecond;
	sSleep.angularToleranceSquared = radiansPerSecond * radiansPerSecond;
}

float GetVelocityThreshold()
{
	return sVelocityThreshold;
}

void SetVelocityThreshold(float threshold, b2World* world)
{
	sVelocityThreshold = threshold;
	if (!world)
	{
		return;
	}
	for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
	{
		for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
		{
			fixture->SetRestitutionThreshold(threshold);
		}
	}
	// A contact copies its threshold when it is made, so those already touching need the new value
	// as well as their fixtures.
	for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext())
	{
		contact->SetRestitutionThreshold(threshold);
	}
}

PhysicsBody* GetBody(const b2Body& body)
{
	// The kit answers its user data through a getter that is not const.
	uintptr_t data = const_cast<b2Body&>(body).GetUserData().pointer;
	// The marker is an address and not a body record, so it has to be ruled out before the cast.
	// The ground body therefore reads as null.
	return data == PhysicsWorld::GetGroundMarker() ? nullptr : reinterpret_cast<PhysicsBody*>(data);
}

int GetElement(const b2Fixture& fixture)
{
	return int(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

void SetElement(b2FixtureDef& def, int element)
{
	// The number itself is stored in the pointer field, so there is nothing to free. It must be
	// set before the fixture is created from the definition.
	def.userData.pointer = uintptr_t(element);
}

} // namespace PhysicsKit

} // namespace Vyr
