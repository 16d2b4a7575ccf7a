// Vyr::RectPath: the shape path over a rectangle, used by images, text, snapshots and
// sprites; it writes its own fill so that a distorted quad maps its texture projectively.
#pragma once

#include "Display/Geometry/Vyr_PathGeometryWriter.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"

namespace Vyr
{

// The rectangle lives in the path's block: one allocation fewer for every image. A base
// before ShapePath, so that it is built before ShapePath reads it.
struct RectPathTesselator
{
	RectPathTesselator(float width, float height) :
		fRect(width, height)
	{
	}

	TesselatorRect fRect;
};

class RectPath : private RectPathTesselator, public ShapePath, public PathGeometryWriter
{
public:
	static RectPath* NewRectPath(Vyr_Allocator* allocator, float width, float height);

	void Update(RenderData& fill, const Matrix& toContent) override;
	void WriteGeometry(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags, const IndexArray* indices) override;

	TesselatorRect* GetRectTesselator() const;
	// Whether the next update only rewrites positions and texture coordinates into the fill
	// vertices it already has: no stroke, no corner offsets, no list or paint to make again.
	bool UpdatesInPlace() const;

protected:
	// Without corner offsets the four corners come from the rectangle at each write.
	bool KeepsFillPositions() const override;
	// Without them it writes the coordinates as they are, q 1, so its vertices hold them.
	bool KeepsFillTextureCoordinates() const override;
	void WriteFill(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags, const IndexArray* indices) override
	{
		WriteGeometry(geometry, arrays, toContent, flags, indices);
	}

private:
	RectPath(Vyr_Allocator* allocator, float width, float height);
	void WritePlain(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags);
};

} // namespace Vyr
