// Affine matrices with the identity marker, and the local transform built from them.

#include "Display/Geometry/Vyr_Matrix.h"
#include "Display/Geometry/Vyr_Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Vyr::Matrix;
using Vyr::Rect;
using Vyr::Transform;
using Vyr::Vertex2;

// Takes the values row by row, a, b, tx and then c, d, ty, the order the Matrix constructor uses.
void ExpectMatrix(const Matrix& m, float a, float b, float tx, float c, float d, float ty)
{
	EXPECT_FLOAT_EQ(a, m.a);
	EXPECT_FLOAT_EQ(b, m.b);
	EXPECT_FLOAT_EQ(tx, m.tx);
	EXPECT_FLOAT_EQ(c, m.c);
	EXPECT_FLOAT_EQ(d, m.d);
	EXPECT_FLOAT_EQ(ty, m.ty);
}

TEST(Matrix, TranslateKeepsTheIdentityMarkerUntilSomethingMoves)
{
	Matrix m;
	m.Translate(0, 0);
	EXPECT_TRUE(m.IsIdentity());
	m.Translate(5, 0);
	ASSERT_FALSE(m.IsIdentity());
	ExpectMatrix(m, 1, 0, 5, 0, 1, 0);
}

TEST(Matrix, RotationsByWholeTurnsAndQuarterTurnsAreExact)
{
	// Angles beyond one turn or below zero must reduce to the same exact values: 450 behaves as
	// 90, and -90 as 270.
	const struct
	{
		float degrees;
		float cosine, sine;
	} cases[] = {
		{360, 1, 0},
		{-360, 1, 0},
		{450, 0, 1},
		{90, 0, 1},
		{180, -1, 0},
		{270, 0, -1},
		{-90, 0, -1},
	};
	for (const auto& c : cases)
	{
		Matrix m;
		m.Rotate(c.degrees);
		// Exact, not merely close: pixel-aligned content must stay crisp.
		EXPECT_EQ(c.cosine, m.a) << c.degrees;
		// Where the sine is 0 this expects -0, which compares equal to 0.
		EXPECT_EQ(-c.sine, m.b) << c.degrees;
		EXPECT_EQ(c.sine, m.c) << c.degrees;
		EXPECT_EQ(c.cosine, m.d) << c.degrees;
	}
	Matrix untouched;
	untouched.Rotate(0);
	EXPECT_TRUE(untouched.IsIdentity());

	// The rotation acts after what the matrix already does, so the translation turns too: (3, 4)
	// becomes (-4, 3).
	Matrix moved(2, 0, 3, 0, 2, 4);
	moved.Rotate(90);
	ExpectMatrix(moved, 0, -2, -4, 2, 0, 3);
}

TEST(Matrix, ConcatAppliesTheOtherFirst)
{
	Matrix scale(2, 0, 0, 0, 2, 0);
	Matrix move(1, 0, 10, 0, 1, 0);
	Matrix m = move;
	// Scaling comes first, then the move: 1 * 2 + 10 = 12.
	m.Concat(scale);
	Vertex2 p = {1, 1};
	m.Apply(p);
	EXPECT_FLOAT_EQ(12, p.x);
	EXPECT_FLOAT_EQ(2, p.y);

	Matrix n = move;
	// Prepend is the opposite order, the move first and then the scale: (1 + 10) * 2 = 22.
	n.Prepend(scale);
	Vertex2 q = {1, 1};
	n.Apply(q);
	EXPECT_FLOAT_EQ(22, q.x);

	Matrix identity;
	identity.Concat(move);
	ExpectMatrix(identity, 1, 0, 10, 0, 1, 0);
}

TEST(Matrix, SingularMatricesInvertToAllZeros)
{
	// Both have determinant 0. In the second it comes from a * d - b * c = 1e-4 - 1e-4, with no
	// zero among the factors.
	const Matrix cases[] = {
		Matrix(2, 0, 0, 0, 0, 0),
		Matrix(1e-4f, 1, 0, 1e-4f, 1, 0),
	};
	for (const Matrix& m : cases)
	{
		Matrix out;
		m.Invert(out);
		// The all-zero result must not carry the identity marker, or it would be taken for a
		// matrix that changes nothing.
		EXPECT_FALSE(out.IsIdentity());
		ExpectMatrix(out, 0, 0, 0, 0, 0, 0);
	}
	Matrix rotated;
	rotated.Rotate(30);
	rotated.Translate(4, 5);
	Matrix inverse;
	rotated.Invert(inverse);
	Vertex2 p = {7, -3};
	rotated.Apply(p);
	inverse.Apply(p);
	EXPECT_NEAR(7, p.x, 1e-4);
	EXPECT_NEAR(-3, p.y, 1e-4);

	Matrix identity;
	// The target still holds the inverse of the rotation, so the call has to overwrite it and set
	// the marker again.
	identity.Invert(inverse);
	EXPECT_TRUE(inverse.IsIdentity());
}

