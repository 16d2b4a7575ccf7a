// Shape, rect and open paths: which stages regenerate for which bits, paint ownership,
// the writers' copy into content space, stroke widths and per-vertex colours.

#include "Display/Geometry/Vyr_OpenPath.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Geometry/Vyr_PathGeometryWriter.h"
#include "Display/Geometry/Vyr_RectPath.h"
#include "../ShapeFixture.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorCircle.h"
#include "Display/Geometry/Vyr_TesselatorMesh.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"
#include "Display/Geometry/Vyr_Transform.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RenderData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Vyr;

namespace
{

// A square that counts what it is asked to generate.
class CountingTesselator : public TesselatorShape
{
public:
	// The mode is handed back by GetFillPrimitive; passing kIndexedTriangles makes the path use
	// the index stage as well.
	explicit CountingTesselator(Geometry::_Mode mode = Geometry::kTriangleStrip) :
		fMode(mode)
	{
	}

	// Corners come in strip order, left pair then right pair, at plus and minus fSize. The texture
	// coordinates and indices below rely on this order.
	void GenerateFill(VertexArray& out) override
	{
		++fFills;
		for (const Vertex2 point : {Vertex2{-1, -1}, Vertex2{-1, 1}, Vertex2{1, -1}, Vertex2{1, 1}})
		{
			out.Append({point.x * fSize, point.y * fSize});
		}
	}
	// Ignores the transform; the tests need just the call count and the corner order, which gives
	// vertex 3 the coordinates (1, 1).
	void GenerateFillTexture(VertexArray& out, const Transform&) override
	{
		++fTextures;
		for (const Vertex2 point : {Vertex2{0, 0}, Vertex2{0, 1}, Vertex2{1, 0}, Vertex2{1, 1}})
		{
			out.Append(point);
		}
	}
	void GenerateFillIndices(IndexArray& out) override
	{
		++fIndices;
		// Two triangles sharing the edge between vertices 1 and 2.
		for (const uint16_t index : {0, 1, 2, 2, 1, 3})
		{
			out.Append(index);
		}
	}
	Geometry::_Mode GetFillPrimitive() const override { return fMode; }
	int GetFillVertexCount() const override { return 4; }
	// Stores half the width and ignores the height, so SetSelfBounds(8, 8) puts the left edge at
	// -4. Returning true says that the shape took the size itself.
	bool SetSelfBounds(float width, float) override
	{
		fSize = width * 0.5f;
		return true;
	}
	void GenerateStroke(VertexArray& out) override
	{
		++fStrokes;
		for (int i = 0; i < 6; i++)
		{
			// The y value carries the sum of both widths, so a test can read back what the path
			// had passed on when the stroke was generated.
			out.Append({(float)i, fInnerWidth + fOuterWidth});
		}
	}
	void GetSelfBounds(Rect& out) override { out = Rect(fSize, fSize); }
	int GetStrokeVertexCount() const override { return 6; }

	Geometry::_Mode fMode;
	float fSize = 1;
	// These four count calls since construction; a stage that ran needlessly shows up as a count
	// that is too high.
	int fFills = 0;
	int fTextures = 0;
	int fIndices = 0;
	int fStrokes = 0;
};

// A paint that says when it dies, and can pose as a textured kind.
class TrackedPaint : public Paint
{
public:
	// Pass null for deleted when a test does not care about the paint's lifetime. The kind sets
	// what AsPaint answers to, so kBitmap makes a path treat the paint as textured although it has
	// no texture.
	TrackedPaint(bool* deleted, int kind = kColor, uint32_t color = 0xFFFFFFFF) :
		Paint(SharedPtr<TextureResource>()),
		fDeleted(deleted)
	{
		SetType(kind);
		SetColor(color);
	}
	Paint* AsPaint(int kind) override { return kind == GetType() ? this : nullptr; }
	~TrackedPaint() override
	{
		if (fDeleted)
		{
			*fDeleted = true;
		}
	}

	bool* fDeleted;
};

struct PathFixture : ::testing::Test
{
	PathFixture() :
		object(nullptr, 10, 10)
	{
	}

