/*
 * Draws a physics world's fixtures, body frames, joints and particles through the engine's
 * renderer. DrawWorld sets the renderer and the scale, walks the bodies, particles and joints, and
 * resets both at the end; outside it the drawing methods do nothing. Shapes end up in
 * DrawPolygonShape or DrawSegment, which fill one shared geometry through Begin and submit it
 * through Insert. Coordinates stay in metres until the vertices are written. The geometry is
 * refilled after each Insert, so the code relies on the renderer having taken the vertices by
 * then.
 */
#include "Physics/Vyr_PhysicsDebugDraw.h"

#include "Display/Geometry/Vyr_Matrix.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Physics/Vyr_PhysicsBodyAdapter.h"
#include "Physics/Vyr_PhysicsJoint.h"
#include "Physics/Vyr_PhysicsKit.h"
#include "Renderer/Vyr_Renderer.h"

#include <cmath>

namespace Vyr
{

namespace
{

const b2Color kJointColor(0.5f, 0.8f, 0.8f);
const b2Color kWhite(1.0f, 1.0f, 1.0f);
// The dots at a chain's vertices, in metres.
constexpr float kChainDotRadius = 0.05f;
// Tied to the angle step in DrawCircleShape: 16 steps of pi / 8 make one full turn, so change both
// together.
constexpr int kCircleSegments = 16;
// The axes of a body's frame, in metres.
constexpr float kAxisLength = 0.4f;

// Being disabled overrides the body's type, and sleep shows only on bodies that are neither static
// nor kinematic.
b2Color BodyColor(const b2Body& body)
{
	if (!body.IsEnabled())
	{
		return b2Color(0.5f, 0.5f, 0.3f);
	}
	switch (body.GetType())
	{
	case b2_staticBody:
		return b2Color(0.5f, 0.9f, 0.5f);
	case b2_kinematicBody:
		return b2Color(0.5f, 0.5f, 0.9f);
	default:
		return body.IsAwake() ? b2Color(0.95f, 0.75f, 0.5f) : b2Color(0.55f, 0.55f, 0.55f);
	}
}

// Whether another edge of the same chain (element) of the body starts where this one ends:
// the chain's last vertex gets a dot of its own only when none does.
bool ChainGoesOn(const b2Fixture& edge)
{
	const b2Vec2& end = static_cast<const b2EdgeShape*>(edge.GetShape())->m_vertex2;
	int element = PhysicsKit::GetElement(edge);
	// Scans the body's whole fixture list for each edge drawn, so the cost grows with the square
	// of the chain's length. In a closed loop the last edge ends where the first starts, so no
	// extra dot is drawn.
	for (const b2Fixture* f = edge.GetBody()->GetFixtureList(); f; f = f->GetNext())
	{
		if (f != &edge && f->GetType() == b2Shape::e_edge && PhysicsKit::GetElement(*f) == element &&
			static_cast<const b2EdgeShape*>(f->GetShape())->m_vertex1 == end)
		{
			return true;
		}
	}
	return false;
}

} // namespace

PhysicsDebugDraw::PhysicsDebugDraw(Display& display) :
	fDisplay(display),
	fRenderer(nullptr),
	fPixelsPerMetre(1.0f),
	fMetresPerPixel(1.0f),
	fGeometry(new Geometry(display.GetAllocator(), Geometry::kTriangleFan, 0, 0, false)),
	fShader(nullptr)
{
	fRenderData.fGeometry = fGeometry;
}

PhysicsDebugDraw::~PhysicsDebugDraw()
{
	delete fGeometry;
}

// Prepares the shared geometry for count vertices, growing it when needed and clearing what the
// previous shape left. The returned pointer holds only until the next call, which may resize the
// buffer.
Geometry::Vertex* PhysicsDebugDraw::Begin(int count)
{
	if (fGeometry->GetVerticesAllocated() < unsigned(count))
	{
		fGeometry->Resize(unsigned(count), false);
	}
	fGeometry->SetVerticesUsed(unsigned(count));
	Geometry::Vertex* vertices = fGeometry->GetVertexData();
	for (int i = 0; i < count; ++i)
	{
		vertices[i].Zero();
	}
	return vertices;
}

void PhysicsDebugDraw::Insert(Geometry::_Mode mode, int count, const b2Color& color, float alpha)
{
	Geometry::Vertex::SetColor(unsigned(count), fGeometry->GetVertexData(), color.r, color.g, color.b, alpha);
	// The mode is set on every call because fans, loops and lines all share this geometry.
	fGeometry->SetPrimitiveType(mode);
	fRenderer->Insert(&fRenderData);
}

// A filled shape is submitted twice: a fan at half colour and half alpha, then a full-strength
// outline over it. A static body's (0.5, 0.9, 0.5) is filled with (0.25, 0.45, 0.25).
void PhysicsDebugDraw::DrawPolygonShape(const b2Vec2* vertices, int count, const b2Color& color, bool filled)
{
	if (!fRenderer || count < 2)
	{
		return;
	}
	auto write = [&]
	{
		Geometry::Vertex* v = Begin(count);
		for (int i = 0; i < count; ++i)
		{
			v[i].SetPos(vertices[i].x * fPixelsPerMetre, vertices[i].y * fPixelsPerMetre);
		}
	};
	if (filled)
	{
		write();
		Insert(Geometry::kTriangleFan, count, b2Color(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f), 0.5f);
	}
	write();
	Insert(Geometry::kLineLoop, count, color, 1.0f);
}

void PhysicsDebugDraw::DrawCircleShape(const b2Vec2& center, float radius, const b2Color& color, bool filled)
{
	b2Vec2 points[kCircleSegments];
	const float increment = float(M_PI) / 8.0f;
	float theta = 0.0f;
	for (int k = 0; k < kCircleSegments; ++k)
	{
		// With centre (2, 0) and radius 1, point 0 is (3, 0) and point 4, a quarter turn on, is
		// (2, 1).
		points[k].Set(std::cos(theta) * radius + center.x, std::sin(theta) * radius + center.y);
		theta += increment;
	}
	DrawPolygonShape(points, kCircleSegments, color, filled);
}

void PhysicsDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& color)
{
	DrawPolygonShape(vertices, count, color, false);
}

void PhysicsDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& color)
{
	DrawPolygonShape(vertices, count, color, true);
}

// Filled just like DrawSolidCircle; the only difference is that no axis line is drawn.
void PhysicsDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color)
{
	DrawCircleShape(center, radius, color, true);
}

void PhysicsDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color)
{
	DrawCircleShape(center, radius, color, true);
	// The line from the centre to the rim makes the circle's rotation visible.
	DrawSegment(center, center + radius * axis, color);
}

void PhysicsDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
	if (!fRenderer)
	{
		return;
	}
	Geometry::Vertex* v = Begin(2);
	v[0].SetPos(p1.x * fPixelsPerMetre, p1.y * fPixelsPerMetre);
	v[1].SetPos(p2.x * fPixelsPerMetre, p2.y * fPixelsPerMetre);
	Insert(Geometry::kLines, 2, color, 1.0f);
}

void PhysicsDebugDraw::DrawTransform(const b2Transform& xf)
{
	DrawSegment(xf.p, xf.p + kAxisLength * xf.q.GetXAxis(), b2Color(1.0f, 0.0f, 0.0f));
	DrawSegment(xf.p, xf.p + kAxisLength * xf.q.GetYAxis(), b2Color(0.0f, 1.0f, 0.0f));
}

// Takes size as a diameter: 4 gives a radius of 2 pixels, about 0.067 metres at 30 pixels per
// metre, which the vertex scaling turns back into 2 pixels.
void PhysicsDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color)
{
	// The kit's size is in pixels.
	DrawDot(p, 0.5f * size * fMetresPerPixel, color);
}

void PhysicsDebugDraw::DrawDot(const b2Vec2& center, float radius, const b2Color& color)
{
	DrawCircleShape(center, radius, color, true);
}

void PhysicsDebugDraw::DrawParticleSystem(const b2Vec2* positions, int count, float radius, const b2Vec2& origin)
{
	// The origin comes in pixels while the positions and radius are in metres, so it is converted
	// before being added.
	const b2Vec2 offset = fMetresPerPixel * origin;
	for (int i = 0; i < count; ++i)
	{
		DrawDot(positions[i] + offset, radius, kWhite);
	}
}