TEST(Matrix, TransformBoundsOfEmptyRectanglesAndRotations)
{
	// An empty rectangle under a real transform becomes the single point that the origin maps to,
	// here (10, 20). The identity leaves it empty.
	Rect empty;
	Matrix move(1, 0, 10, 0, 1, 20);
	move.TransformBounds(empty);
	EXPECT_FLOAT_EQ(10, empty.xMin);
	EXPECT_FLOAT_EQ(20, empty.yMin);
	EXPECT_FLOAT_EQ(10, empty.xMax);
	EXPECT_FLOAT_EQ(20, empty.yMax);

	Rect stillEmpty;
	Matrix().TransformBounds(stillEmpty);
	EXPECT_TRUE(stillEmpty.IsEmpty());

	// A quarter turn sends (x, y) to (-y, x), so the 2 x 4 box becomes 4 x 2.
	Rect box(-1, -2, 1, 2);
	Matrix turn;
	turn.Rotate(90);
	turn.TransformBounds(box);
	EXPECT_FLOAT_EQ(-2, box.xMin);
	EXPECT_FLOAT_EQ(-1, box.yMin);
	EXPECT_FLOAT_EQ(2, box.xMax);
	EXPECT_FLOAT_EQ(1, box.yMax);

	// Mirroring swaps the left and right edges; the result must be sorted again so that xMin stays
	// below xMax.
	Rect flipped(0, 0, 1, 1);
	Matrix(-1, 0, 0, 0, 1, 0).TransformBounds(flipped);
	EXPECT_FLOAT_EQ(-1, flipped.xMin);
	EXPECT_FLOAT_EQ(0, flipped.xMax);
}

TEST(Matrix, ToMat3IsColumnMajor)
{
	float out[9];
	Matrix(1, 2, 3, 4, 5, 6).ToMat3(out);
	const float expected[9] = {1, 4, 0, 2, 5, 0, 3, 6, 1};
	for (int i = 0; i < 9; ++i)
	{
		EXPECT_EQ(expected[i], out[i]) << i;
	}
	// The array still holds the previous matrix, so the identity has to be written out in full.
	Matrix().ToMat3(out);
	EXPECT_EQ(1, out[0]);
	EXPECT_EQ(0, out[1]);
	EXPECT_EQ(1, out[8]);
}

TEST(Transform, SetPropertyRefusesZeroScalesAndIgnoresTinyChanges)
{
	Transform t;
	// A zero scale would make the matrix impossible to invert, so the write is refused and the
	// scale stays 1.
	t.SetProperty(Transform::kScaleX, 0);
	EXPECT_EQ(1, t.GetXScale());
	t.SetProperty(Transform::kOriginX, 1e-8f);
	EXPECT_TRUE(t.IsValid()) << "a change below the epsilon does not drop the matrix";
	t.SetProperty(Transform::kOriginX, 3);
	EXPECT_FALSE(t.IsValid());
	EXPECT_EQ(3, t.GetProperty(Transform::kOriginX));
	// An unknown property index reads as 0.
	EXPECT_EQ(0, t.GetProperty(99));
}

TEST(Transform, AnchorOffsetScaleAndPosition)
{
	Transform t;
	t.SetScale(true, 2, 2);
	Vertex2 anchor = {-5, -5};
	Vertex2 p = {5, 5};
	// The anchor offset is scaled together with the point: (5 - 5) * 2 = 0. An unscaled offset
	// would give 10 - 5 = 5.
	t.GetMatrix(&anchor, nullptr).Apply(p);
	EXPECT_FLOAT_EQ(0, p.x);
	EXPECT_FLOAT_EQ(0, p.y);

	// In reference-position mode the local origin, not the anchor point, sits at (x, y).
	Transform reference;
	// With the flag the anchor's -5 leaves the origin alone and it lands at 10; without it the
	// result would be 5.
	reference.SetReferencePosition(true);
	reference.Translate(10, 0);
	Vertex2 origin = {0, 0};
	reference.GetMatrix(&anchor, nullptr).Apply(origin);
	EXPECT_FLOAT_EQ(10, origin.x);

	reference.Reset();
	EXPECT_TRUE(reference.IsReferencePosition()) << "Reset keeps the reference-position flag";
	EXPECT_TRUE(reference.IsIdentity());
}

} // namespace
