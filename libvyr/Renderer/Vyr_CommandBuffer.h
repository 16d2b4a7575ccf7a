#pragma once

// What the renderer records for the GPU, frame by frame; a back end implements the
// operations and replays them. The base keeps the byte stream and the frame's time
// transforms.

#include "Core/Vyr_Allocator.h"
#include "Renderer/Vyr_BlendMode.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_RenderTypes.h"
#include "Renderer/Vyr_TimeTransform.h"

#include <cstddef>
#include <cstdint>

struct OrvaneCommand;

namespace Vyr
{

class FormatExtensionList;
class FrameBufferObject;
class ShaderResource;
class Texture;
class Uniform;
struct Rect;

struct VertexAttributeSupport
{
	int maxCount;
	bool hasInstancing;
	bool hasDivisors;
	bool hasPerInstance;
	bool suppressAttribute;
	// What names the instance in shader text ("*EXT"); null without instance IDs.
	const char* instanceIDSuffix;
};

class CommandBuffer
{
public:
	enum QueryableParams
	{
		kMaxTextureSize = 0,

		kNumQueryableParams
	};

public:
	explicit CommandBuffer(Vyr_Allocator* allocator);

	CommandBuffer(const CommandBuffer&) = delete;
	CommandBuffer& operator=(const CommandBuffer&) = delete;

	virtual bool HasFramebufferBlit(bool* canScale) const = 0;
	virtual void GetVertexAttributes(VertexAttributeSupport& support) const = 0;
	// Whether batches may draw through 32-bit indices, so that one draw reaches any size.
	virtual bool DrawsWideIndices() const { return false; }
	// Whether batches may hold Geometry::CompactVertex records, drawn with a vertex format of
	// that stride and the user data's attribute at its constant 0.
	virtual bool DrawsCompactVertices() const { return false; }

	virtual ~CommandBuffer();

	virtual void Initialize() = 0;
	virtual void Denitialize() = 0;
	virtual void ClearUserUniforms() = 0;

	virtual void BindFrameBufferObject(FrameBufferObject* fbo, bool asDrawBuffer) = 0;
	virtual void CaptureRect(FrameBufferObject* fbo, Texture& texture, const Rect& source, const Rect& destination) = 0;
	virtual void BindGeometry(Geometry* geometry) = 0;
	virtual void BindTexture(Texture* texture, unsigned unit) = 0;
	virtual void BindUniform(Uniform* uniform, unsigned index) = 0;
	virtual void BindProgram(Program* program, Program::_Version version) = 0;
	virtual void BindInstancing(unsigned count, Geometry::Vertex* instanceData) = 0;
	virtual void BindVertexFormat(FormatExtensionList* list, unsigned short attributeCount, unsigned short stride, unsigned firstVertex) = 0;
	virtual void SetBlendEnabled(bool enabled) = 0;
	virtual void SetBlendFunction(const BlendMode& mode) = 0;
	virtual void SetBlendEquation(RenderTypes::_BlendEquation equation) = 0;
	virtual void SetViewport(int x, int y, int width, int height) = 0;
	virtual void SetScissorEnabled(bool enabled) = 0;
	virtual void SetScissorRegion(int x, int y, int width, int height) = 0;
	virtual void SetMultisampleEnabled(bool enabled) = 0;
	virtual void ClearDepth(float depth) = 0;
	virtual void ClearStencil(unsigned stencil) = 0;
	virtual void Clear(float r, float g, float b, float a) = 0;
	virtual void Draw(unsigned offset, unsigned count, Geometry::_Mode mode) = 0;
	virtual void DrawIndexed(unsigned offset, unsigned count, Geometry::_Mode mode) = 0;
	virtual int GetCachedParam(QueryableParams param) = 0;

	virtual void AddCommand(const OrvaneCommand* command) = 0;
	virtual void IssueCommand(unsigned short id, const void* data, unsigned size) = 0;

	virtual const unsigned char* GetBaseAddress() const = 0;
	virtual bool WriteNamedUniform(const char* name, const void* data, unsigned size) = 0;

	virtual void BeginDrawing() {}

	// Replays the buffer; the result is the GPU time in milliseconds.
	virtual float Execute(bool measureGPU) = 0;

	virtual void InitializeFBO() = 0;
	virtual void InitializeCachedParams() = 0;
	virtual void CacheQueryParam(QueryableParams param) = 0;

public:
	void PrepareTimeTransforms(const TimeTransform* frameDefault);
	void AcquireTimeTransform(const ShaderResource* resource);

	const TimeTransform* GetCurrentTimeTransform() const { return fCurrentTimeTransform; }
	const TimeTransform* GetPreviousTimeTransform() const { return fPreviousTimeTransform; }
	bool IsTimeTransformInUse() const { return fUsesTime; }

	uint32_t GetNumCommands() const { return fNumCommands; }
	uint32_t GetBytesUsed() const { return fBytesUsed; }
	uint32_t GetBytesAllocated() const { return fBytesAllocated; }

protected:
	void WriteBytes(const void* data, size_t size);
	void ReadBytes(void* data, size_t size);

	template <typename T>
	void Write(const T& value)
	{
		WriteBytes(&value, sizeof(T));
	}
	template <typename T>
	T Read()
	{
		T value;
		ReadBytes(&value, sizeof(T));
		return value;
	}

	// Back to empty with the memory kept, ready for the next frame.
	void Rewind();
	void RewindRead() { fOffset = fBuffer; }

protected:
	Vyr_Allocator* fAllocator;
	unsigned char* fBuffer;
	unsigned char* fOffset;
	uint32_t fNumCommands;
	uint32_t fBytesAllocated;
	uint32_t fBytesUsed;
	TimeTransform fDefaultTimeTransform;
	const TimeTransform* fCurrentTimeTransform;
	const TimeTransform* fPreviousTimeTransform;
	bool fUsesTime;
};

} // namespace Vyr
