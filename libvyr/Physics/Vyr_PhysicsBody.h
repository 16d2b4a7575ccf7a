// Vyr::MPhysicsBody: the simulation body behind a display object, as the display list
// reaches it; the physics binding implements it over its kit's body.
#pragma once

struct lua_State;

namespace Vyr
{

class DisplayObject;

class MPhysicsBody
{
public:
	virtual ~MPhysicsBody() = default;

	// Radians.
	virtual float GetAngle() const = 0;
	// Awake, with its sleep time back at 0.
	virtual void Wake() = 0;
	// Metres and radians.
	virtual void SetTransform(float x, float y, float angle) = 0;
	// The body no longer points back at its display object, so the world leaves it alone.
	virtual void ClearDisplayObject() = 0;

	// The body's keys on the object's Lua table: the values pushed, 0 when key is not one.
	virtual int ValueForKey(lua_State*, const DisplayObject&, const char*) const { return 0; }
	// True when key is the body's.
	virtual bool SetValueForKey(lua_State*, DisplayObject&, const char*, int) { return false; }
};

} // namespace Vyr
