// Vyr::PhysicsDebugDraw: the physics world drawn over the scene ("hybrid") or instead of it
// ("debug"): fixtures coloured by their body's state, body axes, joints and particles. Each
// primitive goes to the renderer at once through one geometry, grown and never shrunk. Bodies
// are drawn where their display objects are on screen, so moved groups carry the drawing.
#pragma once

#include "Physics/Vyr_MPhysicsDebugParticles.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RenderData.h"

#include <box2d/box2d.h>

namespace Vyr
{

class Display;
class PhysicsDebugDraw;
class Shader;

class PhysicsDebugDraw final : public b2Draw, public MPhysicsDebugDraw
{
public:
	enum : uint32_t
	{
		kParticleBit = 0x20,
		// Shapes, joints, pairs, centres of mass and particles.
		kWorldFlags = 59,
	};

	explicit PhysicsDebugDraw(Display& display);
	~PhysicsDebugDraw() override;

	PhysicsDebugDraw(const PhysicsDebugDraw&) = delete;
	PhysicsDebugDraw& operator=(const PhysicsDebugDraw&) = delete;

	void DrawWorld(const PhysicsWorld& world, Renderer& renderer) override;

	// The kit's entries, in metres.
	void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
	void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
	void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
	void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
	void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
	void DrawTransform(const b2Transform& xf) override;
	void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

	// A solid circle without its axis.
	void DrawDot(const b2Vec2& center, float radius, const b2Color& color);
	// One particle system: positions in metres of the system's frame, whose (0, 0) is at
	// origin on the stage (content units); white dots of the radius in metres.
	void DrawParticleSystem(const b2Vec2* positions, int count, float radius, const b2Vec2& origin);

	// Where a body is drawn: its display object's origin on screen with the body's angle.
	b2Transform BodyDrawTransform(const b2Body& body) const;

private:
	void DrawBody(const b2Body& body);
	void DrawFixture(const b2Fixture& fixture, const b2Transform& xf, const b2Color& color);
	void DrawJoint(const b2Joint& joint);
	void DrawPolygonShape(const b2Vec2* vertices, int count, const b2Color& color, bool filled);
	void DrawCircleShape(const b2Vec2& center, float radius, const b2Color& color, bool filled);
	// The geometry with count vertices, metres scaled to content units, in one colour.
	Geometry::Vertex* Begin(int count);
	void Insert(Geometry::_Mode mode, int count, const b2Color& color, float alpha);

	Display& fDisplay;
	Renderer* fRenderer;
	float fPixelsPerMetre;
	float fMetresPerPixel;
	Geometry* fGeometry;
	RenderData fRenderData;
	Shader* fShader;
};

} // namespace Vyr
