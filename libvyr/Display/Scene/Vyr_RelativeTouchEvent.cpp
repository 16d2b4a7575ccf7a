/*
 * Extends the touch table with a tap count, present only in the ended phase.
 */
#include "Display/Scene/Vyr_RelativeTouchEvent.h"

#include "Events/Vyr_EventFields.h"

namespace Vyr
{

int RelativeTouchEvent::Push(lua_State* L) const
{
	int n = TouchEvent::Push(L);
	if (GetPhase() == kEnded)
	{
		EventFields::SetInteger(L, "tapCount", lua_Integer(fTapCount));
	}
	return n;
}

} // namespace Vyr