	// The path takes ownership of the tesselator; counting is a borrowed pointer that is good for
	// as long as this path lives.
	ShapePath* MakePath(CountingTesselator* tesselator)
	{
		counting = tesselator;
		path.reset(new ShapePath(nullptr, tesselator));
		path->SetObserver(&object);
		path->SetStrokeData(&strokeData);
		return path.get();
	}

	// With the default identity matrix, the vertices written are the tesselator's own coordinates.
	void Update(const Matrix& matrix = Matrix()) { path->Update(fillData, matrix); }

	VyrTest::FilledRect object;
	RenderData fillData;
	RenderData strokeData;
	CountingTesselator* counting = nullptr;
	// Declared last so that it is destroyed first, while the observer and the render data it
	// points to still exist.
	std::unique_ptr<ShapePath> path;
};

} // namespace

TEST_F(PathFixture, OnlyDirtyStagesRegenerate)
{
	MakePath(new CountingTesselator);
	path->SetFill(new TrackedPaint(nullptr));
	// The first update generates fill and texture coordinates once, even for a plain colour, and
	// leaves no dirty bits. The stroke stage is skipped because no stroke has been set.
	Update();
	EXPECT_EQ(1, counting->fFills);
	EXPECT_EQ(1, counting->fTextures);
	EXPECT_EQ(0, counting->fStrokes);
	EXPECT_EQ(path->GetFillGeometry(), fillData.fGeometry);
	EXPECT_EQ(4u, path->GetFillGeometry()->GetVerticesUsed());
	EXPECT_EQ(0, path->GetDirtyFlags());

	Update();
	Update();
	EXPECT_EQ(1, counting->fFills);
	EXPECT_EQ(1, counting->fTextures);

	path->SetStroke(new TrackedPaint(nullptr));
	path->SetInnerStrokeWidth(2);
	Update();
	EXPECT_EQ(1, counting->fFills);
	EXPECT_EQ(1, counting->fStrokes);
	EXPECT_EQ(path->GetStrokeGeometry(), strokeData.fGeometry);
	EXPECT_EQ(6u, path->GetStrokeGeometry()->GetVerticesUsed());

	// Changing a stroke width reruns the stroke alone. The y read back is 2 + 3 = 5, so both
	// widths had reached the tesselator by then.
	path->SetOuterStrokeWidth(3);
	Update();
	EXPECT_EQ(2, counting->fStrokes);
	EXPECT_EQ(5.f, path->GetStrokeGeometry()->GetVertexData()[0].y);
	EXPECT_EQ(1, counting->fFills);

	// A new size reruns fill and stroke, since both depend on the outline.
	EXPECT_TRUE(path->SetSelfBounds(8, 8));
	Update();
	EXPECT_EQ(2, counting->fFills);
	EXPECT_EQ(3, counting->fStrokes);
	EXPECT_EQ(1, counting->fTextures); // an untextured fill keeps its coordinates
	EXPECT_FLOAT_EQ(-4.f, path->GetFillGeometry()->GetVertexData()[0].x);
}

TEST_F(PathFixture, TexturedFillsFollowTheirPaint)
{
	MakePath(new CountingTesselator);
	auto* paint = new TrackedPaint(nullptr, Paint::kBitmap);
	path->SetFill(paint);
	Update();
	EXPECT_EQ(1, counting->fTextures);
	path->SetSelfBounds(4, 4);
	Update();
	EXPECT_EQ(2, counting->fTextures); // new vertices of a textured fill need new coordinates

	// Invalidating the paint's transform reaches the path at its next update: the coordinates are
	// generated again, the vertices are not, and the update clears the paint's flag.
	paint->Invalidate(Paint::kTextureTransformFlag);
	Update();
	EXPECT_EQ(2, counting->fFills);
	EXPECT_EQ(3, counting->fTextures);
	EXPECT_FALSE(paint->IsDirty(Paint::kTextureTransformFlag));
	const Geometry::Vertex& last = path->GetFillGeometry()->GetVertexData()[3];
	EXPECT_EQ(1.f, last.u);
	EXPECT_EQ(1.f, last.v);
	EXPECT_EQ(1.f, last.q);
}

