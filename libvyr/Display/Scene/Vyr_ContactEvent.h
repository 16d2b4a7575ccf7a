// The physics contact kinds of engine events: a collision goes to the first body's object,
// then to the second's, and to Runtime when neither handled it.
#pragma once

#include "Events/Vyr_Event.h"

#include <cstdint>

namespace Vyr
{

class DisplayObject;

class ContactEvent : public MEvent
{
public:
	// The objects are the two bodies' display objects; the elements their touching fixtures.
	ContactEvent(DisplayObject* object1, DisplayObject* object2, float x, float y, int element1, int element2) :
		fObject1(object1),
		fObject2(object2),
		fX(x),
		fY(y),
		fElement1(element1),
		fElement2(element2)
	{
	}
	// With "other" set the table is for one of the two objects, else for Runtime.
	int Push(lua_State* L) const override;
	void Dispatch(lua_State* L, MRuntime& runtime) const override;

protected:
	// The listener bit of the event's name: objects without it are passed over.
	virtual uint8_t ListenerMask() const = 0;

private:
	DisplayObject* fObject1;
	DisplayObject* fObject2;
	float fX;
	float fY;
	int fElement1;
	int fElement2;
	// The object that is not the receiver, only while one of the two receives the event.
	mutable const DisplayObject* fOther = nullptr;
};

class CollisionEvent : public ContactEvent
{
public:
	CollisionEvent(DisplayObject* object1, DisplayObject* object2, float x, float y, int element1, int element2,
		const char* phase) :
		ContactEvent(object1, object2, x, y, element1, element2),
		fPhase(phase)
	{
	}
	const char* Name() const override { return "collision"; }
	int Push(lua_State* L) const override;

protected:
	uint8_t ListenerMask() const override;

private:
	const char* fPhase;
};

class PreCollisionEvent : public ContactEvent
{
public:
	using ContactEvent::ContactEvent;
	const char* Name() const override { return "preCollision"; }

protected:
	uint8_t ListenerMask() const override;
};

class PostCollisionEvent : public ContactEvent
{
public:
	PostCollisionEvent(DisplayObject* object1, DisplayObject* object2, float x, float y, int element1, int element2,
		float force, float friction) :
		ContactEvent(object1, object2, x, y, element1, element2),
		fForce(force),
		fFriction(friction)
	{
	}
	const char* Name() const override { return "postCollision"; }
	int Push(lua_State* L) const override;

protected:
	uint8_t ListenerMask() const override;

private:
	float fForce;
	float fFriction;
};

} // namespace Vyr
