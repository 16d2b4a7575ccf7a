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

	// These apply after the existing matrix: M becomes Op x M.
	void Translate(float dx, float dy);
	void Scale(float sx, float sy);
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