TEST_F(PathFixture, SameFillChangesNothingAndLockedFillsRefuse)
{
	MakePath(new CountingTesselator);
	bool firstDeleted = false, secondDeleted = false, thirdDeleted = false;
	auto* first = new TrackedPaint(&firstDeleted);
	path->SetFill(first);
	Update();
	// Setting the paint that is already held must do nothing; treating it as a replacement would
	// delete the paint and then keep a dangling pointer.
	path->SetFill(first);
	EXPECT_EQ(0, path->GetDirtyFlags());
	EXPECT_FALSE(firstDeleted);
	EXPECT_EQ(&object, first->GetObserver());

	path->SetFill(new TrackedPaint(&secondDeleted));
	EXPECT_TRUE(firstDeleted);
	EXPECT_FALSE(secondDeleted);

	path->SetProperty(ClosedPath::kIsFillLocked, true);
	// SetFill takes ownership even when it refuses, so a locked path deletes the paint it was
	// handed and keeps the one it had.
	auto* refused = new TrackedPaint(&thirdDeleted);
	path->SetFill(refused);
	EXPECT_TRUE(thirdDeleted);
	EXPECT_FALSE(secondDeleted);
	EXPECT_NE(nullptr, path->GetFill());
}

TEST_F(PathFixture, WeakFillsAreNotDeleted)
{
	MakePath(new CountingTesselator);
	bool deleted = false;
	TrackedPaint shared(&deleted);
	shared.fDeleted = nullptr;
	path->SetFill(&shared);
	// Must be set before the fill is replaced, because the path decides at that moment whether to
	// delete the old paint. The shared paint is on the stack and must not be deleted.
	path->SetProperty(ClosedPath::kIsFillWeakReference, true);
	path->SetFill(new TrackedPaint(nullptr));
	// Cleared again, since the fill now held was allocated for the path and is the path's to
	// delete.
	path->SetProperty(ClosedPath::kIsFillWeakReference, false);
	EXPECT_FALSE(deleted);
}

TEST_F(PathFixture, WriterAppliesTheStageMatrixAndZ)
{
	MakePath(new CountingTesselator);
	path->SetFill(new TrackedPaint(nullptr));
	// Z values travel in an array looked up by the mesh tesselator's key, and the writer reads it
	// for other tesselators too.
	Array<float>* z = path->GetFillArrays().GetFloatArray(TesselatorMesh::GetCacheKey(), true);
	for (const float value : {1.f, 2.f, 3.f})
	{
		z->Append(value); // one short: the last vertex gets 0
	}
	// Scaling comes before translation: corner (-1, -1) becomes (-2, -2) and then (8, 18), and
	// corner (1, 1) gets x = 2 + 10 = 12.
	Matrix matrix;
	matrix.Scale(2, 2);
	matrix.Translate(10, 20);
	Update(matrix);
	const Geometry::Vertex* vertices = path->GetFillGeometry()->GetVertexData();
	EXPECT_FLOAT_EQ(8.f, vertices[0].x);
	EXPECT_FLOAT_EQ(18.f, vertices[0].y);
	EXPECT_FLOAT_EQ(12.f, vertices[3].x);
	EXPECT_FLOAT_EQ(2.f, vertices[1].z);
	EXPECT_FLOAT_EQ(0.f, vertices[3].z);
	EXPECT_FLOAT_EQ(1.f, vertices[2].q);

	// Moves the vertices already written, without an update, so the pointer taken above sees the
	// change: 8 + 5 = 13 and 18 - 5 = 13.
	path->Translate(5, -5);
	EXPECT_FLOAT_EQ(13.f, vertices[0].x);
	EXPECT_FLOAT_EQ(13.f, vertices[0].y);
}

