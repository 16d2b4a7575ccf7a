/*
 * Hands out cleared batch geometries from buckets whose sizes double. A request picks its bucket
 * in the active set, adding buckets up to that size, and the bucket returns its next geometry or
 * makes one. Swap exchanges the sets and rewinds the newly active one, so its geometries are
 * reused.
 */
#include "Renderer/Vyr_GeometryPool.h"

#include <cmath>

namespace Vyr
{

GeometryPool::Bucket::Bucket(Vyr_Allocator* allocator, unsigned vertexSize, bool compact) :
	fAllocator(allocator),
	fGeometries(allocator),
	fVertexSize(vertexSize),
	fNext(0),
	fCompact(compact)
{
}

Geometry*
GeometryPool::Bucket::GetOrCreate()
{
	if (fNext >= fGeometries.Length())
	{
		// A compact geometry starts with no capacity, so no full-size vertex buffer is allocated
		// just to be replaced.
		Geometry* geometry = new Geometry(fAllocator, Geometry::kTriangleStrip, fCompact ? 0 : fVertexSize, 0, false);
		if (fCompact)
		{
			geometry->SetCompact(true);
			geometry->Resize(fVertexSize, false);
		}
		fGeometries.Append(geometry);
	}
	Geometry* geometry = fGeometries[fNext++];
	// Only the counts are reset; old vertices stay in the buffer until overwritten.
	geometry->SetVerticesUsed(0);
	geometry->SetIndicesUsed(0);
	return geometry;
}

GeometryPool::GeometryPool(Vyr_Allocator* allocator, unsigned minimumSize, bool compact) :
	fAllocator(allocator),
	fBucketsA(allocator),
	fBucketsB(allocator),
	fInactive(&fBucketsA),
	fActive(&fBucketsB),
	fMinimumSize(minimumSize),
	fLog2MinimumSize((unsigned)(log((double)minimumSize) / log(2.0))),
	fCompact(compact)
{
}

static uint64_t
NextPowerOf2(uint64_t n)
{
	uint64_t result = 1;
	while (result < n)
	{
		result <<= 1;
	}
	return result;
}

static unsigned
Log2(uint64_t powerOf2)
{
	unsigned result = 0;
	while (powerOf2 > 1)
	{
		powerOf2 >>= 1;
		++result;
	}
	return result;
}

Geometry*
GeometryPool::GetOrCreate(unsigned vertexCount)
{
	uint64_t size = vertexCount > 0 ? NextPowerOf2(vertexCount) : fMinimumSize;
	if (size < fMinimumSize)
	{
		size = fMinimumSize;
	}
	// With a minimum of 32, 100 vertices round up to 128, giving 7 - 5 = bucket 2 after those of
	// 32 and 64.
	const int index = (int)(Log2(size) - fLog2MinimumSize);

	PtrArray<Bucket>& buckets = *fActive;
	while (buckets.Length() <= index)
	{
		const unsigned bucketSize = buckets.IsEmpty() ? fMinimumSize : buckets[buckets.Length() - 1]->GetVertexSize() * 2;
		buckets.Append(new Bucket(fAllocator, bucketSize, fCompact));
	}
	return buckets[index]->GetOrCreate();
}

void GeometryPool::Swap()
{
	PtrArray<Bucket>* previous = fActive;
	fActive = fInactive;
	fInactive = previous;
	for (Bucket* bucket : *fActive)
	{
		bucket->Rewind();
	}
}

} // namespace Vyr
