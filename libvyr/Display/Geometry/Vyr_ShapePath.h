// Vyr::ShapePath: the path of shapes, images, text, snapshots and sprites: a tesselator
// whose fill and stroke it regenerates stage by stage into two geometries. Most shapes
// are never stroked, so the stroke's geometry and arrays are made when first needed.
#pragma once

#include "Display/Geometry/Vyr_ClosedPath.h"
#include "Display/Geometry/Vyr_PathVertexArrays.h"
#include "Display/Geometry/Vyr_Tesselator.h"

struct Vyr_Allocator;
struct lua_State;

namespace Vyr
{

class PathGeometryWriter;
class Transform;

class ShapePath : public ClosedPath
{
public:
	static ShapePath* NewRoundedRect(Vyr_Allocator* allocator, float width, float height, float radius);
	static ShapePath* NewCircle(Vyr_Allocator* allocator, float radius);
	static ShapePath* NewPolygon(Vyr_Allocator* allocator);

	// Takes the tesselator.
	ShapePath(Vyr_Allocator* allocator, TesselatorShape* tesselator);
	~ShapePath() override;

	void Update(RenderData& fill, const Matrix& toContent) override;
	void UpdateResources(Renderer& renderer) const override;
	void Translate(float dx, float dy) override;
	void GetSelfBounds(Rect& out) const override;
	bool SetSelfBounds(float width, float height) override;

	// The geometry's allocated count, or the tesselator's estimate while it has none.
	unsigned GetFillVertexCount() const;
	unsigned GetStrokeVertexCount() const;
	// Answers whether the stored colour changed; false for an index out of range.
	bool SetFillVertexColor(unsigned index, uint32_t rgba);
	bool SetStrokeVertexColor(unsigned index, uint32_t rgba);
	// Writable per-vertex colours, one per vertex of the count above.
	uint32_t* GetFillVertexColors();
	uint32_t* GetStrokeVertexColors();

	TesselatorShape* GetTesselator() const { return fTesselator; }
	// The path's userdata for the "path" property, made on first push (Vyr_ShapeAdapter.cpp).
	void PushProxy(lua_State* L);
	Geometry* GetFillGeometry() const override { return fFillGeometry; }
	// Null until the shape is stroked or its stroke's vertices are asked for.
	Geometry* GetStrokeGeometry() const override { return fStrokeGeometry; }
	Geometry& EnsureStrokeGeometry();
	// Made when first asked for: a plain rectangle keeps none between its updates.
	PathVertexArrays& GetFillArrays();
	// The fill's texture coordinates as last generated, one per vertex.
	void CopyFillTextureCoordinates(VertexArray& out) const;
	PathVertexArrays& GetStrokeArrays();

protected:
	ShapePath(Vyr_Allocator* allocator, TesselatorShape* tesselator, unsigned fillCapacity);

	void UpdateFill(RenderData& fill, const Matrix& toContent);
	void UpdateStroke(const Matrix& toContent);
	// The copy of the fill's arrays into its geometry; a rectangle writes its own.
	virtual void WriteFill(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags, const IndexArray* indices);
	// A fill writer that makes its positions itself (a plain rectangle) keeps none.
	virtual bool KeepsFillPositions() const { return true; }
	// One that writes the texture coordinates unchanged into the vertices (a plain rectangle)
	// reads them back from there and keeps no list once they are written.
	virtual bool KeepsFillTextureCoordinates() const { return true; }

private:
	void GenerateFillTexture();
	static uint32_t* AttachColors(Geometry& geometry, PathVertexArrays& arrays, unsigned count);
	// Keeps an attached colour list at least as long as the vertices in use.
	static void FitColors(Geometry& geometry, PathVertexArrays& arrays);

	// Read by every frame's update; the fill's arrays beside the geometry, one line with it.
	Geometry* fFillGeometry;
	PathVertexArrays* fFillArrays;
	Geometry* fStrokeGeometry;
	TesselatorShape* fTesselator;
	// Only shapes drawn as indexed triangles (polygons, meshes) make these.
	IndexArray* fIndices;
	PathVertexArrays* fStrokeArrays;
};

} // namespace Vyr