TEST_F(PathFixture, PolygonIndexListCarriesZThroughTriangulation)
{
	auto* polygon = new TesselatorPolygon(nullptr);
	std::unique_ptr<ShapePath> shape(new ShapePath(nullptr, polygon));
	shape->SetObserver(&object);
	const float z[] = {5, 6, 7, 8};
	const Vertex2 points[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
	Array<float>* zValues = shape->GetFillArrays().GetFloatArray(TesselatorMesh::GetCacheKey(), true);
	for (int i = 0; i < 4; i++)
	{
		polygon->GetPoints().Append(points[i]);
		zValues->Append(z[i]);
	}
	// Triangulation turns four points into six vertices, so z can no longer be matched by
	// position. The index list, shared through the path's arrays, ties each vertex to its source
	// point.
	polygon->SetIndexList(shape->GetFillArrays().GetUInt32Array(TesselatorPolygon::GetCacheKey(), true));
	shape->SetFill(new TrackedPaint(nullptr));
	shape->Update(fillData, Matrix());
	const Geometry* geometry = shape->GetFillGeometry();
	ASSERT_EQ(6u, geometry->GetVerticesUsed());
	EXPECT_EQ(Geometry::kTriangles, geometry->GetPrimitiveType());
	for (unsigned i = 0; i < 6; i++)
	{
		const Geometry::Vertex& vertex = geometry->GetVertexData()[i];
		int source = 0;
		// Finds the source point by exact comparison, which works because the identity matrix
		// leaves the coordinates unchanged. Reaching 4 means no point matched.
		while (source < 4 && (points[source].x != vertex.x || points[source].y != vertex.y))
		{
			++source;
		}
		ASSERT_LT(source, 4);
		EXPECT_FLOAT_EQ(z[source], vertex.z) << i;
	}
}

TEST_F(PathFixture, IndexedFillsCopyIndicesAndStayOnTheGPU)
{
	MakePath(new CountingTesselator(Geometry::kIndexedTriangles));
	path->SetFill(new TrackedPaint(nullptr));
	// Asks for the index stage by name; the second update must then not run it again.
	path->Invalidate(ClosedPath::kFillIndices);
	Update();
	const Geometry* geometry = path->GetFillGeometry();
	EXPECT_TRUE(geometry->GetStoredOnGPU());
	ASSERT_EQ(6u, geometry->GetIndicesUsed());
	EXPECT_EQ(3, geometry->GetIndexData()[5]);
	Update();
	EXPECT_EQ(1, counting->fIndices);
}

TEST_F(PathFixture, StrokeWidthsClampInsteadOfWrapping)
{
	MakePath(new CountingTesselator);
	path->SetStroke(new TrackedPaint(nullptr));
	// A paint alone is not a stroke: both widths are still 0.
	EXPECT_FALSE(path->HasStroke());
	// The sum is 256, which would be 0 in a byte and make the stroke vanish.
	path->SetInnerStrokeWidth(128);
	path->SetOuterStrokeWidth(128);
	EXPECT_TRUE(path->HasStroke());
	// Too large a width stops at 255, while NaN and negative widths become 0.
	path->SetOuterStrokeWidth(1000);
	EXPECT_EQ(255u, path->GetOuterStrokeWidth());
	path->SetInnerStrokeWidth(std::numeric_limits<float>::quiet_NaN());
	path->SetOuterStrokeWidth(-4);
	EXPECT_EQ(0u, path->GetInnerStrokeWidth());
	EXPECT_FALSE(path->HasStroke());

	path->SetOuterStrokeWidth(2);
	// Alpha is the top byte. At 0 the stroke counts as absent whatever its width, and at 1 it is
	// back.
	path->GetStroke()->SetColor(0x00FFFFFF);
	EXPECT_FALSE(path->HasStroke());
	path->GetStroke()->SetColor(0x01FFFFFF);
	EXPECT_TRUE(path->HasStroke());
	Rect bounds;
	path->GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(-3.f, bounds.xMin);
}

TEST_F(PathFixture, VertexColoursCoverEveryVertexInUse)
{
	// The estimate says 34 stroke vertices; a wide outer stroke makes 66.
	std::unique_ptr<ShapePath> circle(ShapePath::NewCircle(nullptr, 5));
	circle->SetObserver(&object);
	circle->SetStrokeData(&strokeData);
	circle->SetStroke(new TrackedPaint(nullptr, Paint::kColor, 0xFF808080));
	circle->SetOuterStrokeWidth(20);
	EXPECT_EQ(34u, circle->GetStrokeVertexCount());
	// Before the first update the estimate sets the limit: 33 is the last index accepted and 34 is
	// refused.
	EXPECT_TRUE(circle->SetStrokeVertexColor(33, 0xFF0000FF));
	EXPECT_FALSE(circle->SetStrokeVertexColor(34, 0xFF0000FF));
	circle->Update(fillData, Matrix());
	Geometry* stroke = circle->GetStrokeGeometry();
	ASSERT_EQ(66u, stroke->GetVerticesUsed());
	// Once geometry exists, the count comes from it and not from the estimate, so index 65 can now
	// be coloured. The colour given to vertex 33 earlier has to survive this growth.
	EXPECT_EQ(66u, circle->GetStrokeVertexCount());
	EXPECT_TRUE(circle->SetStrokeVertexColor(65, 0xFF00FF00));
	// Multiplies each vertex colour by the paint's. Red is the low byte, so 0xFF0000FF leaves rs
	// at 0x7F and bs at 0.
	circle->UpdateColor(fillData, 255);
	EXPECT_EQ(0x7F, stroke->GetVertexData()[33].rs); // 0xFF x 0x80 >> 8
	EXPECT_EQ(0x00, stroke->GetVertexData()[33].bs);
	EXPECT_EQ(0x7F, stroke->GetVertexData()[65].gs);
	EXPECT_EQ(0x00, stroke->GetVertexData()[65].rs);
}

TEST_F(PathFixture, RectPathWritesProjectiveCoordinates)
{
	std::unique_ptr<RectPath> rect(RectPath::NewRectPath(nullptr, 100, 100));
	rect->SetObserver(&object);
	EXPECT_TRUE(rect->IsProperty(ClosedPath::kIsRectPath));
	EXPECT_EQ(4u, rect->GetFillVertexCount());
	EXPECT_EQ(10u, rect->GetStrokeVertexCount());
	rect->SetFill(new TrackedPaint(nullptr, Paint::kBitmap));
	rect->Update(fillData, Matrix());
	const Geometry::Vertex* vertices = rect->GetFillGeometry()->GetVertexData();
	EXPECT_FLOAT_EQ(1.f, vertices[3].u);
	EXPECT_FLOAT_EQ(1.f, vertices[3].q);

	// Corner offsets are added to the corner's position: the left corner of one side goes from -50
	// to -25 and the right one from 50 to 25. That side is now 50 long against 100 for the
	// opposite one.
	rect->GetRectTesselator()->SetCornerOffset(TesselatorRect::kX1, 25);
	rect->GetRectTesselator()->SetCornerOffset(TesselatorRect::kX4, -25);
	// The offsets were set on the tesselator directly, so the path has to be told what to
	// regenerate.
	rect->Invalidate(ClosedPath::kFill | ClosedPath::kFillTexture);
	rect->Update(fillData, Matrix());
	vertices = rect->GetFillGeometry()->GetVertexData();
	EXPECT_FLOAT_EQ(-25.f, vertices[0].x);
	// The weights stand in the ratio of the two sides, 1.5 to 3 for 50 to 100. u and v are stored
	// multiplied by q, so vertex 3 holds 3, 3, 3, and dividing by q gives back (1, 1).
	const float q[4] = {1.5f, 3.f, 1.5f, 3.f};
	const float u[4] = {0, 0, 1, 1};
	const float v[4] = {0, 1, 0, 1};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_NEAR(q[i], vertices[i].q, 1e-5f) << i;
		EXPECT_NEAR(u[i] * q[i], vertices[i].u, 1e-5f) << i;
		EXPECT_NEAR(v[i] * q[i], vertices[i].v, 1e-5f) << i;
	}
}

