/*
 * Reports Box2D's contact callbacks to Lua as events, from within the world's step. Each callback
 * first checks the world property for its own kind of listener, then hands over to Report. Report
 * finds the two display objects, works out a position in pixels, and dispatches an event that
 * carries a proxy of the contact. The proxy sits on the Lua stack for the length of the dispatch
 * and is forgotten and removed afterwards.
 */
#include "Physics/Vyr_PhysicsContactListener.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Scene/Vyr_ContactEvent.h"
#include "Lua/Vyr_MRuntime.h"
#include "Physics/Lua/Vyr_PhysicsContactLua.h"
#include "Physics/Vyr_PhysicsBodyAdapter.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Physics/Vyr_PhysicsWorld.h"

#include "lua.h"

#include <algorithm>

namespace Vyr
{

namespace
{

// A contact event with its "contact" proxy in every delivery.
template <class Base>
class WithContact final : public Base
{
public:
	// The proxy stays on the stack at contactIndex for the whole dispatch.
	template <class... Args>
	explicit WithContact(int contactIndex, Args... args) :
		Base(args...),
		fContactIndex(contactIndex)
	{
	}
	int Push(lua_State* L) const override
	{
		int n = Base::Push(L);
		// Base::Push has left the event on top of the stack, so fContactIndex must be an absolute
		// index; a relative one would now point elsewhere.
		lua_pushvalue(L, fContactIndex);
		lua_setfield(L, -2, "contact");
		return n;
	}

private:
	int fContactIndex;
};

// Null when the body has no adapter, when its object has let go, or when the object is not on a
// scene's stage. Report then drops the whole contact.
DisplayObject* ObjectInScene(const b2Fixture& fixture)
{
	PhysicsBody* body = PhysicsKit::GetBody(*fixture.GetBody());
	DisplayObject* object = body ? body->GetDisplayObject() : nullptr;
	return object && LuaDisplayObjectProxyVTable::GetSceneStage(*object) ? object : nullptr;
}

} // namespace

PhysicsContactListener::PhysicsContactListener(MRuntime& runtime, PhysicsWorld& world) :
	fRuntime(runtime),
	fWorld(world)
{
}

void PhysicsContactListener::BeginContact(b2Contact* contact)
{
	if (fWorld.IsProperty(PhysicsWorld::kCollisionListener))
	{
		Report(*contact, kBegan, nullptr);
	}
}

void PhysicsContactListener::EndContact(b2Contact* contact)
{
	if (fWorld.IsProperty(PhysicsWorld::kCollisionListener))
	{
		Report(*contact, kEnded, nullptr);
	}
}

void PhysicsContactListener::PreSolve(b2Contact* contact, const b2Manifold*)
{
	if (fWorld.IsProperty(PhysicsWorld::kPreCollisionListener))
	{
		Report(*contact, kPre, nullptr);
	}
}

void PhysicsContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
	if (fWorld.IsProperty(PhysicsWorld::kPostCollisionListener))
	{
		Report(*contact, kPost, impulse);
	}
}

void PhysicsContactListener::Report(b2Contact& contact, Kind kind, const b2ContactImpulse* impulse)
{
	const b2Fixture& fixtureA = *contact.GetFixtureA();
	const b2Fixture& fixtureB = *contact.GetFixtureB();
	DisplayObject* object1 = ObjectInScene(fixtureA);
	DisplayObject* object2 = ObjectInScene(fixtureB);
	lua_State* L = fRuntime.L();
	if (!object1 || !object2 || !L)
	{
		return;
	}
	float x = 0.0f;
	float y = 0.0f;
	const b2Manifold& manifold = *contact.GetManifold();
	// A contact without points, such as a sensor's, is reported at (0, 0).
	if (manifold.pointCount > 0)
	{
		int n = fWorld.GetAverageCollisionPositions() ? manifold.pointCount : 1;
		b2WorldManifold world;
		if (fWorld.GetReportCollisionsInContentCoordinates())
		{
			contact.GetWorldManifold(&world);
		}
		b2Vec2 sum(0.0f, 0.0f);
		for (int i = 0; i < n; ++i)
		{
			// Without content coordinates the points stay local to a body, but are still scaled to
			// pixels below. Averaging (1, 2) and (3, 2) gives (2, 2), or (60, 60) at 30 pixels per
			// metre; with averaging off only the first point counts.
			sum += fWorld.GetReportCollisionsInContentCoordinates() ? world.points[i] : manifold.points[i].localPoint;
		}
		x = sum.x / float(n) * fWorld.GetPixelsPerMeter();
		y = sum.y / float(n) * fWorld.GetPixelsPerMeter();
	}
	int element1 = PhysicsKit::GetElement(fixtureA);
	int element2 = PhysicsKit::GetElement(fixtureB);
	// Pushed after the early return above, so the removal at the end balances the stack for every
	// kind.
	const int proxy = PhysicsContactLua::Push(L, contact);
	switch (kind)
	{
	case kBegan:
	case kEnded:
		fRuntime.DispatchEvent(WithContact<CollisionEvent>(
			proxy, object1, object2, x, y, element1, element2, kind == kBegan ? "began" : "ended"));
		break;
	case kPre:
		fRuntime.DispatchEvent(WithContact<PreCollisionEvent>(proxy, object1, object2, x, y, element1, element2));
		break;
	case kPost:
	{
		float force = 0.0f;
		float friction = 0.0f;
		for (int i = 0; i < impulse->count; ++i)
		{
			// The force is the strongest point's impulse, not the sum: 2 and 5 give 5. Only
			// PostSolve passes an impulse, so this case alone may read it.
			force = std::max(force, impulse->normalImpulses[i]);
			friction = std::max(friction, impulse->tangentImpulses[i]);
		}
		fRuntime.DispatchEvent(
			WithContact<PostCollisionEvent>(proxy, object1, object2, x, y, element1, element2, force, friction));
		break;
	}
	}
	// Forget needs the proxy at its index, so it comes before the removal.
	PhysicsContactLua::Forget(L, proxy);
	lua_remove(L, proxy);
}

} // namespace Vyr
