// Vyr::MPhysicsBody: the simulation body behind a display object, as the display list
// reaches it; the physics binding implements it over its kit's body.
#pragma once

namespace Vyr
{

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
};

} // namespace Vyr
