// Vyr::PathGeometryWriter: copies a path's generated arrays into its geometry through
// the object's stage matrix, so the geometry is in content space.
#pragma once

#include "Display/Geometry/Vyr_Tesselator.h"

#include <cstdint>

namespace Vyr
{

class Geometry;
class Matrix;
class PathVertexArrays;

class PathGeometryWriter
{
public:
	enum Flags : uint32_t
	{
		kPositions = 0x1,
		kTextureCoordinates = 0x2,
		kIndices = 0x4,
	};

	virtual ~PathGeometryWriter() = default;

	virtual void WriteGeometry(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags, const IndexArray* indices) = 0;

	// The default copy: z values from the arrays' z extra (through the polygon's index
	// list when it has one), q = 1, and the indices when asked.
	static void Write(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags, const IndexArray* indices);

protected:
	// Grows the geometry when it is too small; new vertices start zeroed.
	static void EnsureCapacity(Geometry& geometry, unsigned vertexCount, unsigned indexCount);
};

} // namespace Vyr
