/*
 * Implements the affine arithmetic behind object transforms: composing, inverting, and mapping
 * points and bounds. Each operation tests for the identity marker first, because an identity
 * matrix holds infinity in a and its other fields may never have been written. Results that cannot
 * be inverted become the all-zero matrix rather than an error.
 */
#include "Display/Geometry/Vyr_Matrix.h"

#include <cfloat>
#include <cmath>

namespace Vyr
{

namespace
{
Matrix Product(const Matrix& m, const Matrix& n)
{
	// m x n: n applies first.
	return Matrix(m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.a * n.tx + m.b * n.ty + m.tx,
		m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d, m.c * n.tx + m.d * n.ty + m.ty);
}
} // namespace

void Matrix::Assign(const Matrix& other)
{
	if (&other != this)
	{
		*this = other;
	}
}

void Matrix::Rotate(float degrees)
{
	if (degrees == 0.0f)
	{
		return;
	}
	// Brings the angle into one turn, negatives included: -90 - floor(-0.25) * 360 = 270, which
	// then takes the exact branch with cosine 0 and sine -1. Exact values keep quarter turns free
	// of rounding residue.
	double angle = double(degrees) - std::floor(double(degrees) / 360.0) * 360.0;
	float cosine;
	float sine;
	if (std::fabs(angle) < FLT_EPSILON || std::fabs(angle - 360.0) < FLT_EPSILON)
	{
		cosine = 1;
		sine = 0;
	}
	else if (std::fabs(angle - 90.0) < FLT_EPSILON)
	{
		cosine = 0;
		sine = 1;
	}
	else if (std::fabs(angle - 180.0) < FLT_EPSILON)
	{
		cosine = -1;
		sine = 0;
	}
	else if (std::fabs(angle - 270.0) < FLT_EPSILON)
	{
		cosine = 0;
		sine = -1;
	}
	else
	{
		float radians = float(angle) * 0.017453292f;
		cosine = std::cos(radians);
		sine = std::sin(radians);
	}
	if (IsIdentity())
	{
		*this = Matrix(cosine, -sine, 0, sine, cosine, 0);
		return;
	}
	// Both rows are mixed from the old values, so a copy is needed before a, b and tx are
	// overwritten.
	Matrix old = *this;
	a = cosine * old.a - sine * old.c;
	b = cosine * old.b - sine * old.d;
	tx = cosine * old.tx - sine * old.ty;
	c = sine * old.a + cosine * old.c;
	d = sine * old.b + cosine * old.d;
	ty = sine * old.tx + cosine * old.ty;
}

void Matrix::Concat(const Matrix& other)
{
	if (other.IsIdentity())
	{
		return;
	}
	*this = IsIdentity() ? other : Product(*this, other);
}

void Matrix::Prepend(const Matrix& other)
{
	if (other.IsIdentity())
	{
		return;
	}
	*this = IsIdentity() ? other : Product(other, *this);
}

void Matrix::Invert(Matrix& out) const
{
	if (IsIdentity())
	{
		out.SetIdentity();
		return;
	}
	// Shear or rotation needs the full determinant; a pure scale and move takes the cheaper path
	// below, which checks a and d for zero separately.
	if (b != 0.0f || c != 0.0f)
	{
		float det = a * d - b * c;
		if (std::fabs(det) < FLT_EPSILON)
		{
			out = Matrix(0, 0, 0, 0, 0, 0);
			return;
		}
		float h = 1.0f / det;
		out = Matrix(d * h, -b * h, h * (b * ty - d * tx), -c * h, a * h, h * (c * tx - a * ty));
		return;
	}
	if (a != 0.0f && d != 0.0f)
	{
		out = Matrix(1.0f / a, 0, -tx / a, 0, 1.0f / d, -ty / d);
		return;
	}
	out = Matrix(0, 0, 0, 0, 0, 0);
}

void Matrix::Apply(Vertex2* points, int count) const
{
	if (IsIdentity() || count < 1)
	{
		return;
	}
	for (int i = 0; i < count; ++i)
	{
		Apply(points[i]);
	}
}

void Matrix::TransformBounds(Rect& rect) const
{
	if (IsIdentity())
	{
		return;
	}
	// An empty rectangle is treated as the point at the origin, so the result lands at (tx, ty).
	if (rect.IsEmpty())
	{
		rect = Rect(0, 0, 0, 0);
	}
	if (std::fabs(b) < FLT_EPSILON && std::fabs(c) < FLT_EPSILON)
	{
		float x0 = rect.xMin * a + tx;
		float x1 = rect.xMax * a + tx;
		float y0 = rect.yMin * d + ty;
		float y1 = rect.yMax * d + ty;
		// A negative scale swaps the edges: xMin 0, xMax 10 with a = -1 gives 0 and -10, so they
		// are sorted again.
		rect = Rect(std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1));
		return;
	}
	// Under rotation any corner can become an extreme, so all four are mapped and enclosed.
	Vertex2 corners[4] = {
		{rect.xMin, rect.yMin}, {rect.xMin, rect.yMax}, {rect.xMax, rect.yMin}, {rect.xMax, rect.yMax}};
	for (Vertex2& corner : corners)
	{
		Apply(corner);
	}
	Rect result(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
	for (int i = 1; i < 4; ++i)
	{
		result.Union(corners[i].x, corners[i].y);
	}
	rect = result;
}

void Matrix::ToMat3(float out[9]) const
{
	if (IsIdentity())
	{
		const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
		for (int i = 0; i < 9; ++i)
		{
			out[i] = identity[i];
		}
		return;
	}
	const float values[9] = {a, c, 0, b, d, 0, tx, ty, 1};
	for (int i = 0; i < 9; ++i)
	{
		out[i] = values[i];
	}
}

} // namespace Vyr
