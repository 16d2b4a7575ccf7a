#pragma once

// Vertices (and optional 16-bit indices) of everything the engine draws. Draws are
// copied into pooled batches unless the geometry is stored on the GPU; a batch may hold
// 32-bit indices where the back end draws them, so that it is one draw at any size.

#include "Core/Vyr_Array.h"
#include "Renderer/Vyr_CPUResource.h"
#include "Core/Vyr_PtrArray.h"
#include "Core/Vyr_SharedPtr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vyr
{

class FormatExtensionList;

class Geometry : public CPUResource
{
public:
	enum _Mode : int
	{
		kTriangleStrip = 0,
		kTriangleFan,
		kTriangles,
		kIndexedTriangles,
		kLineLoop,
		kLines,

		kNumModes
	};

	// Component mask bits: x, y, z, u, v, q, r, g, b, a, ux, uy, uz, uw, extension.
	enum : uint16_t
	{
		kAllComponents = 0x3FFF,
		kExtensionComponents = 0x4000,
	};

	struct Vertex
	{
		static unsigned SizeInVertices(unsigned bytes) { return (bytes + 43) / 44; }
		static void SetColor4ub(unsigned count, Vertex* vertices, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
		static void SetColor(unsigned count, Vertex* vertices, float r, float g, float b, float a);

		void Zero();
		void Set(float x, float y, float u, float v, const unsigned char* rgba, const float* userData);
		void SetPos(float x, float y)
		{
			this->x = x;
			this->y = y;
		}

		float x, y, z;
		float u, v, q;
		unsigned char rs, gs, bs, as;
		float ux, uy, uz, uw;
	};

	// A batch's vertex when the shader's defaults stand in for the rest: z 0, the user data
	// 0 (the stream's attribute is off and reads its constant). Half of a Vertex, for draws
	// whose vertices all have those values.
	struct CompactVertex
	{
		float x, y;
		float u, v, q;
		unsigned char rs, gs, bs, as;
	};

	typedef uint16_t Index;

	class ExtensionBlock
	{
	public:
		explicit ExtensionBlock(Vyr_Allocator* allocator);
		ExtensionBlock(const ExtensionBlock& other);
		~ExtensionBlock();

		ExtensionBlock& operator=(const ExtensionBlock&) = delete;

		void SetExtensionList(const SharedPtr<FormatExtensionList>& list);
		void UpdateData(bool includeBase, unsigned count);

		FormatExtensionList* GetList() const { return fList.Get(); }

	public:
		SharedPtr<FormatExtensionList> fList;
		Array<Vertex> fVertexData;
		PtrArray<Array<unsigned char>> fInstanceData;
		uint32_t fInstanceCount;
	};

	static bool UsesInstancing(const ExtensionBlock* block, const FormatExtensionList* list);

public:
	Geometry(Vyr_Allocator* allocator, _Mode mode, unsigned vertexCapacity, unsigned indexCapacity, bool storedOnGPU);
	Geometry(const Geometry& other);
	~Geometry() override;

	Geometry& operator=(const Geometry&) = delete;

	_ResourceType GetType() const override { return kGeometry; }
	void Allocate() override;
	void Deallocate() override;
	virtual bool RequiresCopy() const { return true; }

public:
	void Resize(unsigned vertexCapacity, unsigned indexCapacity, bool copy);
	void Resize(unsigned vertexCapacity, bool copy) { Resize(vertexCapacity, 0, copy); }
	void Append(const Vertex& vertex);

	_Mode GetPrimitiveType() const { return fMode; }
	void SetPrimitiveType(_Mode mode) { fMode = mode; }
	unsigned GetVerticesAllocated() const { return fVerticesAllocated; }
	unsigned GetIndicesAllocated() const { return fIndicesAllocated; }
	bool GetStoredOnGPU() const { return fStoredOnGPU; }
	unsigned GetVerticesUsed() const { return fVerticesUsed; }
	void SetVerticesUsed(unsigned count) { fVerticesUsed = count; }
	unsigned GetIndicesUsed() const { return fIndicesUsed; }
	void SetIndicesUsed(unsigned count) { fIndicesUsed = count; }
	Vertex* GetVertexData() { return fVertexData; }
	const Vertex* GetVertexData() const { return fVertexData; }
	Index* GetIndexData() { return fIndexData; }
	const Index* GetIndexData() const { return fIndexData; }
	// 32-bit indices in place of 16-bit ones; changing it drops the indices held.
	void SetWideIndices(bool wide);
	bool HasWideIndices() const { return fWideIndices; }
	unsigned GetIndexSize() const { return fWideIndices ? sizeof(uint32_t) : sizeof(Index); }
	uint32_t* GetWideIndexData() { return reinterpret_cast<uint32_t*>(fIndexData); }
	const uint32_t* GetWideIndexData() const { return reinterpret_cast<const uint32_t*>(fIndexData); }
	// Vertices held as CompactVertex records: counts and capacity are of records, and
	// changing it drops the vertices held. Only batches are compact.
	void SetCompact(bool compact);
	bool IsCompact() const { return fCompact; }
	CompactVertex* GetCompactVertexData() { return reinterpret_cast<CompactVertex*>(fVertexData); }
	const CompactVertex* GetCompactVertexData() const { return reinterpret_cast<const CompactVertex*>(fVertexData); }
	// Whether every vertex used has the values a compact record leaves out. Bits, not
	// values: -0 user data would reach a shader as itself. Inline and without early exits:
	// every batched draw asks.
	bool HasCompactVertices() const
	{
		if (fCompact || !fVertexData)
		{
			return fCompact;
		}
		uint32_t other = 0;
		for (unsigned i = 0; i < fVerticesUsed; i++)
		{
			const Vertex& vertex = fVertexData[i];
			other |= Bits(vertex.z) | Bits(vertex.ux) | Bits(vertex.uy) | Bits(vertex.uz) | Bits(vertex.uw) | (Bits(vertex.q) ^ Bits(1.f));
		}
		return 0 == other;
	}

	void AttachPerVertexColors(Array<unsigned int>* colors, unsigned count);
	const unsigned int* GetPerVertexColorData() const;
	// How many per-vertex colours the attached list holds; 0 without one.
	unsigned GetPerVertexColorCount() const;
	unsigned int* GetWriteablePerVertexColorData();
	bool SetVertexColor(unsigned index, unsigned rgba);

	ExtensionBlock* EnsureExtension();
	const ExtensionBlock* GetExtensionBlock() const { return fExtension; }
	FormatExtensionList* GetExtensionList() const { return fExtension ? fExtension->GetList() : nullptr; }
	const Array<Vertex>* GetExtendedVertexData() const;
	Array<Vertex>* GetWritableExtendedVertexData(int* count);

	bool HitTest(float x, float y) const;

private:
	size_t VertexBytes(unsigned count) const;
	static uint32_t Bits(float value)
	{
		uint32_t bits;
		memcpy(&bits, &value, sizeof(bits));
		return bits;
	}

private:
	_Mode fMode;
	unsigned fVerticesAllocated;
	unsigned fIndicesAllocated;
	bool fStoredOnGPU;
	bool fWideIndices;
	bool fCompact;
	Array<unsigned int>* fPerVertexColors;
	Vertex* fVertexData;
	Index* fIndexData;
	unsigned fVerticesUsed;
	unsigned fIndicesUsed;
	ExtensionBlock* fExtension;
};

static_assert(sizeof(Geometry::Vertex) == 44, "the vertex is 44 bytes");
static_assert(sizeof(Geometry::CompactVertex) == 24, "the compact vertex is 24 bytes");
static_assert(offsetof(Geometry::Vertex, rs) == offsetof(Geometry::Vertex, u) + 12 && offsetof(Geometry::CompactVertex, rs) == offsetof(Geometry::CompactVertex, u) + 12,
	"u, v, q and the colour lie together in both vertices");

} // namespace Vyr
