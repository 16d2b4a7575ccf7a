// Vyr::Rect: an axis-aligned rectangle of floats; empty exactly when xMin is 2^31.
#pragma once

namespace Vyr
{

struct Rect
{
	static constexpr float kEmptyMarker = 2147483648.0f; // 2^31, bits 0x4f000000

	float xMin;
	float yMin;
	float xMax;
	float yMax;

	// An empty rectangle.
	Rect();
	Rect(float halfWidth, float halfHeight);
	Rect(float xMin, float yMin, float xMax, float yMax);

	// From a centre and a size.
	void Initialize(float x, float y, float width, float height);

	void SetEmpty() { xMin = kEmptyMarker; }
	bool NotEmpty() const { return xMin != kEmptyMarker; }
	bool IsEmpty() const { return xMin == kEmptyMarker; }
	bool IsZeroArea() const { return xMin == xMax || yMin == yMax; }

	void Translate(float dx, float dy);
	void Scale(float sx, float sy);
	void Union(float x, float y);
	void Union(const Rect& other);
	void Intersect(const Rect& other);
	bool Intersects(const Rect& other) const;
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
