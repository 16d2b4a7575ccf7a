/*
 * Manages the vertex and index buffers of a drawable shape and answers whether a point lies inside
 * it. Both buffers are sized from the capacities and the two format flags, compact vertices and
 * wide indices, so a flag can only change together with its buffer. Allocate, Resize and the two
 * format setters replace buffers, which makes pointers fetched earlier invalid. Per-vertex colours
 * live in an attached array that belongs to the caller, while the extension block is created on
 * demand and deleted with the buffers.
 */
#include "Renderer/Vyr_Geometry.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_RGBA.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vyr
{

// Vertex

void Geometry::Vertex::SetColor4ub(unsigned count, Vertex* vertices, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
	for (unsigned i = 0; i < count; i++)
	{
		vertices[i].rs = r;
		vertices[i].gs = g;
		vertices[i].bs = b;
		vertices[i].as = a;
	}
}

static unsigned char
ColorByte(float component)
{
	// The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. Components are expected in
	// the range 0 to 1.
	return (unsigned char)((int)(component * 255.f) & 0xFF);
}

void Geometry::Vertex::SetColor(unsigned count, Vertex* vertices, float r, float g, float b, float a)
{
	SetColor4ub(count, vertices, ColorByte(r), ColorByte(g), ColorByte(b), ColorByte(a));
}

void Geometry::Vertex::Zero()
{
	memset(this, 0, sizeof(*this));
}

void Geometry::Vertex::Set(float x, float y, float u, float v, const unsigned char* rgba, const float* userData)
{
	this->x = x;
	this->y = y;
	this->u = u;
	this->v = v;
	// A null colour or null user data leaves those fields as they were; z and q are not touched
	// either way.
	if (rgba)
	{
		rs = rgba[0];
		gs = rgba[1];
		bs = rgba[2];
		as = rgba[3];
	}
	if (userData)
	{
		ux = userData[0];
		uy = userData[1];
		uz = userData[2];
		uw = userData[3];
	}
}

// Geometry

bool Geometry::UsesInstancing(const ExtensionBlock* block, const FormatExtensionList* list)
{
	if (!block)
	{
		return false;
	}
	// Instance data alone is enough, even without a list; otherwise the list must be instanced by
	// ID or hold per-instance groups.
	return !block->fInstanceData.IsEmpty() || (list && (list->IsInstancedByID() || list->HasInstanceRateData()));
}

Geometry::Geometry(Vyr_Allocator* allocator, _Mode mode, unsigned vertexCapacity, unsigned indexCapacity, bool storedOnGPU) :
	CPUResource(allocator),
	fMode(mode),
	fVerticesAllocated(vertexCapacity),
	fIndicesAllocated(indexCapacity),
	fStoredOnGPU(storedOnGPU),
	fWideIndices(false),
	fCompact(false),
	fPerVertexColors(nullptr),
	fVertexData(nullptr),
	fIndexData(nullptr),
	fVerticesUsed(0),
	fIndicesUsed(0),
	fExtension(nullptr)
{
	Allocate();
}

// The copy gets its own buffers at the same capacities, but no per-vertex colours: that array
// belongs to whoever attached it to the other geometry.
Geometry::Geometry(const Geometry& other) :
	CPUResource(other.GetAllocator()),
	fMode(other.fMode),
	fVerticesAllocated(other.fVerticesAllocated),
	fIndicesAllocated(other.fIndicesAllocated),
	fStoredOnGPU(other.fStoredOnGPU),
	fWideIndices(other.fWideIndices),
	fCompact(other.fCompact),
	fPerVertexColors(nullptr),
	fVertexData(nullptr),
	fIndexData(nullptr),
	fVerticesUsed(other.fVerticesUsed),
	fIndicesUsed(other.fIndicesUsed),
	fExtension(nullptr)
{
	Allocate();
	if (fVertexData)
	{
		memcpy(fVertexData, other.fVertexData, VertexBytes(fVerticesAllocated));
	}
	if (fIndexData)
	{
		memcpy(fIndexData, other.fIndexData, fIndicesAllocated * GetIndexSize());
	}
	// This has to come after Allocate, whose call to Deallocate deletes any extension block
	// already set.
	if (other.fExtension)
	{
		fExtension = new ExtensionBlock(*other.fExtension);
	}
}

Geometry::~Geometry()
{
	Deallocate();
}

namespace
{

// Zeroed: writers fill only some components of a vertex (a shape leaves the user data), and
// whatever is left reaches the GPU.
Geometry::Vertex* NewVertices(Vyr_Allocator* allocator, size_t bytes)
{
	if (bytes == 0)
	{
		return nullptr;
	}
	auto* vertices = (Geometry::Vertex*)Vyr_Malloc(allocator, bytes);
	if (vertices)
	{
		memset(vertices, 0, bytes);
	}
	return vertices;
}

} // namespace

void Geometry::Allocate()
{
	// Frees what is held first, so a second call does not leak. The constructors must therefore
	// set the pointers to null before they call this.
	Deallocate();
	Vyr_Allocator* allocator = GetAllocator();
	fVertexData = NewVertices(allocator, VertexBytes(fVerticesAllocated));
	fIndexData = fIndicesAllocated ? (Index*)Vyr_Malloc(allocator, fIndicesAllocated * GetIndexSize()) : nullptr;
}

void Geometry::Deallocate()
{
	Vyr_Allocator* allocator = GetAllocator();
	Vyr_Free(allocator, fVertexData);
	Vyr_Free(allocator, fIndexData);
	fVertexData = nullptr;
	fIndexData = nullptr;
	delete fExtension;
	fExtension = nullptr;
}

// Swaps in new buffers and carries over the old contents on request. The old buffers are freed
// only after the copy, and an index capacity of zero drops the indices.
void Geometry::Resize(unsigned vertexCapacity, unsigned indexCapacity, bool copy)
{
	Vyr_Allocator* allocator = GetAllocator();
	Vertex* oldVertices = fVertexData;
	Index* oldIndices = fIndexData;

	fVerticesAllocated = vertexCapacity;
	fIndicesAllocated = indexCapacity;
	// Clamped before copying, so that shrinking from 10 used vertices to a capacity of 6 copies
	// only 6.
	fVerticesUsed = std::min(fVerticesUsed, vertexCapacity);
	fIndicesUsed = std::min(fIndicesUsed, indexCapacity);

	fVertexData = NewVertices(allocator, VertexBytes(vertexCapacity));
	fIndexData = indexCapacity ? (Index*)Vyr_Malloc(allocator, indexCapacity * GetIndexSize()) : nullptr;
	if (copy)
	{
		if (oldVertices && fVerticesUsed)
		{
			memcpy(fVertexData, oldVertices, VertexBytes(fVerticesUsed));
		}
		if (oldIndices && fIndicesUsed)
		{
			memcpy(fIndexData, oldIndices, fIndicesUsed * GetIndexSize());
		}
	}
	Vyr_Free(allocator, oldVertices);
	Vyr_Free(allocator, oldIndices);

	// Keeps the attached colours at least as long as the vertex capacity; the added entries are
	// white.
	if (fPerVertexColors && vertexCapacity > 0)
	{
		fPerVertexColors->PadToSize((int32_t)vertexCapacity, kColorWhite);
	}
}

size_t Geometry::VertexBytes(unsigned count) const
{
	// The cast comes first so the product is computed in size_t. For 100 vertices this is 2400
	// bytes when compact and 4400 otherwise.
	return (size_t)count * (fCompact ? sizeof(CompactVertex) : sizeof(Vertex));
}

void Geometry::SetCompact(bool compact)
{
	if (compact == fCompact)
	{
		return;
	}
	Vyr_Free(GetAllocator(), fVertexData);
	// The flag must change before VertexBytes is called, since the record size depends on it. The
	// capacity keeps its number and now counts records of the new size.
	fCompact = compact;
	fVertexData = NewVertices(GetAllocator(), VertexBytes(fVerticesAllocated));
	fVerticesUsed = 0;
}

void Geometry::SetWideIndices(bool wide)
{
	if (wide == fWideIndices)
	{
		return;
	}
	Vyr_Free(GetAllocator(), fIndexData);
	fIndexData = nullptr;
	// Capacity falls to zero along with the buffer, so Resize must be called before any index is
	// written.
	fIndicesAllocated = 0;
	fIndicesUsed = 0;
	fWideIndices = wide;
}

void Geometry::Append(const Vertex& vertex)
{
	if (fVerticesUsed >= fVerticesAllocated)
	{
		// Doubling nothing gives nothing: an empty geometry starts with room for a quad.
		const unsigned capacity = fVerticesUsed > 0 ? 2 * fVerticesUsed : 4;
		// The argument may refer to a vertex in this geometry's own buffer, which Resize frees, so
		// it is copied beforehand.
		const Vertex copy = vertex;
		Resize(capacity, fIndicesAllocated, true);
		fVertexData[fVerticesUsed++] = copy;
		return;
	}
	fVertexData[fVerticesUsed++] = vertex;
}

void Geometry::AttachPerVertexColors(Array<unsigned int>* colors, unsigned count)
{
	// White padding is applied only when no array was attached before. Passing null detaches the
	// current array without freeing it.
	if (!fPerVertexColors && colors)
	{
		colors->PadToSize((int32_t)count, kColorWhite);
	}
	fPerVertexColors = colors;
}

const unsigned int*
Geometry::GetPerVertexColorData() const
{
	return fPerVertexColors ? fPerVertexColors->ReadAccess() : nullptr;
}

unsigned
Geometry::GetPerVertexColorCount() const
{
	return fPerVertexColors ? (unsigned)fPerVertexColors->Length() : 0;
}

unsigned int*
Geometry::GetWriteablePerVertexColorData()
{
	return fPerVertexColors ? fPerVertexColors->WriteAccess() : nullptr;
}

// Returns true only when the stored colour really changes, so a caller can skip work on a repeat.
// A missing array or an index past its end also gives false.
bool Geometry::SetVertexColor(unsigned index, unsigned rgba)
{
	if (!fPerVertexColors || index >= (unsigned)fPerVertexColors->Length())
	{
		return false;
	}
	unsigned int& color = (*fPerVertexColors)[(int32_t)index];
	const bool changed = color != rgba;
	color = rgba;
	return changed;
}

Geometry::ExtensionBlock*
Geometry::EnsureExtension()
{
	if (!fExtension)
	{
		fExtension = new ExtensionBlock(GetAllocator());
	}
	return fExtension;
}

const Array<Geometry::Vertex>*
Geometry::GetExtendedVertexData() const
{
	return fExtension ? &fExtension->fVertexData : nullptr;
}

Array<Geometry::Vertex>*
Geometry::GetWritableExtendedVertexData(int* count)
{
	// Without an extension block the result is null and count is left unwritten.
	if (!fExtension)
	{
		return nullptr;
	}
	if (count)
	{
		*count = fExtension->fVertexData.Length();
	}
	return &fExtension->fVertexData;
}

// Hit testing

static bool
HitTriangle(float px, float py, const Geometry::Vertex& a, const Geometry::Vertex& b, const Geometry::Vertex& c)
{
	// Solves p - a = t * (b - a) + s * (c - a); the point is inside when s and t are not negative
	// and their sum is at most 1, edges included. With a (0,0), b (4,0), c (0,4) and p (1,1), d is
	// 16, s and t are both 0.25, and the sum 0.5 is a hit.
	const float epsilon = 1.0f / 8388608.0f;
	const float dx = px - a.x, dy = py - a.y;
	const float e1x = b.x - a.x, e1y = b.y - a.y;
	const float e2x = c.x - a.x, e2y = c.y - a.y;
	float s, t;
	if (fabsf(e1x) >= epsilon)
	{
		const float d = e1x * e2y - e2x * e1y;
		// A determinant near zero means the triangle has no area, and dividing by it would be
		// meaningless.
		if (fabsf(d) < epsilon)
		{
			return false;
		}
		s = (dy * e1x - dx * e1y) / d;
		if (s < 0.f || s > 1.f)
		{
			return false;
		}
		t = (dx - e2x * s) / e1x;
	}
	else
	{
		if (fabsf(e2x) < epsilon)
		{
			return false;
		}
		// The first edge is vertical here, so x depends on s alone; t then follows from y. This
		// avoids dividing by e1x, which is close to zero.
		s = dx / e2x;
		if (s < 0.f || s > 1.f || fabsf(e1y) < epsilon)
		{
			return false;
		}
		t = (dy - s * e2y) / e1y;
	}
	return t >= 0.f && s + t <= 1.f;
}

bool Geometry::HitTest(float x, float y) const
{
	const Vertex* p = fVertexData;
	const unsigned n = fVerticesUsed;
	if (!p)
	{
		return false;
	}
	switch (fMode)
	{
	case kTriangleFan:
		// Written as i + 1 < n because n - 1 would wrap around for an empty geometry. Five
		// vertices give three triangles, all sharing vertex 0.
		for (unsigned i = 1; i + 1 < n; i++)
		{
			if (HitTriangle(x, y, p[0], p[i], p[i + 1]))
			{
				return true;
			}
		}
		return false;
	case kTriangles:
		for (unsigned i = 0; i + 2 < n; i += 3)
		{
			if (HitTriangle(x, y, p[i], p[i + 1], p[i + 2]))
			{
				return true;
			}
		}
		return false;
	case kIndexedTriangles:
	{
		if (!fIndexData)
		{
			return false;
		}
		const uint32_t* wide = GetWideIndexData();
		auto index = [this, wide](unsigned i) -> unsigned
		{ return fWideIndices ? wide[i] : fIndexData[i]; };
		// Leftover indices that do not make a full triangle are ignored: 7 used indices test two
		// triangles.
		for (unsigned i = 0; i + 2 < fIndicesUsed; i += 3)
		{
			const unsigned a = index(i), b = index(i + 1), c = index(i + 2);
			// A triangle with an index beyond the used vertices is skipped, not read.
			if (a < n && b < n && c < n && HitTriangle(x, y, p[a], p[b], p[c]))
			{
				return true;
			}
		}
		return false;
	}
	default:
		// Modes without a case of their own, triangle strips among them, test each run of three
		// neighbouring vertices. Winding does not matter to HitTriangle, so alternate triangles
		// need no reordering.
		for (unsigned i = 0; i + 2 < n; i++)
		{
			if (HitTriangle(x, y, p[i], p[i + 1], p[i + 2]))
			{
				return true;
			}
		}
		return false;
	}
}

} // namespace Vyr
