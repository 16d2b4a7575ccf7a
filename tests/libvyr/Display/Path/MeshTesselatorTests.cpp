// The mesh tesselator: default texture coordinates, outlines by mode, and indices that
// name no vertex.

#include "Display/Geometry/Vyr_TesselatorLine.h"
#include "Display/Geometry/Vyr_TesselatorMesh.h"
#include "Display/Geometry/Vyr_Transform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vyr;

namespace
{

void SetVertices(TesselatorMesh& mesh, std::vector<Vertex2> points)
{
	mesh.GetVertices().Clear();
	for (const Vertex2& p : points)
	{
		mesh.GetVertices().Append(p);
	}
	mesh.InvalidateBounds();
}

int Stroke(TesselatorMesh& mesh, float width)
{
	mesh.SetInnerWidth(width);
	mesh.SetOuterWidth(width);
	VertexArray out(nullptr);
	mesh.GenerateStroke(out);
	return out.Length();
}

int LoopCount(std::vector<Vertex2> points)
{
	VertexArray loop(nullptr);
	for (const Vertex2& p : points)
	{
		loop.Append(p);
	}
	TesselatorLine line(loop, TesselatorLine::kClosed);
	line.SetInnerWidth(1);
	line.SetOuterWidth(1);
	VertexArray out(nullptr);
	line.GenerateStroke(out);
	return out.Length();
}

TEST(MeshTesselator, DefaultTextureCoordinatesMapTheBoundsAndGivenOnesAreKept)
{
	TesselatorMesh mesh(nullptr, TesselatorMesh::kTriangles);
	SetVertices(mesh, {{-5, -5}, {5, -5}, {-5, 5}});
	VertexArray uvs(nullptr);
	mesh.GenerateFillTexture(uvs, Transform());
	ASSERT_EQ(3, uvs.Length());
	EXPECT_FLOAT_EQ(0, uvs[0].x);
	EXPECT_FLOAT_EQ(1, uvs[1].x);
	EXPECT_FLOAT_EQ(1, uvs[2].y);

	// Every vertex at one x: u is 0, not a division by zero.
	TesselatorMesh flat(nullptr, TesselatorMesh::kTriangles);
	SetVertices(flat, {{2, 0}, {2, 4}, {2, 8}});
	VertexArray flatUVs(nullptr);
	flat.GenerateFillTexture(flatUVs, Transform());
	for (const Vertex2& uv : flatUVs)
	{
		EXPECT_EQ(0.f, uv.x);
	}
	EXPECT_FLOAT_EQ(0.5f, flatUVs[1].y);

	TesselatorMesh given(nullptr, TesselatorMesh::kTriangles);
	SetVertices(given, {{0, 0}, {1, 0}, {0, 1}});
	for (int i = 0; i < 3; ++i)
	{
		given.GetTextureCoordinates().Append(Vertex2{0.25f, 0.75f});
	}
	VertexArray kept(nullptr);
	given.GenerateFillTexture(kept, Transform());
	EXPECT_FLOAT_EQ(0.25f, kept[2].x);
	EXPECT_FLOAT_EQ(0.75f, kept[2].y);
}

TEST(MeshTesselator, OutlinesFollowTheMode)
{
	// Two triangles sharing an edge: one closed loop around the square's four edges.
	TesselatorMesh square(nullptr, TesselatorMesh::kTriangles);
	SetVertices(square, {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 10}});
	EXPECT_EQ(LoopCount({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Stroke(square, 1));

	TesselatorMesh indexed(nullptr, TesselatorMesh::kIndexed);
	SetVertices(indexed, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
	for (uint16_t i : {0, 1, 2, 0, 2, 3})
	{
		indexed.GetIndices().Append(i);
	}
	EXPECT_EQ(Stroke(square, 1), Stroke(indexed, 1));

	// An index beyond the vertices stops the walk (and the fill) at that triangle.
	indexed.GetIndices()[4] = 40;
	EXPECT_EQ(LoopCount({{0, 0}, {10, 0}, {10, 10}}), Stroke(indexed, 1));
	IndexArray fill(nullptr);
	indexed.GenerateFillIndices(fill);
	EXPECT_EQ(3, fill.Length());
	EXPECT_EQ(3, indexed.CountValidIndices());

	// Strip: 0, the odd vertices up, the even ones down.
	TesselatorMesh strip(nullptr, TesselatorMesh::kStrip);
	SetVertices(strip, {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}});
	EXPECT_EQ(LoopCount({{0, 0}, {0, 10}, {10, 10}, {20, 0}, {10, 0}}), Stroke(strip, 1));

	// Two separate triangles: two loops bridged by two degenerate vertices.
	TesselatorMesh apart(nullptr, TesselatorMesh::kTriangles);
	SetVertices(apart, {{0, 0}, {5, 0}, {0, 5}, {20, 20}, {25, 20}, {20, 25}});
	EXPECT_EQ(2 * LoopCount({{0, 0}, {5, 0}, {0, 5}}) + 2, Stroke(apart, 1));

	TesselatorMesh lines(nullptr, TesselatorMesh::kLines);
	SetVertices(lines, {{0, 0}, {5, 0}, {0, 5}, {5, 5}});
	EXPECT_EQ(0, Stroke(lines, 1));
	EXPECT_EQ(0, Stroke(square, 0));
	// The cached count is that of a half-unit stroke, and follows vertex changes.
	EXPECT_EQ(LoopCount({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), square.GetStrokeVertexCount());
	SetVertices(square, {{0, 0}, {10, 0}});
	EXPECT_EQ(0, square.GetStrokeVertexCount());
}

} // namespace