TEST_F(PathFixture, OpenPathBoundsAndStroke)
{
	OpenPath line(nullptr);
	line.SetObserver(&object);
	EXPECT_TRUE(line.Insert(-1, {0, 0}));
	EXPECT_TRUE(line.Insert(-1, {10, 0}));
	EXPECT_TRUE(line.Insert(-1, {20, 0}));
	EXPECT_FALSE(line.Insert(-1, {std::numeric_limits<float>::quiet_NaN(), 0}));
	line.SetStrokeWidth(4);
	Rect bounds;
	line.GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(-5.f, bounds.xMin);
	EXPECT_FLOAT_EQ(25.f, bounds.xMax);
	EXPECT_FLOAT_EQ(5.f, bounds.yMax);

	// An estimate, as nothing has been generated yet; the real stroke below needs just 4 vertices.
	EXPECT_EQ(8u, line.GetStrokeVertexCount());
	// The width is set but there is no paint, and a stroke needs both.
	EXPECT_FALSE(line.HasStroke());
	line.SetStrokePaint(new TrackedPaint(nullptr));
	EXPECT_TRUE(line.HasStroke());
	RenderData data;
	// For an open path the first argument receives the stroke geometry, where a shape path puts
	// its fill.
	line.Update(data, Matrix());
	EXPECT_EQ(line.GetStrokeGeometry(), data.fGeometry);
	EXPECT_EQ(4u, line.GetStrokeGeometry()->GetVerticesUsed()); // collinear: no join
	// Half the width of 4 lies on either side of the line, so the first vertex is at y = -2.
	EXPECT_FLOAT_EQ(-2.f, line.GetStrokeGeometry()->GetVertexData()[0].y);

	// Texture coordinates stay owed until a bitmap paint needs them.
	EXPECT_EQ(OpenPath::kStrokeTexture, line.GetDirtyFlags());

	// A bitmap stroke runs its texture along the strip.
	line.SetStrokePaint(new TrackedPaint(nullptr, Paint::kBitmap));
	line.Update(data, Matrix());
	const Geometry::Vertex* vertices = line.GetStrokeGeometry()->GetVertexData();
	// u grows from start to end of the line and v runs across it.
	EXPECT_FLOAT_EQ(1.f, vertices[0].v);
	EXPECT_FLOAT_EQ(1.f, vertices[3].u);
	EXPECT_FLOAT_EQ(0.f, vertices[3].v);

	// Removing the point at x = 20 makes (10, 0) the end, so the right bound falls from 25 to 15
	// with the same margin of 5.
	line.Remove(2);
	line.GetSelfBounds(bounds);
	EXPECT_FLOAT_EQ(15.f, bounds.xMax);
	line.SetStrokeWidth(-3);
	EXPECT_FALSE(line.HasStroke());
}

