#include "Display/Scene/Vyr_ContactEvent.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Events/Vyr_EventFields.h"

#include "lua.h"

namespace Vyr
{

using namespace EventFields;

namespace
{

// An object without a proxy has no table: its field is left out.
void SetObject(lua_State* L, const char* key, const DisplayObject* object)
{
	if (object && object->GetProxy())
	{
		object->GetProxy()->PushTable(L);
		lua_setfield(L, -2, key);
	}
}

} // namespace

int ContactEvent::Push(lua_State* L) const
{
	// Sized for every field at once, so that filling it never grows it.
	lua_createtable(L, 0, 12);
	lua_pushstring(L, Name());
	lua_setfield(L, -2, "name");
	const int n = 1;
	if (fOther)
	{
		bool toFirst = fOther == fObject2;
		SetObject(L, "other", fOther);
		SetNumber(L, "selfElement", toFirst ? fElement1 : fElement2);
		SetNumber(L, "otherElement", toFirst ? fElement2 : fElement1);
	}
	SetNumber(L, "x", fX);
	SetNumber(L, "y", fY);
	if (!fOther)
	{
		SetObject(L, "object1", fObject1);
		SetObject(L, "object2", fObject2);
		SetNumber(L, "element1", fElement1);
		SetNumber(L, "element2", fElement2);
	}
	return n;
}

void ContactEvent::Dispatch(lua_State* L, MRuntime& runtime) const
{
	bool handled = false;
	// An object with no listener for the event would answer nothing: no table is made for it.
	if (fObject1 && fObject1->HasListener(ListenerMask()))
	{
		fOther = fObject2;
		handled = fObject1->DispatchEventWithTarget(L, *this);
		fOther = nullptr;
	}
	if (!handled && fObject2 && fObject2->HasListener(ListenerMask()))
	{
		fOther = fObject1;
		handled = fObject2->DispatchEventWithTarget(L, *this);
		fOther = nullptr;
	}
	if (!handled)
	{
		MEvent::Dispatch(L, runtime);
	}
}

int CollisionEvent::Push(lua_State* L) const
{
	int n = ContactEvent::Push(L);
	SetString(L, "phase", fPhase);
	return n;
}

int PostCollisionEvent::Push(lua_State* L) const
{
	int n = ContactEvent::Push(L);
	SetNumber(L, "force", fForce);
	SetNumber(L, "friction", fFriction);
	return n;
}

uint8_t CollisionEvent::ListenerMask() const
{
	return DisplayObject::kCollisionListener;
}

uint8_t PreCollisionEvent::ListenerMask() const
{
	return DisplayObject::kPreCollisionListener;
}

uint8_t PostCollisionEvent::ListenerMask() const
{
	return DisplayObject::kPostCollisionListener;
}

} // namespace Vyr
