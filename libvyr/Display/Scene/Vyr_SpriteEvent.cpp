/*
 * Builds the Lua event table for a sprite's phase and dispatches it to that sprite if it listens.
 */
#include "Display/Scene/Vyr_SpriteEvent.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Lua/Vyr_LuaProxy.h"
#include "Events/Vyr_EventFields.h"

namespace Vyr
{

int SpriteEvent::Push(lua_State* L) const
{
	// Indexed by Phase, so the order must follow the enum: kLoop, 3, gives "loop".
	static const char* const kPhases[] = {"began", "next", "bounce", "loop", "ended"};
	int n = MEvent::Push(L);
	EventFields::SetString(L, "phase", StringForCode(kPhases, int(sizeof(kPhases) / sizeof(kPhases[0])), fPhase));
	// Without a proxy the event has no target field.
	if (fSprite.GetProxy())
	{
		fSprite.GetProxy()->PushTable(L);
		lua_setfield(L, -2, "target");
	}
	return n;
}

void SpriteEvent::Dispatch(lua_State* L, MRuntime&) const
{
	if (fSprite.HasListener(DisplayObject::kSpriteListener))
	{
		fSprite.DispatchEventWithTarget(L, *this);
	}
}

} // namespace Vyr
