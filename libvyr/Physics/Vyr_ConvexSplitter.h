// Vyr::ConvexSplitter: checks an outline (a closed list of points, usually traced from an
// image) and splits it into convex pieces, which become the fixtures of a body. A valid
// outline runs clockwise on screen (y down). All tolerances are 0.1 in the outline's units.
#pragma once

#include <box2d/box2d.h>

#include <vector>

namespace Vyr
{

namespace ConvexSplitter
{

struct Point
{
	float x;
	float y;
};
using Polygon = std::vector<Point>;

enum Check
{
	kUsable = 0,
	kEdgesCross = 1,
	kWrongWay = 2,
};

// The cross product (p2 − p1) × (p3 − p1), in single precision; below 0 at a reflex vertex.
float TurnValue(const Point& p1, const Point& p2, const Point& p3);
bool PointsCoincide(const Point& p, const Point& q);
bool LiesOnLine(const Point& p, const Point& s, const Point& e);
bool LiesOnSegment(const Point& p, const Point& s, const Point& e);
// Where the edge a→b, extended beyond b, meets the segment c–d; false when it does not.
bool ExtendedEdgeHit(const Point& a, const Point& b, const Point& c, const Point& d, Point& hit);
bool SegmentsCross(const Point& a, const Point& b, const Point& c, const Point& d);

// kUsable, or kEdgesCross and kWrongWay or'ed together.
int CheckOutline(const Polygon& points);
// The convex pieces in the outline's orientation, in the order found.
std::vector<Polygon> Split(const Polygon& points);
// The same pieces for the kit's polygons: those of more than eight points are split again,
// so that together they still cover the outline.
std::vector<Polygon> SplitForKit(const Polygon& points);

// Called once per piece that gave a polygon, with the definition's shape set to it.
using AddFixture = void (*)(b2Body& body, const b2FixtureDef& def, void* context);
// Each piece's points p become (p + offset) × scale; true when a piece reached addFixture.
bool AddOutlineFixtures(b2Body& body, b2FixtureDef def, void* context, AddFixture addFixture,
	const Polygon& points, const Point& offset, const Point& scale);

} // namespace ConvexSplitter

} // namespace Vyr
