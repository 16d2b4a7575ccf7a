// Vyr::RelativeTouchEvent: a touch on a surface that reports movement, not positions (a
// remote's touch pad). It goes to Runtime only, with the tap count once the touch ends.
#pragma once

#include "Display/Scene/Vyr_HitEvent.h"

#include <cstdint>

namespace Vyr
{

class RelativeTouchEvent : public TouchEvent
{
public:
	RelativeTouchEvent(unsigned phase, float x, float y, int64_t tapCount) :
		TouchEvent(phase, x, y, 0, 0, -1),
		fTapCount(tapCount)
	{
	}
	const char* Name() const override { return "relativeTouch"; }
	int Push(lua_State* L) const override;
	void Dispatch(lua_State* L, MRuntime& runtime) const override { MEvent::Dispatch(L, runtime); }

private:
	int64_t fTapCount;
};

} // namespace Vyr
