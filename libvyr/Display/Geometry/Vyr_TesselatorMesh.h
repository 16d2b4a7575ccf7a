// Vyr::TesselatorMesh: the tesselator of meshes. The caller supplies vertices, optional
// texture coordinates and indices; the fill hands them on unchanged, default texture
// coordinates map the bounds to the unit square, and the stroke outlines the triangles.
#pragma once

#include "Display/Geometry/Vyr_Tesselator.h"

namespace Vyr
{

class TesselatorMesh : public TesselatorShape
{
public:
	enum Mode
	{
		kStrip = 0,
		kFan,
		kTriangles,
		kIndexed,
		kLineLoop,
		kLines,
	};

	TesselatorMesh(Vyr_Allocator* allocator, int mode);

	// Names the per-vertex z values in a path's vertex arrays.
	static const void* GetCacheKey();

	void GenerateStroke(VertexArray& out) override;
	void GenerateStrokeTexture(VertexArray& out, int vertexCount) override;
	void GetSelfBounds(Rect& out) override;
	int GetStrokeVertexCount() const override;
	int GetType() const override { return kMesh; }
	void GenerateFill(VertexArray& out) override;
	void GenerateFillTexture(VertexArray& out, const Transform& textureTransform) override;
	// Only whole triangles whose indices name existing vertices reach the geometry.
	void GenerateFillIndices(IndexArray& out) override;
	Geometry::_Mode GetFillPrimitive() const override { return Geometry::_Mode(fMode); }
	int GetFillVertexCount() const override { return fVertices.Length(); }
	bool SetSelfBounds(float, float) override { return false; }

	int GetMode() const { return fMode; }
	VertexArray& GetVertices() { return fVertices; }
	VertexArray& GetTextureCoordinates() { return fTextureCoordinates; }
	IndexArray& GetIndices() { return fIndices; }
	const VertexArray& GetVertices() const { return fVertices; }
	const VertexArray& GetTextureCoordinates() const { return fTextureCoordinates; }
	const IndexArray& GetIndices() const { return fIndices; }
	Vertex2 GetVertexOffset() const { return fVertexOffset; }
	void SetVertexOffset(Vertex2 offset) { fVertexOffset = offset; }
	uint16_t GetLowestIndex() const { return fLowestIndex; }
	void SetLowestIndex(uint16_t index) { fLowestIndex = index; }

	// After the vertices changed: bounds, default texture coordinates and the stroke count.
	void InvalidateBounds();
	// Bounds and, when their count differs from the vertices', texture coordinates.
	void UpdateBounds();
	// The number of leading indices that form whole triangles over existing vertices.
	int CountValidIndices() const;
	void Clear();

private:
	void Outline(VertexArray& out, float inner, float outer) const;

	int fMode;
	VertexArray fVertices;
	VertexArray fTextureCoordinates;
	IndexArray fIndices;
	Vertex2 fVertexOffset;
	Rect fBounds;
	uint16_t fLowestIndex;
	bool fBoundsValid;
	mutable int fStrokeVertexCount;
};

} // namespace Vyr
