/*
 * Builds the Lua tables of particle collision events and routes the events to their listeners.
 * Each Push first lets its base class make the table, then adds its own fields to it.
 */
#include "Physics/Vyr_ParticleCollisionEvent.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Events/Vyr_EventFields.h"
#include "Lua/Vyr_LuaProxy.h"

namespace Vyr
{

using namespace EventFields;

namespace
{

// Expects the event table on top of the stack; without an object or a proxy the key stays unset,
// so scripts read nil.
void SetObject(lua_State* L, const char* key, const DisplayObject* object)
{
	if (object && object->GetProxy())
	{
		object->GetProxy()->PushTable(L);
		lua_setfield(L, -2, key);
	}
}

} // namespace

int ParticleCollisionEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "phase", Phase());
	SetObject(L, "object", fObject);
	SetNumber(L, "element", fElement);
	SetObject(L, "particleSystem", fParticleSystem);
	SetNumber(L, "x", fParticle.x);
	SetNumber(L, "y", fParticle.y);
	// Colour channels go from 0–255 to 0–1: 255 becomes 1.
	SetNumber(L, "r", fParticle.r / 255.0);
	SetNumber(L, "g", fParticle.g / 255.0);
	SetNumber(L, "b", fParticle.b / 255.0);
	SetNumber(L, "a", fParticle.a / 255.0);
	return n;
}

int ParticleCollisionBeganEvent::Push(lua_State* L) const
{
	int n = ParticleCollisionEvent::Push(L);
	SetNumber(L, "normalX", fNormalX);
	SetNumber(L, "normalY", fNormalY);
	return n;
}

// The object is asked first, the particle system only if that did not handle the event, and the
// base dispatch last.
void ParticleCollisionEvent::Dispatch(lua_State* L, MRuntime& runtime) const
{
	bool handled = fObject && fObject->DispatchEventWithTarget(L, *this);
	handled = handled || (fParticleSystem && fParticleSystem->DispatchEventWithTarget(L, *this));
	if (!handled)
	{
		MEvent::Dispatch(L, runtime);
	}
}

} // namespace Vyr