TEST_F(PathFixture, UntriangulablePolygonsDrawNothing)
{
	std::unique_ptr<ShapePath> shape(ShapePath::NewPolygon(nullptr));
	shape->SetObserver(&object);
	shape->SetStrokeData(&strokeData);
	auto* tesselator = static_cast<TesselatorPolygon*>(shape->GetTesselator());
	// The first and third edges cross at (5, 5), so the outline is a bow tie that the
	// triangulation gives up on.
	for (const Vertex2 point : {Vertex2{0, 0}, Vertex2{10, 10}, Vertex2{10, 0}, Vertex2{0, 10}})
	{
		tesselator->GetPoints().Append(point);
	}
	shape->SetFill(new TrackedPaint(nullptr, Paint::kBitmap));
	shape->SetStroke(new TrackedPaint(nullptr));
	shape->SetOuterStrokeWidth(2);
	shape->Update(fillData, Matrix());
	// Colouring has to cope with a fill that has a paint but no vertices.
	shape->UpdateColor(fillData, 255);
	EXPECT_EQ(0u, shape->GetFillGeometry()->GetVerticesUsed());
	EXPECT_EQ(0u, shape->GetFillVertexCount());
	EXPECT_FALSE(shape->GetFillGeometry()->HitTest(5, 2));
	EXPECT_GT(shape->GetStrokeGeometry()->GetVerticesUsed(), 0u); // the outline still draws
	Rect bounds;
	shape->GetSelfBounds(bounds);
	EXPECT_TRUE(bounds.IsEmpty());
}
