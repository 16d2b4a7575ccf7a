/*
 * Moves, combines and tests float rectangles whose empty state lives in xMin alone. Most
 * operations therefore check for the marker before using the edges, since the other three fields
 * mean nothing once it is set. Intersecting counts only overlap with area, while point hits and
 * containment have inclusive and strict forms.
 */
#include "Core/Vyr_Rect.h"

#include <algorithm>

namespace Vyr
{

const float kZeroVector4[4] = {0.0f, 0.0f, 0.0f, 0.0f};

void Rect::Initialize(float x, float y, float width, float height)
{
	float halfWidth = width * 0.5f;
	float halfHeight = height * 0.5f;
	xMin = x - halfWidth;
	yMin = y - halfHeight;
	xMax = x + halfWidth;
	yMax = y + halfHeight;
}

void Rect::Translate(float dx, float dy)
{
	// An empty rectangle is skipped because arithmetic on xMin could turn the marker into an
	// ordinary edge.
	if (NotEmpty())
	{
		xMin += dx;
		yMin += dy;
		xMax += dx;
		yMax += dy;
	}
}

void Rect::Scale(float sx, float sy)
{
	if (NotEmpty())
	{
		xMin *= sx;
		yMin *= sy;
		xMax *= sx;
		yMax *= sy;
	}
}

void Rect::Union(const Rect& other)
{
	if (other.IsEmpty())
	{
		return;
	}
	// The stale edges of an empty rectangle must not enter the min and max below.
	if (IsEmpty())
	{
		*this = other;
		return;
	}
	xMin = std::min(xMin, other.xMin);
	yMin = std::min(yMin, other.yMin);
	xMax = std::max(xMax, other.xMax);
	yMax = std::max(yMax, other.yMax);
}

void Rect::Intersect(const Rect& other)
{
	// Rectangles that only share an edge do not intersect, so x ranges 0..2 and 2..4 give an empty
	// result.
	if (!Intersects(other))
	{
		SetEmpty();
		return;
	}
	xMin = std::max(xMin, other.xMin);
	yMin = std::max(yMin, other.yMin);
	xMax = std::min(xMax, other.xMax);
	yMax = std::min(yMax, other.yMax);
}

bool Rect::ContainsStrictly(float x, float y) const
{
	return NotEmpty() && xMin < x && x < xMax && yMin < y && y < yMax;
}

bool Rect::HitTest(float x, float y) const
{
	return NotEmpty() && xMin <= x && x <= xMax && yMin <= y && y <= yMax;
}

bool Rect::Contains(const Rect& other) const
{
	return NotEmpty() && other.NotEmpty() && xMin <= other.xMin && other.xMax <= xMax && yMin <= other.yMin &&
		other.yMax <= yMax;
}

Rect Rect::Inflate(float d) const
{
	if (IsEmpty())
	{
		// Empty grows as if it were a point at the origin: d = 2 gives (-2, -2, 2, 2).
		return Rect(-d, -d, d, d);
	}
	return Rect(xMin - d, yMin - d, xMax + d, yMax + d);
}

void Rect::GetCenter(float& x, float& y) const
{
	x = (xMin + xMax) * 0.5f;
	y = (yMin + yMax) * 0.5f;
}

void Rect::MoveCenterToOrigin()
{
	float x;
	float y;
	// The centre is taken before any edge moves; x edges 2 and 6 become -2 and 2.
	GetCenter(x, y);
	xMin -= x;
	xMax -= x;
	yMin -= y;
	yMax -= y;
}

void Rect::GetCorners(float out[8]) const
{
	out[0] = xMin;
	out[1] = yMin;
	out[2] = xMin;
	out[3] = yMax;
	out[4] = xMax;
	out[5] = yMin;
	out[6] = xMax;
	out[7] = yMax;
}

} // namespace Vyr
