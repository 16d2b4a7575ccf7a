// Vyr::TesselatorPolygon: a simple polygon's fill by ear clipping, run once and kept
// until the points change, and its stroke as a closed line.
#pragma once

#include "Display/Geometry/Vyr_Tesselator.h"

namespace Vyr
{

class TesselatorPolygon : public TesselatorShape
{
public:
	explicit TesselatorPolygon(Vyr_Allocator* allocator);

	// Keys the per-vertex list of source-point indices in a path's vertex arrays.
	static const void* GetCacheKey();

	void GenerateFill(VertexArray& out) override;
	void GenerateFillTexture(VertexArray& out, const Transform& textureTransform) override;
	Geometry::_Mode GetFillPrimitive() const override { return Geometry::kTriangles; }
	int GetFillVertexCount() const override;
	void GenerateStroke(VertexArray& out) override;
	void GetSelfBounds(Rect& out) override;
	int GetStrokeVertexCount() const override { return fPoints.Length() * 2 + 2; }
	int GetType() const override { return kPolygon; }

	// The points may be changed through this; Invalidate afterwards.
	VertexArray& GetPoints() { return fPoints; }
	const VertexArray& GetPoints() const { return fPoints; }
	void Invalidate();
	// Receives, for each triangle vertex, the index of its source point; not owned.
	void SetIndexList(Array<uint32_t>* indices);

	bool IsTriangulated() const { return fIsTriangulated; }
	bool HasFailed() const { return fHasFailed; }
	// How many times the ear clipping ran; an unchanged polygon runs it once.
	unsigned GetTriangulationCount() const { return fTriangulationCount; }

private:
	void Update() const;
	void Triangulate() const;

	VertexArray fPoints;
	mutable VertexArray fTriangles;
	mutable Rect fBounds;
	mutable Vertex2 fCentre;
	mutable Array<int32_t> fWorking;
	Array<uint32_t>* fIndexList;
	mutable unsigned fTriangulationCount;
	mutable bool fIsTriangulated;
	mutable bool fHasFailed;
};

} // namespace Vyr