// Places a body where its display object appears in content coordinates, so the drawing follows
// the object's parents too. The angle still comes from the body. A body without an object falls
// back to its simulated transform, which DrawJoint can meet.
b2Transform PhysicsDebugDraw::BodyDrawTransform(const b2Body& body) const
{
	const PhysicsBody* adapter = PhysicsKit::GetBody(body);
	const DisplayObject* object = adapter ? adapter->GetDisplayObject() : nullptr;
	if (!object)
	{
		return body.GetTransform();
	}
	Vertex2 origin{0.0f, 0.0f};
	if (object->ShouldOffsetWithAnchor())
	{
		Vertex2 offset = object->GetAnchorOffset();
		// Takes the anchor offset back out, so that the point converted is the one the body's
		// shapes are laid out around.
		origin = {-offset.x, -offset.y};
	}
	object->LocalToContent(origin);
	// Pixels go back to metres because the vertex writers multiply again: (300, 150) at 30 pixels
	// per metre becomes (10, 5).
	return b2Transform(b2Vec2(origin.x * fMetresPerPixel, origin.y * fMetresPerPixel), b2Rot(body.GetAngle()));
}

void PhysicsDebugDraw::DrawFixture(const b2Fixture& fixture, const b2Transform& xf, const b2Color& color)
{
	const b2Shape* shape = fixture.GetShape();
	switch (shape->GetType())
	{
	case b2Shape::e_circle:
	{
		auto* circle = static_cast<const b2CircleShape*>(shape);
		DrawSolidCircle(b2Mul(xf, circle->m_p), circle->m_radius, xf.q.GetXAxis(), color);
		break;
	}
	case b2Shape::e_edge:
	{
		// Every edge here is a piece of a chain or line (the adapter makes chains of edges).
		auto* edge = static_cast<const b2EdgeShape*>(shape);
		b2Vec2 p1 = b2Mul(xf, edge->m_vertex1);
		b2Vec2 p2 = b2Mul(xf, edge->m_vertex2);
		DrawSegment(p1, p2, color);
		// Each edge dots only its start, so a vertex shared by two edges is not dotted twice. For
		// edges a-b and b-c the dots at a and b come from here, and the one at c from the check
		// below.
		DrawCircle(p1, kChainDotRadius, color);
		if (!ChainGoesOn(fixture))
		{
			DrawCircle(p2, kChainDotRadius, color);
		}
		break;
	}
	case b2Shape::e_polygon:
	{
		auto* polygon = static_cast<const b2PolygonShape*>(shape);
		b2Vec2 vertices[b2_maxPolygonVertices];
		for (int i = 0; i < polygon->m_count; ++i)
		{
			vertices[i] = b2Mul(xf, polygon->m_vertices[i]);
		}
		DrawSolidPolygon(vertices, polygon->m_count, color);
		break;
	}
	// Other shape types draw nothing.
	default:
		break;
	}
}

void PhysicsDebugDraw::DrawBody(const b2Body& body)
{
	const b2Transform xf = BodyDrawTransform(body);
	if (GetFlags() & e_shapeBit)
	{
		const b2Color color = BodyColor(body);
		for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext())
		{
			DrawFixture(*fixture, xf, color);
		}
	}
	if (GetFlags() & e_centerOfMassBit)
	{
		// The axes are drawn at the transform's origin, the same one the fixtures use.
		DrawTransform(xf);
	}
}

