// Vyr::SpriteEvent: a sprite's animation phase, delivered to the sprite itself and only
// when it has a "sprite" listener.
#pragma once

#include "Events/Vyr_Event.h"

namespace Vyr
{

class DisplayObject;

class SpriteEvent : public MEvent
{
public:
	enum Phase
	{
		kBegan = 0,
		kNext,
		kBounce,
		kLoop,
		kEnded,
	};
	SpriteEvent(const DisplayObject& sprite, int phase) :
		fSprite(sprite),
		fPhase(phase)
	{
	}
	const char* Name() const override { return "sprite"; }
	int Push(lua_State* L) const override;
	void Dispatch(lua_State* L, MRuntime& runtime) const override;

private:
	const DisplayObject& fSprite;
	int fPhase;
};

} // namespace Vyr
