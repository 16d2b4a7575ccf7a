// Vyr::TraceBitmapOutline: the outline of the first opaque region of an image, walked
// with marching squares and thinned with Ramer-Douglas-Peucker.
#pragma once

#include "Display/Geometry/Vyr_Matrix.h"

#include <vector>

namespace Vyr
{

// bits holds 4-byte pixels, rowLength pixels a row; the points are relative to (x, y).
std::vector<Vertex2> TraceBitmapOutline(const unsigned char* bits, int x, int y, int width, int height,
	int rowLength, int alphaIndex, float epsilon);

std::vector<Vertex2> SimplifyOutline(const std::vector<Vertex2>& points, float epsilon);

} // namespace Vyr
