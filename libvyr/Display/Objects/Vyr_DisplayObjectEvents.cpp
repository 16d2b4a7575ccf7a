// The display object's listener bits: which event kinds have a Lua listener on it, so
// that delivery can skip objects nobody listens on.
#include "Display/Objects/Vyr_DisplayObject.h"

#include <cstring>

namespace Vyr
{

int DisplayObject::ListenerMaskForEventName(const char* name)
{
	static const struct
	{
		const char* name;
		int mask;
	} kNames[] = {
		{"touch", kTouchListener},
		{"tap", kTapListener},
		{"sprite", kSpriteListener},
		{"mouse", kMouseListener},
		{"finalize", kFinalizeListener},
		{"collision", kCollisionListener},
		{"preCollision", kPreCollisionListener},
		{"postCollision", kPostCollisionListener},
	};
	if (!name)
	{
		return 0;
	}
	for (const auto& entry : kNames)
	{
		if (std::strcmp(entry.name, name) == 0)
		{
			return entry.mask;
		}
	}
	return 0;
}

void DisplayObject::SetHasListener(uint8_t mask, bool on)
{
	fListenerMask = on ? uint8_t(fListenerMask | mask) : uint8_t(fListenerMask & ~mask);
}

} // namespace Vyr
