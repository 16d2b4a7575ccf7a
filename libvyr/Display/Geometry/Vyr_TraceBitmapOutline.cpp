/*
 * Turns the alpha of an image rectangle into a polygon around its first opaque region. A padded
 * copy of the alpha is searched row by row for a non-zero pixel, then the walk follows pixel
 * corners around that region until it is back at its start. The walk is simplified and returned in
 * reverse order. Unusable arguments and a fully transparent rectangle give an empty result; holes
 * inside the region are not traced.
 */
#include "Display/Geometry/Vyr_TraceBitmapOutline.h"

#include <cmath>
#include <cstdint>

namespace Vyr
{

namespace
{

enum Direction
{
	kNone,
	kUp,
	kLeft,
	kDown,
	kRight,
};

// The rectangle with one transparent column and row after it, so edges close.
class WorkingCopy
{
public:
	WorkingCopy(const unsigned char* bits, int x, int y, int width, int height, int rowLength, int alphaIndex) :
		fWidth(width),
		fHeight(height),
		fAlpha(size_t(width + 1) * size_t(height + 1), 0)
	{
		for (int row = 0; row < height; ++row)
		{
			// The casts come before the products, so that the offset into a large image is not
			// computed in int.
			const unsigned char* source = bits + (size_t(y + row) * size_t(rowLength) + size_t(x)) * 4;
			for (int column = 0; column < width; ++column)
			{
				fAlpha[size_t(row) * size_t(width + 1) + size_t(column)] = source[column * 4 + alphaIndex];
			}
		}
	}

	int IsOpaque(int column, int row) const
	{
		// The walk looks one pixel up and left of its corner, so -1 is a normal argument here.
		// fWidth and fHeight themselves are valid: they are the padding.
		if (column < 0 || row < 0 || column > fWidth || row > fHeight)
		{
			return 0;
		}
		return fAlpha[size_t(row) * size_t(fWidth + 1) + size_t(column)] != 0 ? 1 : 0;
	}

private:
	int fWidth;
	int fHeight;
	std::vector<uint8_t> fAlpha;
};

// Distance from the point to the endless line through first and last. For the line from (0, 0) to
// (4, 4), the point (0, 2) gives 2 / sqrt(2), about 1.41. A vertical line has no slope and takes
// the difference in x.
double Distance(const Vertex2& point, const Vertex2& first, const Vertex2& last)
{
	if (first.x != last.x)
	{
		double slope = (double(last.y) - first.y) / (double(last.x) - first.x);
		double intercept = first.y - slope * first.x;
		return std::fabs(intercept + slope * point.x - point.y) / std::sqrt(slope * slope + 1);
	}
	return std::fabs(double(point.x) - first.x);
}

void Simplify(const std::vector<Vertex2>& points, size_t begin, size_t end, float epsilon, std::vector<Vertex2>& out)
{
	// Appends the simplified points [begin, end] except the last one.
	if (end - begin + 1 < 3)
	{
		for (size_t i = begin; i < end; ++i)
		{
			out.push_back(points[i]);
		}
		return;
	}
	// Below every distance, so that even a point on the line sets index; the split then lies
	// strictly between begin and end and the recursion ends.
	double farthest = -1;
	size_t index = begin;
	for (size_t i = begin + 1; i < end; ++i)
	{
		double distance = Distance(points[i], points[begin], points[end]);
		if (distance > farthest)
		{
			farthest = distance;
			index = i;
		}
	}
	if (farthest > epsilon)
	{
		// The first half leaves out points[index] and the second starts with it, so the split
		// point appears once.
		Simplify(points, begin, index, epsilon, out);
		Simplify(points, index, end, epsilon, out);
	}
	else
	{
		out.push_back(points[begin]);
	}
}

} // namespace

std::vector<Vertex2> SimplifyOutline(const std::vector<Vertex2>& points, float epsilon)
{
	if (points.size() < 3)
	{
		return points;
	}
	std::vector<Vertex2> out;
	Simplify(points, 0, points.size() - 1, epsilon, out);
	// Simplify leaves out the end of its range, so the last point is added here.
	out.push_back(points.back());
	return out;
}

std::vector<Vertex2> TraceBitmapOutline(const unsigned char* bits, int x, int y, int width, int height,
	int rowLength, int alphaIndex, float epsilon)
{
	std::vector<Vertex2> walk;
	// The height of the image is not passed in: bits must hold at least y + height rows.
	if (!bits || width <= 0 || height <= 0 || alphaIndex < 0 || alphaIndex > 3 || x < 0 || y < 0 ||
		rowLength < x + width)
	{
		return walk;
	}
	WorkingCopy copy(bits, x, y, width, height, rowLength, alphaIndex);
	int startColumn = -1;
	int startRow = -1;
	for (int row = 0; row <= height && startColumn < 0; ++row)
	{
		for (int column = 0; column <= width; ++column)
		{
			if (copy.IsOpaque(column, row))
			{
				startColumn = column;
				startRow = row;
				break;
			}
		}
	}
	if (startColumn < 0)
	{
		return walk;
	}
	// Nothing above or to the left of the first opaque pixel is opaque, so the first code is 8 and
	// the walk sets off downwards.
	int j = startColumn;
	int l = startRow;
	Direction previous = kNone;
	do
	{
		// (j, l) is a corner between four pixels: upper left counts 1, upper right 2, lower left
		// 4, lower right 8. A single pixel at (0, 0) gives the codes 8, 2, 1, 4 and the walk (0,
		// 0), (0, 1), (1, 1), (1, 0).
		int code = copy.IsOpaque(j - 1, l - 1) + 2 * copy.IsOpaque(j, l - 1) + 4 * copy.IsOpaque(j - 1, l) +
			8 * copy.IsOpaque(j, l);
		Direction direction = kNone;
		switch (code)
		{
		case 1:
		case 5:
		case 13:
			direction = kUp;
			break;
		case 4:
		case 12:
		case 14:
			direction = kLeft;
			break;
		case 8:
		case 10:
		case 11:
			direction = kDown;
			break;
		case 2:
		case 3:
		case 7:
			direction = kRight;
			break;
		// In codes 6 and 9 two opaque pixels touch only diagonally. The previous step tells which
		// of them the walk is following, and the turn stays on that one, so such pixels are not
		// joined.
		case 6:
			direction = previous == kUp ? kLeft : kRight;
			break;
		case 9:
			direction = previous == kRight ? kUp : kDown;
			break;
		default:
			break;
		}
		if (l >= 0 && l <= height && j <= width)
		{
			walk.push_back({float(j), float(l)});
		}
		// A lone point with no edge around it cannot move.
		if (direction == kNone)
		{
			break;
		}
		switch (direction)
		{
		case kUp:
			--l;
			break;
		case kLeft:
			--j;
			break;
		case kDown:
			++l;
			break;
		default:
			++j;
			break;
		}
		previous = direction;
	} while (j != startColumn || l != startRow);

	std::vector<Vertex2> simplified = SimplifyOutline(walk, epsilon);
	return std::vector<Vertex2>(simplified.rbegin(), simplified.rend());
}

} // namespace Vyr
