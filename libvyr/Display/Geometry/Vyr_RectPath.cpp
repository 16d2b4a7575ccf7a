/*
 * Writes a rectangle's fill straight into its geometry, choosing between two routes by whether the
 * rectangle has corner offsets. Without offsets, the four corners are computed at each write and
 * no position list is kept. With offsets, positions come from the path's arrays, optional z values
 * come from a keyed array, and texture coordinates are weighted by a factor per corner. The Keeps
 * methods tell the base class's fill update which lists it must hold on to for the route in use.
 */
#include "Display/Geometry/Vyr_RectPath.h"

#include "Display/Lua/Vyr_ShapeAdapter.h"

#include "Display/Geometry/Vyr_PathVertexArrays.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Geometry/Vyr_TesselatorMesh.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RenderData.h"

namespace Vyr
{

RectPath* RectPath::NewRectPath(Vyr_Allocator* allocator, float width, float height)
{
	auto* path = new RectPath(allocator, width, height);
	path->SetAdapter(&ShapeAdapterRect::Constant());
	return path;
}

RectPath::RectPath(Vyr_Allocator* allocator, float width, float height) :
	RectPathTesselator(width, height),
	ShapePath(allocator, &fRect, 4)
{
	// The inline flag stops the base destructor from deleting fRect, which is a member of this
	// object and not a separate allocation.
	SetProperty(kIsRectPath | kHasInlineTesselator, true);
}

bool RectPath::KeepsFillPositions() const
{
	return fRect.HasCornerOffsets();
}

bool RectPath::KeepsFillTextureCoordinates() const
{
	// With offsets the vertices hold u and v multiplied by q, so the plain coordinates could not
	// be read back from them.
	return fRect.HasCornerOffsets();
}

void RectPath::WritePlain(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags)
{
	// Index requests are dropped, since neither route here writes indices.
	flags &= kPositions | kTextureCoordinates;
	if (0 == flags)
	{
		return;
	}
	constexpr unsigned kCount = 4;
	EnsureCapacity(geometry, kCount, 0);
	Geometry::Vertex* vertices = geometry.GetVertexData();
	if (flags & kPositions)
	{
		Vertex2 corners[kCount];
		fRect.GetStripCorners(corners);
		const Matrix matrix = toContent;
		for (unsigned i = 0; i < kCount; i++)
		{
			matrix.Apply(corners[i]);
			vertices[i].x = corners[i].x;
			vertices[i].y = corners[i].y;
			vertices[i].z = 0.f;
		}
	}
	if (flags & kTextureCoordinates)
	{
		const unsigned textureCount = (unsigned)arrays.fTextureCoordinates.Length();
		for (unsigned i = 0; i < kCount; i++)
		{
			// The list can be empty or short, as when the path has no arrays; missing coordinates
			// become (0, 0).
			const Vertex2 uv = i < textureCount ? arrays.fTextureCoordinates[(int32_t)i] : Vertex2{0, 0};
			vertices[i].u = uv.x;
			vertices[i].v = uv.y;
			vertices[i].q = 1.f;
		}
	}
	geometry.SetVerticesUsed(kCount);
}

bool RectPath::UpdatesInPlace() const
{
	// Any dirty bit outside these four means a list must be generated first, so the update is more
	// than a rewrite. The vertices must also be allocated already, with no colours attached that
	// would need fitting.
	constexpr uint16_t kRewrites = kFillSource | kFillSourceTexture | kStrokeSource | kStrokeSourceTexture;
	const Geometry* geometry = GetFillGeometry();
	const Paint* fill = GetFill();
	return !GetStroke() && !fRect.HasCornerOffsets() && 0 == (GetDirtyFlags() & ~kRewrites) &&
		!(fill && fill->IsDirty(Paint::kTextureTransformFlag)) && geometry && geometry->GetVerticesAllocated() >= 4 &&
		!geometry->GetPerVertexColorData();
}

TesselatorRect* RectPath::GetRectTesselator() const
{
	return const_cast<TesselatorRect*>(&fRect);
}

void RectPath::Update(RenderData& fill, const Matrix& toContent)
{
	if (!GetRectTesselator()->HasCornerOffsets())
	{
		ShapePath::Update(fill, toContent);
		return;
	}
	if (fFill)
	{
		UpdateFill(fill, toContent);
	}
	if (fStroke)
	{
		UpdateStroke(toContent);
	}
	fill.fGeometry = GetFillGeometry();
	if (fStrokeData && GetStrokeGeometry())
	{
		fStrokeData->fGeometry = GetStrokeGeometry();
	}
}

void RectPath::WriteGeometry(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags, const IndexArray*)
{
	const TesselatorRect* rect = GetRectTesselator();
	if (!rect->HasCornerOffsets())
	{
		WritePlain(geometry, arrays, toContent, flags);
		return;
	}
	flags &= kPositions | kTextureCoordinates;
	if (0 == flags)
	{
		return;
	}
	// The position list sets the vertex count on this route, which is why KeepsFillPositions
	// answers true when there are offsets.
	const unsigned count = (unsigned)arrays.fPositions.Length();
	EnsureCapacity(geometry, count, 0);
	const Array<float>* zValues = arrays.FindFloatArray(TesselatorMesh::GetCacheKey());
	const unsigned zCount = zValues ? (unsigned)zValues->Length() : 0;
	const unsigned textureCount = (unsigned)arrays.fTextureCoordinates.Length();
	Geometry::Vertex* vertices = geometry.GetVertexData();
	for (unsigned i = 0; i < count; i++)
	{
		Geometry::Vertex& vertex = vertices[i];
		if (flags & kPositions)
		{
			Vertex2 point = arrays.fPositions[(int32_t)i];
			toContent.Apply(point);
			vertex.x = point.x;
			vertex.y = point.y;
			vertex.z = i < zCount ? (*zValues)[(int32_t)i] : 0.f;
		}
		if (flags & kTextureCoordinates)
		{
			const Vertex2 uv = i < textureCount ? arrays.fTextureCoordinates[(int32_t)i] : Vertex2{0, 0};
			// Only the first four vertices have a factor. Coordinates are stored multiplied by it:
			// (1, 0.5) with q 2 becomes (2, 1, 2), and dividing by q restores the original.
			const float q = i < 4 ? rect->GetProjectiveFactor((int)i) : 1.f;
			vertex.u = uv.x * q;
			vertex.v = uv.y * q;
			vertex.q = q;
		}
	}
	geometry.SetVerticesUsed(count);
}

} // namespace Vyr
