/*
 * Edits arrays of x, y float pairs in place and rounds integers up to powers of two. The three
 * point transforms reject a null array or a count below 1, then hand a small lambda to one shared
 * loop, which passes it each pair by reference. A combined transform with unit scale falls back to
 * plain translation.
 */
#include "Core/Vyr_PointMath.h"

namespace
{

// Eight points per step in a form the compiler vectorises, then the rest one by one.
template <typename Operation>
void ForEachPoint(float* points, int32_t count, Operation operation)
{
	int32_t i = 0;
	for (; i + 8 <= count; i += 8)
	{
		float* block = points + 2 * i;
		for (int32_t j = 0; j < 16; j += 2)
		{
			operation(block[j], block[j + 1]);
		}
	}
	for (; i < count; ++i)
	{
		operation(points[2 * i], points[2 * i + 1]);
	}
}

} // namespace

void Vyr_TranslatePoints(float* points, int32_t count, float dx, float dy)
{
	if (points == nullptr || count < 1)
	{
		return;
	}
	ForEachPoint(points, count, [dx, dy](float& x, float& y)
		{
		x += dx;
		y += dy; });
}

void Vyr_ScalePoints(float* points, int32_t count, float sx, float sy)
{
	if (points == nullptr || count < 1 || (sx == 1.0f && sy == 1.0f))
	{
		return;
	}
	ForEachPoint(points, count, [sx, sy](float& x, float& y)
		{
		x *= sx;
		y *= sy; });
}

void Vyr_ScaleAndTranslatePoints(float* points, int32_t count, float sx, float sy, float dx, float dy)
{
	if (points == nullptr || count < 1)
	{
		return;
	}
	if (sx == 1.0f && sy == 1.0f)
	{
		Vyr_TranslatePoints(points, count, dx, dy);
		return;
	}
	ForEachPoint(points, count, [sx, sy, dx, dy](float& x, float& y)
		{
		x = x * sx + dx;
		y = y * sy + dy; });
}

void Vyr_QuadOutset(float out[8], const float quad[8])
{
	// Points 0 and 2 are opposite corners, so their midpoint is the centre. A coordinate exactly
	// on the centre moves by -1.
	float centreX = (quad[0] + quad[4]) * 0.5f;
	float centreY = (quad[1] + quad[5]) * 0.5f;
	for (int i = 0; i < 8; i += 2)
	{
		out[i] = quad[i] + (quad[i] > centreX ? 1.0f : -1.0f);
		out[i + 1] = quad[i + 1] + (quad[i + 1] > centreY ? 1.0f : -1.0f);
	}
}

uint32_t Vyr_NextPowerOf2(uint32_t n)
{
	// Subtracting first keeps exact powers: 8 becomes 7 (111b) and returns 8, while 5 becomes 4
	// (100b), smears to 111b and also gives 8. Zero wraps to all ones and returns 0.
	n -= 1;
	n |= n >> 1;
	n |= n >> 2;
	n |= n >> 4;
	n |= n >> 8;
	n |= n >> 16;
	return n + 1;
}