void PhysicsDebugDraw::DrawJoint(const b2Joint& joint)
{
	// Box2D's accessors for a joint's bodies are not const; the joint is only read here.
	b2Joint& j = const_cast<b2Joint&>(joint);
	const b2Transform xf1 = BodyDrawTransform(*j.GetBodyA());
	const b2Transform xf2 = BodyDrawTransform(*j.GetBodyB());
	b2Vec2 p1 = j.GetAnchorA();
	b2Vec2 p2 = j.GetAnchorB();
	// Local anchors go through the drawn transforms so that the joint meets the shapes as shown.
	// Other joints keep the world anchors the kit reports.
	if (PhysicsJoint::HasLocalAnchors(joint))
	{
		p1 = b2Mul(xf1, PhysicsJoint::LocalAnchorA(joint));
		p2 = b2Mul(xf2, PhysicsJoint::LocalAnchorB(joint));
	}
	const PhysicsJoint* record = PhysicsJoint::Get(joint);
	// A joint without a record of its own is classed by the kit's type number, so the Kind values
	// handled here must agree with the kit's.
	switch (record ? record->GetKind() : PhysicsJoint::Kind(j.GetType()))
	{
	case PhysicsJoint::kDistance:
		DrawSegment(p1, p2, kJointColor);
		break;
	case PhysicsJoint::kPulley:
	{
		auto& pulley = static_cast<b2PulleyJoint&>(j);
		DrawSegment(pulley.GetGroundAnchorA(), p1, kJointColor);
		DrawSegment(pulley.GetGroundAnchorB(), p2, kJointColor);
		DrawSegment(pulley.GetGroundAnchorA(), pulley.GetGroundAnchorB(), kJointColor);
		break;
	}
	case PhysicsJoint::kTouch:
		DrawSegment(p1, p2, kJointColor);
		// Dividing 3 pixels by the scale keeps the dots the same size on screen at any scale.
		DrawDot(p1, 3.0f * fMetresPerPixel, b2Color(0.0f, 1.0f, 0.0f));
		DrawDot(p2, 3.0f * fMetresPerPixel, b2Color(0.0f, 1.0f, 0.0f));
		break;
	default:
		// Joins each body's origin to its anchor and the anchors to each other, so the line shows
		// which bodies are linked.
		DrawSegment(xf1.p, p1, kJointColor);
		DrawSegment(p1, p2, kJointColor);
		DrawSegment(xf2.p, p2, kJointColor);
		break;
	}
}

void PhysicsDebugDraw::DrawWorld(const PhysicsWorld& world, Renderer& renderer)
{
	b2World* kit = world.GetWorld();
	if (!kit)
	{
		return;
	}
	// The shader is looked up on the first draw that finds a factory, then kept. Until one is
	// found, each call tries again.
	if (!fShader && fDisplay.GetShaderFactory())
	{
		fShader = fDisplay.GetShaderFactory()->GetColorShader();
		if (fShader)
		{
			fShader->Prepare(fRenderData, 0, 0, 0);
		}
	}
	// Without a program nothing can be drawn, so this leaves before fRenderer is set.
	if (!fRenderData.fProgram)
	{
		return;
	}
	fRenderer = &renderer;
	fPixelsPerMetre = world.GetPixelsPerMeter();
	fMetresPerPixel = 1.0f / fPixelsPerMetre;
	// The kit's own drawing is not used: for the pairs flag it draws a line between the
	// fixtures of every contact, which this drawing never shows.
	const uint32 flags = GetFlags();
	if (flags & (e_shapeBit | e_jointBit | e_centerOfMassBit | kParticleBit))
	{
		for (const b2Body* body = kit->GetBodyList(); body; body = body->GetNext())
		{
			const PhysicsBody* adapter = PhysicsKit::GetBody(*body);
			// Bodies whose object has let go are waiting to be destroyed and are not shown.
			if (adapter && adapter->GetDisplayObject())
			{
				DrawBody(*body);
			}
		}
		if ((flags & kParticleBit) && world.GetDebugParticles())
		{
			world.GetDebugParticles()->DrawDebug(*this);
		}
		if (flags & e_jointBit)
		{
			// Joints come last, after the bodies and particles. Unlike the body loop, this one
			// doesn't require display objects.
			for (const b2Joint* joint = kit->GetJointList(); joint; joint = joint->GetNext())
			{
				DrawJoint(*joint);
			}
		}
	}
	// Clearing the renderer makes any later drawing call return at its own check instead of using
	// a renderer from a finished frame.
	fRenderer = nullptr;
	fPixelsPerMetre = 1.0f;
	fMetresPerPixel = 1.0f;
}

} // namespace Vyr
