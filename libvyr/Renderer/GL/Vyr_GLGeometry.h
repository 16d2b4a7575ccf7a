#pragma once

// GPU side of a geometry: vertex, index and instance buffers with a vertex array object
// when the geometry is stored on the GPU, client-side pointers into its vertices otherwise.

#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_GPUResource.h"

#include <GLES2/gl2.h>

#include <cstddef>

namespace Vyr
{

class FormatExtensionList;

class GLGeometry : public GPUResource
{
public:
	static bool SupportsInstancing();
	static bool SupportsDivisors();
	static const char* InstanceIDSuffix();
	static void DrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances);
	static void DrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances);
	static void VertexAttribDivisor(GLuint index, GLuint divisor);

public:
	GLGeometry();

	void Create(CPUResource* resource) override;
	void Update(CPUResource* resource) override;
	void Destroy() override;

	void Bind();
	// A stride of Geometry::CompactVertex binds a compact batch's records.
	void BindStockAttributes(size_t stride, unsigned byteOffset);
	// The user data's array back on after compact batches, for whoever draws next.
	static void RestoreUserDataArray();
	// A new context has every stock array on.
	static void ResetUserDataArray();
	void ResolveVertexFormat(const FormatExtensionList* list, unsigned stride, unsigned firstVertex, const Geometry::Vertex* instanceData, unsigned instanceCount);
	void SpliceVertexRateData(const Geometry::Vertex* source, Geometry::Vertex* destination, const FormatExtensionList* list, size_t& count);

	bool HasVertexBuffer() const { return 0 != fVertexBuffer; }
	bool HasIndices() const { return 0 != fIndexBuffer || nullptr != fIndexStart; }
	bool HasIndexBuffer() const { return 0 != fIndexBuffer; }
	// What glDrawElements takes for the indices from `first` on: an offset into the index
	// buffer, or the address in the geometry's own index array.
	const void* GetIndices(unsigned first) const;
	// GL_UNSIGNED_INT for a batch of 32-bit indices, else GL_UNSIGNED_SHORT.
	GLenum GetIndexType() const { return 4 == fIndexSize ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT; }
	// Whether the context draws 32-bit indices (ES 3, or OES_element_index_uint).
	static bool SupportsWideIndices();
	GLuint GetVertexArrayObject() const { return fVertexArrayObject; }
	GLuint GetVertexBuffer() const { return fVertexBuffer; }
	unsigned GetVertexCapacity() const { return fVertexCapacity; }

private:
	void MakeBuffers(Geometry* geometry, bool withVertexArrayObject);
	void DeleteBuffers();
	void UploadContents(Geometry* geometry);
	void UploadInstances(const Geometry* geometry);
	void SetClientPointers(const Geometry* geometry);

private:
	const void* fPositionStart;
	const void* fTexCoordStart;
	const void* fColorScaleStart;
	const void* fUserDataStart;
	const Geometry::Index* fIndexStart;
	GLuint fVertexArrayObject;
	GLuint fVertexBuffer;
	GLuint fIndexBuffer;
	GLuint fInstanceBuffer;
	int32_t fInstanceCapacity;
	uint32_t fVertexCapacity;
	uint32_t fIndexCapacity;
	uint32_t fIndexSize;
};

} // namespace Vyr
