// Vyr::PhysicsBody: a kit body as its display object sees it. The body's user data points
// here; the display object is null once it has let go, and the world then frees both.
#pragma once

#include "Physics/Vyr_PhysicsBody.h"

#include <cstdint>

class b2Body;

namespace Vyr
{

class PhysicsWorld;

class PhysicsBody final : public MPhysicsBody
{
public:
	PhysicsBody(PhysicsWorld& world, b2Body& body, DisplayObject& object);

	float GetAngle() const override;
	void Wake() override;
	void SetTransform(float x, float y, float angle) override;
	void ClearDisplayObject() override;
	// In Lua/Vyr_PhysicsBodyLua.cpp.
	int ValueForKey(lua_State* L, const DisplayObject& object, const char* key) const override;
	bool SetValueForKey(lua_State* L, DisplayObject& object, const char* key, int valueIndex) override;

	// After a step: a body the solver carried out of range (its numbers no longer finite, which
	// numbers a script may give that are each within range can still do together) is put back
	// where it last was, at rest, with a warning the first time.
	void KeepInRange();

	b2Body& GetBody() const { return fBody; }
	DisplayObject* GetDisplayObject() const { return fObject; }
	PhysicsWorld& GetWorld() const { return fWorld; }

private:
	PhysicsWorld& fWorld;
	b2Body& fBody;
	DisplayObject* fObject;
	float fLastX;
	float fLastY;
	float fLastAngle;
	bool fReportedRange;

public:
	// The binding's sleep pass: how long the body has rested, and the pass that last reached it.
	float fSleepTime = 0.0f;
	uint32_t fSleepPass = 0;
};

} // namespace Vyr
