// Vyr::Rect: an axis-aligned rectangle of floats; empty exactly when xMin is 2^31.
#pragma once

#include <algorithm>

namespace Vyr
{

struct Rect
{
	static constexpr float kEmptyMarker = 2147483648.0f; // 2^31, bits 0x4f000000

	float xMin;
	float yMin;
	float xMax;
	float yMax;

	// An empty rectangle. The short members are inline: the display walk calls them for
	// every object every frame.
	Rect() :
		xMin(kEmptyMarker),
		yMin(0.0f),
		xMax(0.0f),
		yMax(0.0f)
	{
	}
	Rect(float halfWidth, float halfHeight) :
		xMin(-halfWidth),
		yMin(-halfHeight),
		xMax(halfWidth),
		yMax(halfHeight)
	{
	}
	Rect(float xMin_, float yMin_, float xMax_, float yMax_) :
		xMin(xMin_),
		yMin(yMin_),
		xMax(xMax_),
		yMax(yMax_)
	{
	}

	// From a centre and a size.
	void Initialize(float x, float y, float width, float height);

	void SetEmpty() { xMin = kEmptyMarker; }
	bool NotEmpty() const { return xMin != kEmptyMarker; }
	bool IsEmpty() const { return xMin == kEmptyMarker; }
	bool IsZeroArea() const { return xMin == xMax || yMin == yMax; }

	void Translate(float dx, float dy);
	void Scale(float sx, float sy);
	void Union(float x, float y)
	{
		if (IsEmpty())
		{
			xMin = xMax = x;
			yMin = yMax = y;
			return;
		}
		xMin = std::min(xMin, x);
		yMin = std::min(yMin, y);
		xMax = std::max(xMax, x);
		yMax = std::max(yMax, y);
	}
	void Union(const Rect& other);
	void Intersect(const Rect& other);
	bool Intersects(const Rect& other) const
	{
		return NotEmpty() && other.NotEmpty() && other.xMin < xMax && xMin < other.xMax && other.yMin < yMax &&
			other.yMax > yMin;
	}
	bool ContainsStrictly(float x, float y) const;
	bool HitTest(float x, float y) const;
	bool Contains(const Rect& other) const;
	Rect Inflate(float d) const;
	void GetCenter(float& x, float& y) const;
	void MoveCenterToOrigin();
	// (xMin, yMin), (xMin, yMax), (xMax, yMin), (xMax, yMax): triangle-strip order.
	void GetCorners(float out[8]) const;

	float Width() const { return xMax - xMin; }
	float Height() const { return yMax - yMin; }
};

// Four zero floats for callers that need a zero vector.
extern const float kZeroVector4[4];

} // namespace Vyr
