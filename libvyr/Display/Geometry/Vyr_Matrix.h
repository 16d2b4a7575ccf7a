// Vyr::Matrix: a 2-D affine matrix (a, b, tx, c, d, ty) whose identity is a marker,
// so untransformed objects skip all arithmetic.
#pragma once

#include "Core/Vyr_Rect.h"

#include <limits>

namespace Vyr
{

struct Vertex2
{
	float x;
	float y;
};

class Matrix
{
public:
	Matrix() { SetIdentity(); }
	Matrix(float a, float b, float tx, float c, float d, float ty) :
		a(a),
		b(b),
		tx(tx),
		c(c),
		d(d),
		ty(ty)
	{
	}

	// The identity is a = infinity. Inline, like Apply: every object's walk uses them.
	static constexpr float kIdentityMarker = std::numeric_limits<float>::infinity();
	void SetIdentity() { a = kIdentityMarker; }
	bool IsIdentity() const { return a == kIdentityMarker; }
	void Assign(const Matrix& other);

	// These apply after the existing matrix: M becomes Op x M. Translate and Scale are
	// inline: every turned or moved object's local matrix is built from them each frame.
	void Translate(float dx, float dy)
	{
		if (dx == 0.0f && dy == 0.0f)
		{
			return;
		}
		if (IsIdentity())
		{
			*this = Matrix(1, 0, 0, 0, 1, 0);
		}
		tx += dx;
		ty += dy;
	}
	void Scale(float sx, float sy)
	{
		if (sx == 1.0f && sy == 1.0f)
		{
			return;
		}
		if (IsIdentity())
		{
			*this = Matrix(sx, 0, 0, 0, sy, 0);
			return;
		}
		if (sx != 1.0f)
		{
			a *= sx;
			b *= sx;
			tx *= sx;
		}
		if (sy != 1.0f)
		{
			c *= sy;
			d *= sy;
			ty *= sy;
		}
	}
	void Rotate(float degrees);

	// this = this x other: other applies first.
	void Concat(const Matrix& other);
	// this = other x this: this applies first.
	void Prepend(const Matrix& other);

	void Invert(Matrix& out) const;
	void Apply(Vertex2& point) const
	{
		if (IsIdentity())
		{
			return;
		}
		float x = point.x;
		float y = point.y;
		point.x = a * x + b * y + tx;
		point.y = c * x + d * y + ty;
	}
	void Apply(Vertex2* points, int count) const;
	void TransformBounds(Rect& rect) const;
	// Column-major 3 x 3 for mat3 uniforms.
	void ToMat3(float out[9]) const;

	float a, b, tx, c, d, ty;
};

} // namespace Vyr
