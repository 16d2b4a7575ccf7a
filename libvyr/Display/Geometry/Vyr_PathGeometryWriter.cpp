/*
 * Moves a path's generated positions, texture coordinates and indices into the geometry that is
 * drawn. The flags choose which parts are rewritten, so an update of texture coordinates leaves
 * the positions in place. Capacity is ensured before any pointer into the geometry is taken,
 * because resizing may move its storage.
 */
#include "Display/Geometry/Vyr_PathGeometryWriter.h"

#include "Display/Geometry/Vyr_PathVertexArrays.h"
#include "Display/Geometry/Vyr_TesselatorMesh.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "Renderer/Vyr_Geometry.h"

#include <cstring>

namespace Vyr
{

void PathGeometryWriter::EnsureCapacity(Geometry& geometry, unsigned vertexCount, unsigned indexCount)
{
	if (geometry.GetVerticesAllocated() >= vertexCount && geometry.GetIndicesAllocated() >= indexCount)
	{
		return;
	}
	// Each count keeps the larger of old and new, so growing one never shrinks the other: 100
	// vertices and 30 indices asked for 40 and 60 become 100 and 60.
	const unsigned vertices = geometry.GetVerticesAllocated() > vertexCount ? geometry.GetVerticesAllocated() : vertexCount;
	const unsigned indices = geometry.GetIndicesAllocated() > indexCount ? geometry.GetIndicesAllocated() : indexCount;
	// New vertices come zeroed, so the components no pass writes are defined.
	geometry.Resize(vertices, indices, false);
}

void PathGeometryWriter::Write(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags, const IndexArray* indices)
{
	if (0 == flags)
	{
		return;
	}
	const unsigned count = (unsigned)arrays.fPositions.Length();
	const unsigned indexCount = indices ? (unsigned)indices->Length() : 0;
	EnsureCapacity(geometry, count, indexCount);

	const Array<float>* zValues = arrays.FindFloatArray(TesselatorMesh::GetCacheKey());
	const Array<uint32_t>* zIndices = zValues ? arrays.FindUInt32Array(TesselatorPolygon::GetCacheKey()) : nullptr;
	const unsigned zCount = zValues ? (unsigned)zValues->Length() : 0;
	const unsigned zIndexCount = zIndices ? (unsigned)zIndices->Length() : 0;
	const unsigned textureCount = (unsigned)arrays.fTextureCoordinates.Length();
	const Vertex2* positions = arrays.fPositions.ReadAccess();
	const Vertex2* coordinates = arrays.fTextureCoordinates.ReadAccess();
	Geometry::Vertex* vertices = geometry.GetVertexData();
	if (flags & kPositions)
	{
		// Lists shorter than the vertices (a stale z list) give 0 rather than a stray read.
		auto ZAt = [&](unsigned i)
		{
			if (zIndices)
			{
				// A position past the index list yields zCount, which the next test rejects: with
				// 4 z values and 6 indices, vertex 7 gets source 4 and so z = 0.
				const uint32_t source = i < zIndexCount ? (*zIndices)[(int32_t)i] : zCount;
				return source < zCount ? (*zValues)[(int32_t)source] : 0.f;
			}
			return i < zCount ? (*zValues)[(int32_t)i] : 0.f;
		};
		// A local copy of the matrix cannot alias the vertices, so it stays in registers.
		const Matrix matrix = toContent;
		for (unsigned i = 0; i < count; i++)
		{
			Geometry::Vertex& vertex = vertices[i];
			Vertex2 point = positions[i];
			matrix.Apply(point);
			vertex.x = point.x;
			vertex.y = point.y;
			vertex.z = zValues ? ZAt(i) : 0.f;
		}
	}
	if (flags & kTextureCoordinates)
	{
		for (unsigned i = 0; i < count; i++)
		{
			Geometry::Vertex& vertex = vertices[i];
			// Vertices beyond the coordinate list get (0, 0), so a short list is never read past
			// its end.
			const Vertex2 uv = i < textureCount ? coordinates[i] : Vertex2{0, 0};
			vertex.u = uv.x;
			vertex.v = uv.y;
			vertex.q = 1.f;
		}
	}
	// Set whichever flags were passed, so the used count follows the positions array even when
	// just the coordinates change.
	geometry.SetVerticesUsed(count);
	if ((flags & kIndices) && indices)
	{
		if (indexCount)
		{
			// A raw copy, which relies on IndexArray elements having the same layout as
			// Geometry::Index.
			memcpy(geometry.GetIndexData(), indices->ReadAccess(), indexCount * sizeof(Geometry::Index));
		}
		geometry.Invalidate();
		geometry.SetIndicesUsed(indexCount);
	}
}

} // namespace Vyr
