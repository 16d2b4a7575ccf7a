/*
 * Pins down the conventions of the rectangle type, which stores its edges as minimum and maximum.
 * An empty rectangle is marked by a special xMin and is not the same as one without area, and the
 * tests follow that marker through moving, uniting, intersecting and inflating.
 */
#include "Core/Vyr_Rect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

void ExpectRect(const Vyr::Rect& r, float xMin, float yMin, float xMax, float yMax)
{
	EXPECT_FLOAT_EQ(r.xMin, xMin);
	EXPECT_FLOAT_EQ(r.yMin, yMin);
	EXPECT_FLOAT_EQ(r.xMax, xMax);
	EXPECT_FLOAT_EQ(r.yMax, yMax);
}

TEST(RectTest, EmptinessIsXMinAtTwoToThe31)
{
	Vyr::Rect r;
	EXPECT_TRUE(r.IsEmpty());
	uint32_t bits;
	std::memcpy(&bits, &r.xMin, sizeof(bits));
	// Exponent bits 158 less the bias of 127 give 31, and the fraction is zero, so this is exactly
	// 2 to the 31.
	EXPECT_EQ(bits, 0x4f000000u);

	Vyr::Rect zero(0.0f, 0.0f, 0.0f, 0.0f);
	EXPECT_TRUE(zero.NotEmpty());
	EXPECT_TRUE(zero.IsZeroArea());

	r.Translate(5, 5);
	// Plain arithmetic would double the marker and make the rectangle look filled, so scaling has
	// to leave an empty one alone.
	r.Scale(2, 2);
	EXPECT_EQ(r.xMin, Vyr::Rect::kEmptyMarker);
}

TEST(RectTest, ConstructionAndCentre)
{
	// Two arguments are half sizes around the origin, whereas Initialize takes a centre and full
	// sizes.
	ExpectRect(Vyr::Rect(2, 3), -2, -3, 2, 3);
	Vyr::Rect r;
	r.Initialize(10, 20, 4, 6);
	ExpectRect(r, 8, 17, 12, 23);
	float x, y;
	r.GetCenter(x, y);
	EXPECT_FLOAT_EQ(x, 10);
	EXPECT_FLOAT_EQ(y, 20);
	r.MoveCenterToOrigin();
	ExpectRect(r, -2, -3, 2, 3);
	r.Translate(1, 1);
	// Scaling is about the origin, not the centre: x from -1 to 3 becomes -2 to 6.
	r.Scale(2, 3);
	ExpectRect(r, -2, -6, 6, 12);

	float corners[8];
	Vyr::Rect(0, 0, 1, 2).GetCorners(corners);
	const float expected[8] = {0, 0, 0, 2, 1, 0, 1, 2};
	for (int i = 0; i < 8; ++i)
	{
		EXPECT_FLOAT_EQ(corners[i], expected[i]);
	}
}

TEST(RectTest, Unions)
{
	Vyr::Rect r;
	r.Union(3, 4);
	ExpectRect(r, 3, 4, 3, 4);
	r.Union(-1, 10);
	ExpectRect(r, -1, 4, 3, 10);

	Vyr::Rect empty;
	// An empty rectangle adds nothing to a union, whichever side it is on.
	r.Union(empty);
	ExpectRect(r, -1, 4, 3, 10);
	empty.Union(r);
	ExpectRect(empty, -1, 4, 3, 10);
	r.Union(Vyr::Rect(0, 0, 5, 5));
	ExpectRect(r, -1, 0, 5, 10);
}

TEST(RectTest, TouchingEdgesDoNotIntersectButHitTest)
{
	Vyr::Rect left(0, 0, 1, 1);
	Vyr::Rect right(1, 0, 2, 1);
	EXPECT_FALSE(left.Intersects(right));
	EXPECT_TRUE(left.HitTest(1, 0.5f));
	EXPECT_TRUE(right.HitTest(1, 0.5f));
	EXPECT_FALSE(left.ContainsStrictly(1, 0.5f));
	Vyr::Rect cut = left;
	cut.Intersect(right);
	// A shared edge gives an empty result, not a rectangle of zero width.
	EXPECT_TRUE(cut.IsEmpty());

	Vyr::Rect overlap(0, 0, 2, 2);
	overlap.Intersect(Vyr::Rect(1, 1, 3, 3));
	ExpectRect(overlap, 1, 1, 2, 2);

	Vyr::Rect empty;
	EXPECT_FALSE(empty.Intersects(left));
	EXPECT_FALSE(left.Intersects(empty));
	EXPECT_FALSE(empty.HitTest(0, 0));
}

TEST(RectTest, ContainsAndInflate)
{
	Vyr::Rect outer(0, 0, 10, 10);
	EXPECT_TRUE(outer.Contains(Vyr::Rect(0, 0, 10, 10)));
	EXPECT_FALSE(outer.Contains(Vyr::Rect(-1, 0, 5, 5)));
	EXPECT_FALSE(outer.Contains(Vyr::Rect()));
	EXPECT_FALSE(Vyr::Rect().Contains(outer));

	ExpectRect(outer.Inflate(1), -1, -1, 11, 11);
	// An empty rectangle inflates as if it were a point at the origin.
	ExpectRect(Vyr::Rect().Inflate(2), -2, -2, 2, 2);
}

} // namespace
