#pragma once

// Reusable batch geometries by power-of-two size class, in two sets that alternate
// from frame to frame so a geometry is never refilled while its frame may still draw.

#include "Renderer/Vyr_Geometry.h"
#include "Core/Vyr_PtrArray.h"

namespace Vyr
{

class GeometryPool
{
public:
	class Bucket
	{
	public:
		Bucket(Vyr_Allocator* allocator, unsigned vertexSize, bool compact);

		Geometry* GetOrCreate();
		void Rewind() { fNext = 0; }
		unsigned GetVertexSize() const { return fVertexSize; }
		int GetGeometryCount() const { return fGeometries.Length(); }

	private:
		Vyr_Allocator* fAllocator;
		PtrArray<Geometry> fGeometries;
		unsigned fVertexSize;
		int32_t fNext;
		bool fCompact;
	};

public:
	// A compact pool's geometries hold Geometry::CompactVertex records.
	GeometryPool(Vyr_Allocator* allocator, unsigned minimumSize, bool compact = false);

	GeometryPool(const GeometryPool&) = delete;
	GeometryPool& operator=(const GeometryPool&) = delete;

	Geometry* GetOrCreate(unsigned vertexCount);
	void Swap();

	unsigned GetMinimumSize() const { return fMinimumSize; }
	int GetActiveBucketCount() const { return fActive->Length(); }
	const Bucket* GetActiveBucket(int index) const { return (*fActive)[index]; }

private:
	Vyr_Allocator* fAllocator;
	PtrArray<Bucket> fBucketsA;
	PtrArray<Bucket> fBucketsB;
	PtrArray<Bucket>* fInactive;
	PtrArray<Bucket>* fActive;
	unsigned fMinimumSize;
	unsigned fLog2MinimumSize;
	bool fCompact;
};

} // namespace Vyr
