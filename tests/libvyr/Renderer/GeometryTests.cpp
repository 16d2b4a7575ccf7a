// Vertices, geometries and the batch pool.

#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_GeometryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using Vyr::Geometry;
using Vyr::GeometryPool;

namespace
{

// Vertex storage is tested from the single vertex up to the pool that hands out whole geometries.
// A Geometry keeps allocated and used counts apart: tests write into the arrays first and then set
// the used count, which decides what resizing keeps and what hit tests look at. GeometryPool
// groups geometries by capacity and reuses them after swaps. No GL context is needed.
TEST(Vertex, SizeInVertices)
{
	const struct
	{
		unsigned bytes, vertices;
	} cases[] = {{0, 0}, {1, 1}, {44, 1}, {45, 2}, {88, 2}, {89, 3}};
	// Byte counts round up to whole vertices of 44 bytes: 44 fits in one, 45 needs two and 89
	// needs three.
	for (const auto& test : cases)
	{
		EXPECT_EQ(test.vertices, Geometry::Vertex::SizeInVertices(test.bytes)) << test.bytes << " bytes";
	}
}

TEST(Vertex, SetColorTruncatesToBytes)
{
	Geometry::Vertex vertices[2];
	// A half gives 0.5 * 255 = 127.5, cut to 127 and not rounded to 128. Checking the second
	// vertex shows that the whole range is filled.
	Geometry::Vertex::SetColor(2, vertices, 1.f, 0.5f, 0.f, 1.f);
	EXPECT_EQ(255, vertices[1].rs);
	EXPECT_EQ(127, vertices[1].gs);
	EXPECT_EQ(0, vertices[1].bs);
}

TEST(Geometry, AppendOnAnEmptyGeometryMakesRoom)
{
	// Starting with no capacity is the edge case: growth that only doubled the size would stay at
	// 0.
	Geometry geometry(nullptr, Geometry::kTriangleFan, 0, 0, false);
	Geometry::Vertex vertex;
	vertex.Zero();
	for (int i = 0; i < 9; i++)
	{
		vertex.x = (float)i;
		geometry.Append(vertex);
	}
	EXPECT_EQ(9u, geometry.GetVerticesUsed());
	EXPECT_GE(geometry.GetVerticesAllocated(), 9u);
	EXPECT_EQ(8.f, geometry.GetVertexData()[8].x);
	EXPECT_EQ(0.f, geometry.GetVertexData()[0].x);
}

TEST(Geometry, ResizeSmallerKeepsWhatFitsAndGrowsAttachedColours)
{
	Vyr::Array<unsigned int> colors(nullptr);
	Geometry geometry(nullptr, Geometry::kTriangles, 6, 0, false);
	for (unsigned i = 0; i < 6; i++)
	{
		geometry.GetVertexData()[i].Zero();
		geometry.GetVertexData()[i].x = (float)i;
	}
	geometry.SetVerticesUsed(6);
	geometry.AttachPerVertexColors(&colors, 6);
	// The result tells whether the colour changed: the first call does, the same colour again does
	// not, and index 6 lies past the six colours.
	EXPECT_TRUE(geometry.SetVertexColor(5, 0x11223344));
	EXPECT_FALSE(geometry.SetVertexColor(5, 0x11223344));
	EXPECT_FALSE(geometry.SetVertexColor(6, 0));

	// The used count is cut from 6 to 4 along with the storage, so vertices 0 to 3 survive.
	geometry.Resize(4, true);
	EXPECT_EQ(4u, geometry.GetVerticesUsed());
	EXPECT_EQ(3.f, geometry.GetVertexData()[3].x);

	geometry.Resize(10, true);
	// The attached array belongs to the test but grows with the geometry, and the added entries
	// are filled with 0xFFFFFFFF.
	EXPECT_EQ(10, colors.Length());
	EXPECT_EQ(0xFFFFFFFFu, colors[9]);
}

// Writers fill some components only; what they leave reaches the GPU, so it is never undefined.
TEST(Geometry, NewVerticesAreZeroed)
{
	// The check goes over raw bytes from the given vertex to the end of the allocation, so no
	// component can be missed.
	const auto allZero = [](const Geometry& geometry, unsigned from)
	{
		const auto* bytes = reinterpret_cast<const unsigned char*>(geometry.GetVertexData() + from);
		const size_t size = (geometry.GetVerticesAllocated() - from) * sizeof(Geometry::Vertex);
		return std::all_of(bytes, bytes + size, [](unsigned char byte)
			{ return byte == 0; });
	};
	Geometry geometry(nullptr, Geometry::kTriangleStrip, 4, 0, false);
	EXPECT_TRUE(allZero(geometry, 0)) << "from the constructor";
	geometry.GetVertexData()[0].x = 5;
	geometry.GetVertexData()[0].ux = 7;
	geometry.SetVerticesUsed(1);
	// Only the one vertex in use is kept; vertices 1 to 15 have to be zero.
	geometry.Resize(16, 0, true);
	EXPECT_EQ(5.f, geometry.GetVertexData()[0].x);
	EXPECT_EQ(7.f, geometry.GetVertexData()[0].ux);
	EXPECT_TRUE(allZero(geometry, 1)) << "past the kept vertices";
	// Without keeping, the old values 5 and 7 in vertex 0 must be gone as well.
	geometry.Resize(32, 0, false);
	EXPECT_TRUE(allZero(geometry, 0)) << "when nothing is kept";
}

TEST(Geometry, CopyIsDeep)
{
	Geometry geometry(nullptr, Geometry::kLines, 2, 2, true);
	geometry.GetVertexData()[0].Zero();
	geometry.GetIndexData()[1] = 7;
	geometry.SetVerticesUsed(1);
	// Writing to one geometry must not show in the other, so the arrays have separate addresses
	// while contents, used count and GPU flag carry over.
	Geometry copy(geometry);
	EXPECT_NE(geometry.GetVertexData(), copy.GetVertexData());
	EXPECT_EQ(7, copy.GetIndexData()[1]);
	EXPECT_EQ(1u, copy.GetVerticesUsed());
	EXPECT_TRUE(copy.GetStoredOnGPU());
}

TEST(Geometry, WideIndicesHoldValuesPastSixteenBitsThroughResizeAndCopy)
{
	Geometry geometry(nullptr, Geometry::kIndexedTriangles, 4, 6, false);
	geometry.SetIndicesUsed(6);
	// Changing the index width throws the stored indices away and resets both counts, so it has to
	// come before allocating and filling them.
	geometry.SetWideIndices(true);
	EXPECT_EQ(geometry.GetIndexData(), nullptr) << "switching drops the 16-bit indices";
	EXPECT_EQ(geometry.GetIndicesAllocated(), 0u);
	EXPECT_EQ(geometry.GetIndicesUsed(), 0u);
	geometry.Resize(4, 3, false);
	uint32_t* wide = geometry.GetWideIndexData();
	// In 16 bits 70000 would wrap to 4464 and 65536 to 0, so any narrow step on the way would
	// show.
	wide[0] = 70000;
	wide[1] = 65536;
	wide[2] = 1;
	geometry.SetIndicesUsed(3);
	// Growing to 300 keeps the 3 indices in use, which is why the used count is set before.
	geometry.Resize(4, 300, true);
	EXPECT_EQ((std::vector<uint32_t>(geometry.GetWideIndexData(), geometry.GetWideIndexData() + 3)),
		(std::vector<uint32_t>{70000, 65536, 1}));
	Geometry copy(geometry);
	EXPECT_TRUE(copy.HasWideIndices());
	EXPECT_EQ(copy.GetWideIndexData()[0], 70000u);
	EXPECT_EQ(copy.GetIndexSize(), 4u);
}

TEST(Geometry, HitTestCountsEdgesAsInside)
{
	Geometry geometry(nullptr, Geometry::kTriangles, 3, 0, false);
	geometry.GetVertexData()[0].SetPos(0.f, 0.f);
	geometry.GetVertexData()[1].SetPos(4.f, 0.f);
	geometry.GetVertexData()[2].SetPos(0.f, 4.f);
	geometry.SetVerticesUsed(3);
	// The triangle covers x + y up to 4: (1, 1) lies inside, (2, 0) on the bottom edge, (2, 2) on
	// the slanted edge, and (3, 3) sums to 6 and is outside.
	EXPECT_TRUE(geometry.HitTest(1.f, 1.f));
	EXPECT_TRUE(geometry.HitTest(2.f, 0.f));
	EXPECT_TRUE(geometry.HitTest(2.f, 2.f));
	EXPECT_FALSE(geometry.HitTest(3.f, 3.f));

	Geometry indexed(nullptr, Geometry::kIndexedTriangles, 3, 3, false);
	indexed.GetVertexData()[0].SetPos(0.f, 0.f);
	// Storage for three vertices exists but only one is in use, so indices 1 and 2 are out of
	// range even though the memory is there.
	indexed.SetVerticesUsed(1);
	indexed.GetIndexData()[0] = 0;
	indexed.GetIndexData()[1] = 1;
	indexed.GetIndexData()[2] = 2;
	indexed.SetIndicesUsed(3);
	EXPECT_FALSE(indexed.HitTest(0.f, 0.f)) << "indices past the vertices in use are skipped";
}

TEST(GeometryPool, BucketsByPowerOfTwo)
{
	GeometryPool pool(nullptr, 1024);
	// The smallest bucket holds 1024 vertices, so requests for 0, 1 and 1024 all share it.
	EXPECT_EQ(1024u, pool.GetOrCreate(1)->GetVerticesAllocated());
	EXPECT_EQ(1024u, pool.GetOrCreate(1024)->GetVerticesAllocated());
	EXPECT_EQ(1024u, pool.GetOrCreate(0)->GetVerticesAllocated());
	EXPECT_EQ(1, pool.GetActiveBucketCount());
	Geometry* large = pool.GetOrCreate(1025);
	EXPECT_EQ(2048u, large->GetVerticesAllocated());
	EXPECT_EQ(2, pool.GetActiveBucketCount());
	// A request for 5000 goes up to 8192 and also activates the 4096 bucket in between, giving
	// 1024, 2048, 4096 and 8192. Bucket index 2 is therefore 4096.
	EXPECT_EQ(8192u, pool.GetOrCreate(5000)->GetVerticesAllocated());
	EXPECT_EQ(4, pool.GetActiveBucketCount());
	EXPECT_EQ(4096u, pool.GetActiveBucket(2)->GetVertexSize());
}

TEST(GeometryPool, AGeometryIsReusedTwoSwapsLater)
{
	GeometryPool pool(nullptr, 1024);
	Geometry* a = pool.GetOrCreate(10);
	Geometry* b = pool.GetOrCreate(10);
	EXPECT_NE(a, b);
	a->SetVerticesUsed(10);

	// After one swap a and b are still held back, so a new geometry is made.
	pool.Swap();
	Geometry* c = pool.GetOrCreate(10);
	EXPECT_NE(a, c);
	EXPECT_NE(b, c);

	pool.Swap();
	// The second swap frees them in the order they were first handed out, with the used count back
	// at 0.
	EXPECT_EQ(a, pool.GetOrCreate(10));
	EXPECT_EQ(0u, a->GetVerticesUsed());
	EXPECT_EQ(b, pool.GetOrCreate(10));
}

} // namespace
