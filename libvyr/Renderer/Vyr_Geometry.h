#pragma once

// Vertices (and optional 16-bit indices) of everything the engine draws. Draws are
// copied into pooled batches unless the geometry is stored on the GPU; a batch may hold
// 32-bit indices where the back end draws them, so that it is one draw at any size.

#include "Core/Vyr_Array.h"
#include "Renderer/Vyr_CPUResource.h"
#include "Core/Vyr_PtrArray.h"
#include "Core/Vyr_SharedPtr.h"

#include <cstdint>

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
	_Mode fMode;
	unsigned fVerticesAllocated;
	unsigned fIndicesAllocated;
	bool fStoredOnGPU;
	bool fWideIndices;
	Array<unsigned int>* fPerVertexColors;
	Vertex* fVertexData;
	Index* fIndexData;
	unsigned fVerticesUsed;
	unsigned fIndicesUsed;
	ExtensionBlock* fExtension;
};

static_assert(sizeof(Geometry::Vertex) == 44, "the vertex is 44 bytes");

} // namespace Vyr
