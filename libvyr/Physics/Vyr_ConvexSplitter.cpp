#include "Physics/Vyr_ConvexSplitter.h"

#include "Core/Vyr_Log.h"
#include "Physics/Vyr_PhysicsKit.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace Vyr
{

namespace ConvexSplitter
{

namespace
{

constexpr float kTolerance = 0.1f;
// More waiting pieces than this means an outline too intricate to split in reasonable time;
// the second bound ends splits whose cuts keep giving back pieces as large as before.
constexpr size_t kMaxWaiting = 64;
constexpr int kMaxExamined = 1024;

// Either order of the ends, widened by the tolerance.
bool Between(float p, float s, float e)
{
	double dp = p;
	double ds = s;
	double de = e;
	return (ds + kTolerance >= dp && dp >= de - kTolerance) || (ds - kTolerance <= dp && dp <= de + kTolerance);
}

bool Intersect(const Point& a, const Point& b, const Point& c, const Point& d, Point& hit)
{
	float denominator = (b.y - a.y) * (d.x - c.x) - (b.x - a.x) * (d.y - c.y);
	if (denominator == 0.0f)
	{
		return false;
	}
	float t = ((d.x - c.x) * (c.y - a.y) - (d.y - c.y) * (c.x - a.x)) / denominator;
	hit = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
	return true;
}

float DistanceSquared(const Point& p, const Point& q)
{
	return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
}

size_t Before(size_t i, size_t n)
{
	return i == 0 ? n - 1 : i - 1;
}

// Splits polygon at its reflex vertex b (after a, at index i2) along a→b extended; false when
// the extension meets no edge, which only outlines that passed the check just barely give.
bool Cut(const Polygon& polygon, size_t i1, size_t i2, Polygon& pieceA, Polygon& pieceB)
{
	const size_t n = polygon.size();
	const Point& a = polygon[i1];
	const Point& b = polygon[i2];
	bool found = false;
	Point hit{0, 0};
	size_t h = 0;
	float nearest = 0.0f;
	for (size_t j = 0; j < n; ++j)
	{
		if (j == i1 || j == i2)
		{
			continue;
		}
		Point candidate;
		if (ExtendedEdgeHit(a, b, polygon[j], polygon[(j + 1) % n], candidate))
		{
			float distance = DistanceSquared(candidate, b);
			if (!found || distance < nearest)
			{
				found = true;
				nearest = distance;
				hit = candidate;
				h = j;
			}
		}
	}
	if (!found)
	{
		return false;
	}
	const size_t k = (h + 1) % n;

	if (!PointsCoincide(hit, polygon[k]))
	{
		pieceA.push_back(hit);
	}
	if (k != i1)
	{
		// The walk reaches k within n steps: every vertex is visited once.
		size_t index = i1;
		while (index != k)
		{
			pieceA.push_back(polygon[index]);
			index = Before(index, n);
		}
		if (!LiesOnSegment(polygon[k], pieceA.back(), a))
		{
			pieceA.push_back(polygon[k]);
		}
	}
	std::reverse(pieceA.begin(), pieceA.end());

	if (!PointsCoincide(hit, polygon[h]))
	{
		pieceB.push_back(hit);
	}
	if (h != i2)
	{
		size_t index = i2;
		while (index != h)
		{
			pieceB.push_back(polygon[index]);
			index = (index + 1) % n;
		}
		if (!LiesOnSegment(polygon[h], pieceB.back(), b))
		{
			pieceB.push_back(polygon[h]);
		}
	}
	return true;
}

// Triangles covering a polygon that runs with positive turns, clipped ear by ear: the way out
// where no cut can be found, so that no part of the outline is lost.
void AddTriangles(Polygon polygon, std::vector<Polygon>& result)
{
	while (polygon.size() > 3)
	{
		const size_t n = polygon.size();
		size_t ear = n;
		size_t sharpest = n;
		float sharpestTurn = 0.0f;
		for (size_t i = 0; i < n && ear == n; ++i)
		{
			const Point& a = polygon[Before(i, n)];
			const Point& b = polygon[i];
			const Point& c = polygon[(i + 1) % n];
			const float turn = TurnValue(a, b, c);
			if (turn <= 0.0f)
			{
				// A point on the line through its neighbours adds no area: it goes.
				ear = turn == 0.0f ? i : n;
				continue;
			}
			if (turn > sharpestTurn)
			{
				sharpest = i;
				sharpestTurn = turn;
			}
			bool empty = true;
			for (size_t j = 0; j < n && empty; ++j)
			{
				const Point& p = polygon[j];
				if (j != i && j != Before(i, n) && j != (i + 1) % n)
				{
					empty = !(TurnValue(a, b, p) > 0.0f && TurnValue(b, c, p) > 0.0f && TurnValue(c, a, p) >= 0.0f);
				}
			}
			if (empty)
			{
				ear = i;
				result.push_back({a, b, c});
			}
		}
		// Rounding can leave no clean ear; the sharpest convex corner goes instead.
		if (ear == n && sharpest != n)
		{
			ear = sharpest;
			result.push_back({polygon[Before(ear, n)], polygon[ear], polygon[(ear + 1) % n]});
		}
		if (ear == n)
		{
			return;
		}
		polygon.erase(polygon.begin() + std::ptrdiff_t(ear));
	}
	if (polygon.size() == 3 && TurnValue(polygon[0], polygon[1], polygon[2]) > 0.0f)
	{
		result.push_back(std::move(polygon));
	}
}

} // namespace

float TurnValue(const Point& p1, const Point& p2, const Point& p3)
{
	return p1.x * p2.y + p2.x * p3.y + p3.x * p1.y - p1.y * p2.x - p2.y * p3.x - p3.y * p1.x;
}

bool PointsCoincide(const Point& p, const Point& q)
{
	return std::fabs(p.x - q.x) < kTolerance && std::fabs(p.y - q.y) < kTolerance;
}

bool LiesOnLine(const Point& p, const Point& s, const Point& e)
{
	if (std::fabs(e.x - s.x) > kTolerance)
	{
		float y = s.y + (p.x - s.x) * ((e.y - s.y) / (e.x - s.x));
		return std::fabs(y - p.y) < kTolerance;
	}
	return std::fabs(p.x - s.x) < kTolerance;
}

bool LiesOnSegment(const Point& p, const Point& s, const Point& e)
{
	return Between(p.x, s.x, e.x) && Between(p.y, s.y, e.y) && LiesOnLine(p, s, e);
}

bool ExtendedEdgeHit(const Point& a, const Point& b, const Point& c, const Point& d, Point& hit)
{
	return Intersect(a, b, c, d, hit) && LiesOnSegment(b, a, hit) && LiesOnSegment(hit, c, d);
}

bool SegmentsCross(const Point& a, const Point& b, const Point& c, const Point& d)
{
	Point hit;
	return Intersect(a, b, c, d, hit) && LiesOnSegment(hit, a, b) && LiesOnSegment(hit, c, d);
}

int CheckOutline(const Polygon& points)
{
	const size_t n = points.size();
	if (n < 1)
	{
		return kUsable;
	}
	bool crossing = false;
	bool wrongWay = false;
	for (size_t i = 0; i < n; ++i)
	{
		const size_t i2 = (i + 1) % n;
		const size_t i3 = Before(i, n);
		bool positive = false;
		for (size_t j = 0; j < n; ++j)
		{
			if (j == i || j == i2)
			{
				continue;
			}
			positive = positive || TurnValue(points[i], points[i2], points[j]) > 0.0f;
			if (j != i3 && SegmentsCross(points[i], points[i2], points[j], points[(j + 1) % n]))
			{
				crossing = true;
			}
		}
		wrongWay = wrongWay || !positive;
	}
	return (crossing ? kEdgesCross : 0) | (wrongWay ? kWrongWay : 0);
}

std::vector<Polygon> Split(const Polygon& points)
{
	std::vector<Polygon> result;
	std::deque<Polygon> queue{points};
	for (int examined = 0; !queue.empty(); ++examined)
	{
		if (queue.size() > kMaxWaiting || examined == kMaxExamined)
		{
			// The waiting pieces are still covered, by triangles.
			Vyr_Log("WARNING: The generation of the physics body for this outline had to be cut short. Please "
					"provide a simpler input.\n");
			for (Polygon& waiting : queue)
			{
				AddTriangles(std::move(waiting), result);
			}
			break;
		}
		Polygon polygon = std::move(queue.front());
		queue.pop_front();
		const size_t n = polygon.size();
		bool convex = true;
		bool cut = false;
		Polygon pieceA;
		Polygon pieceB;
		// The first reflex vertex whose extended edge meets another edge cuts; one that meets
		// none (outlines that pass the check only just) leaves the cut to the next one.
		for (size_t i = 0; i < n && !cut; ++i)
		{
			if (TurnValue(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < 0.0f)
			{
				convex = false;
				cut = Cut(polygon, i, (i + 1) % n, pieceA, pieceB);
			}
		}
		if (convex)
		{
			result.push_back(std::move(polygon));
		}
		else if (cut)
		{
			queue.push_back(std::move(pieceA));
			queue.push_back(std::move(pieceB));
		}
		else
		{
			AddTriangles(std::move(polygon), result);
		}
	}
	return result;
}

std::vector<Polygon> SplitForKit(const Polygon& points)
{
	const size_t most = size_t(PhysicsKit::kMaxPolygonPoints);
	std::vector<Polygon> result;
	for (Polygon& piece : Split(points))
	{
		const size_t n = piece.size();
		if (n <= most)
		{
			result.push_back(std::move(piece));
			continue;
		}
		// A fan of convex parts from the first point, each of at most eight points.
		for (size_t start = 1; start + 1 < n; start += most - 2)
		{
			Polygon part{piece[0]};
			for (size_t k = start; k < n && k < start + most - 1; ++k)
			{
				part.push_back(piece[k]);
			}
			result.push_back(std::move(part));
		}
	}
	return result;
}

bool AddOutlineFixtures(b2Body& body, b2FixtureDef def, void* context, AddFixture addFixture,
	const Polygon& points, const Point& offset, const Point& scale)
{
	bool added = false;
	for (const Polygon& piece : SplitForKit(points))
	{
		if (piece.size() < 3)
		{
			continue;
		}
		std::vector<b2Vec2> vertices;
		for (size_t i = 0; i < piece.size(); ++i)
		{
			vertices.emplace_back((piece[i].x + offset.x) * scale.x, (piece[i].y + offset.y) * scale.y);
		}
		b2PolygonShape shape;
		if (PhysicsKit::MakePolygon(vertices.data(), int(vertices.size()), shape))
		{
			def.shape = &shape;
			addFixture(body, def, context);
			added = true;
		}
	}
	return added;
}

} // namespace ConvexSplitter

} // namespace Vyr
