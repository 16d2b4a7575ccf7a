/*
 * Strokes a point list as one triangle strip of inner and outer vertex pairs. GenerateStroke seeds
 * the previous direction and normal from a first segment, then AppendJoin compares each next
 * segment with them, emits two or four vertices for the turn and stores the new direction for the
 * following join. That carried state makes the order of calls matter. An open line gets a plain
 * pair at both ends; a closed one starts and ends on the same pair.
 */
#include "Display/Geometry/Vyr_TesselatorLine.h"

#include <cmath>

namespace Vyr
{

namespace
{

constexpr float kThreshold = 1.1920929e-7f;
// Sines of half the turn: above the first a join is bevelled (a turn beyond 174 degrees),
// below the second it is mitred (a turn below 150 degrees).
constexpr float kBevelSine = 0.9986295f;
constexpr float kMiterSine = 0.9659258f;

// False for zero-length and non-finite segments, whose direction is undefined.
bool Normalise(Vertex2 from, Vertex2 to, Vertex2& direction, float& squaredLength)
{
	const float dx = to.x - from.x;
	const float dy = to.y - from.y;
	squaredLength = dx * dx + dy * dy;
	const float length = std::sqrt(squaredLength);
	if (!(length > 0.f) || !std::isfinite(length))
	{
		return false;
	}
	direction = Vertex2{dx / length, dy / length};
	return true;
}

// Direction (1, 0) gives (0, -1): the inner width lies along this normal and the outer width
// against it.
Vertex2 NormalOf(Vertex2 direction)
{
	return Vertex2{direction.y, -direction.x};
}

Vertex2 Offset(Vertex2 point, Vertex2 along, float distance)
{
	return Vertex2{point.x + along.x * distance, point.y + along.y * distance};
}

} // namespace

TesselatorLine::TesselatorLine(const VertexArray& points, Mode mode) :
	fPoints(points),
	fMode(mode),
	fPreviousDirection{0, 0},
	fPreviousNormal{0, 0}
{
}

void TesselatorLine::AppendPair(VertexArray& out, Vertex2 point, Vertex2 normal) const
{
	out.Append(Offset(point, normal, fInnerWidth));
	out.Append(Offset(point, normal, -fOuterWidth));
}

int TesselatorLine::AppendJoin(VertexArray& out, Vertex2 point, Vertex2 next)
{
	Vertex2 direction;
	float squaredLength;
	// The previous direction stays as it was, so the next join still turns from the last real
	// segment.
	if (!Normalise(point, next, direction, squaredLength))
	{
		// A repeated point turns nothing; the next real segment makes the join.
		return 0;
	}
	const Vertex2 normal = NormalOf(direction);
	const Vertex2 dPrev = fPreviousDirection;
	const Vertex2 nPrev = fPreviousNormal;
	const float c = dPrev.x * direction.x + dPrev.y * direction.y;
	// With c the cosine of the turn, s2 is the squared sine of half of it and h the cosine of
	// half. A right angle has c = 0, s = h = 0.7071, so a width of 1 reaches 1.414 along the
	// miter.
	const float s2 = (1.f - c) * 0.5f;
	int appended = 0;
	// A nearly straight run needs no vertices, but the direction is still updated below.
	if (std::fabs(s2) >= kThreshold)
	{
		const float s = std::sqrt(s2);
		const float h = std::sqrt((c + 1.f) * 0.5f);
		Vertex2 miter = {nPrev.x + normal.x, nPrev.y + normal.y};
		const float miterLength = std::sqrt(miter.x * miter.x + miter.y * miter.y);
		if (miterLength > 0.f)
		{
			miter.x /= miterLength;
			miter.y /= miterLength;
		}
		const float k = direction.y * dPrev.x - direction.x * dPrev.y;
		const float innerReach = fInnerWidth / h;
		const float outerReach = fOuterWidth / h;
		// A miter reaching further than the next segment is long would overshoot it, so such joins
		// are bevelled. A full reversal makes h zero and the reaches unusable; s is then 1 and
		// selects the bevel too.
		const bool shortSegment = squaredLength < innerReach * innerReach || squaredLength < outerReach * outerReach;
		if (s > kBevelSine || shortSegment || !(miterLength > 0.f))
		{
			AppendPair(out, point, nPrev);
			AppendPair(out, point, normal);
			appended = 4;
		}
		else if (s < kMiterSine)
		{
			out.Append(Offset(point, miter, innerReach));
			out.Append(Offset(point, miter, -outerReach));
			appended = 2;
		}
		else if (k <= 0.f)
		{
			out.Append(Offset(point, miter, innerReach));
			out.Append(Offset(point, nPrev, -fOuterWidth));
			out.Append(Offset(point, miter, innerReach));
			out.Append(Offset(point, normal, -fOuterWidth));
			appended = 4;
		}
		else
		{
			out.Append(Offset(point, nPrev, fInnerWidth));
			out.Append(Offset(point, miter, -outerReach));
			// The inner side takes the inner width, as on every other join.
			out.Append(Offset(point, normal, fInnerWidth));
			out.Append(Offset(point, miter, -outerReach));
			appended = 4;
		}
	}
	fPreviousDirection = direction;
	fPreviousNormal = normal;
	return appended;
}

void TesselatorLine::GenerateStroke(VertexArray& out)
{
	const Vertex2* p = fPoints.ReadAccess();
	const int n = fPoints.Length();
	float squaredLength;
	if (kOpen == fMode)
	{
		if (n < 2 || !Normalise(p[0], p[1], fPreviousDirection, squaredLength))
		{
			return;
		}
		fPreviousNormal = NormalOf(fPreviousDirection);
		AppendPair(out, p[0], fPreviousNormal);
		for (int i = 1; i + 1 < n; i++)
		{
			AppendJoin(out, p[i], p[i + 1]);
		}
		AppendPair(out, p[n - 1], fPreviousNormal);
		return;
	}
	if (n < 3 || !Normalise(p[n - 2], p[n - 1], fPreviousDirection, squaredLength))
	{
		return;
	}
	fPreviousNormal = NormalOf(fPreviousDirection);
	const int first = out.Length();
	// The join at the last point opens the strip and is made again at the end to close it. A
	// square with mitred corners gives five pairs, 10 vertices.
	AppendJoin(out, p[n - 1], p[0]);
	for (int i = 0; i + 1 < n; i++)
	{
		AppendJoin(out, p[i], p[i + 1]);
	}
	// A straight or repeated closing point appends nothing, so the first pair is copied to close
	// the loop.
	if (0 == AppendJoin(out, p[n - 1], p[0]) && out.Length() - first >= 2)
	{
		const Vertex2 inner = out[first];
		const Vertex2 outer = out[first + 1];
		out.Append(inner);
		out.Append(outer);
	}
}

void TesselatorLine::GetSelfBounds(Rect&)
{
}

int TesselatorLine::GetStrokeVertexCount() const
{
	return fPoints.Length() * 2 + 2;
}

} // namespace Vyr
