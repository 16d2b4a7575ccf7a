#pragma once

// The OpenGL ES command buffer: recording appends opcodes and payloads to the byte
// stream without a GL call; Execute replays them as GL calls and empties the buffer.

#include "Core/Vyr_Array.h"
#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_FormatExtensionList.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace Vyr
{

class GLExtraUniforms;
class GLGeometry;
class GLProgram;

class GLCommandBuffer : public CommandBuffer
{
public:
	enum
	{
		kNumUniformSlots = 13,
		// The renderer binds its view projection matrix here.
		kViewProjectionSlot = 0
	};

	enum Opcode : uint32_t
	{
		kBindFrameBufferObject = 0,
		kUnbindFrameBufferObject,
		kCaptureRect,
		kBindGeometry,
		kBindTexture,
		kBindProgram,
		kBindInstancing,
		kBindVertexFormat,
		kBindUniformByLocation,
		kBindUniformBySlot = kBindUniformByLocation + 6,
		kEnableBlend = kBindUniformBySlot + 6,
		kDisableBlend,
		kSetBlendFunction,
		kSetBlendEquation,
		kSetViewport,
		kEnableScissor,
		kDisableScissor,
		kSetScissorRegion,
		kEnableMultisample,
		kDisableMultisample,
		kClearDepth,
		kClearStencil,
		kClear,
		kDraw,
		kDrawIndexed,
		kFirstCustomCommand,
	};

	static GLenum BlendFactorForParam(int param);
	static GLenum BlendEquationForEquation(int equation);
	static GLenum PrimitiveModeForMode(Geometry::_Mode mode);

public:
	// Long batches of triangles are drawn in flushed parts, so the rasteriser starts on a
	// frame while the rest of it is set up: for screens whose present waits for the whole
	// frame before the next one can start. Off by default.
	static void SetFlushesLongDraws(bool flushes);
	static bool FlushesLongDraws();
	// Whether renderers initialised from now on batch through 32-bit indices where the
	// context draws them (the default); off, batches split where 16-bit indices end.
	static void SetUsesWideIndices(bool uses);
	// Whether renderers initialised from now on batch vertices that need no z and no user
	// data as compact records (the default); off, every batch holds full vertices.
	static void SetUsesCompactVertices(bool uses);

	explicit GLCommandBuffer(Vyr_Allocator* allocator);
	~GLCommandBuffer() override;

	bool HasFramebufferBlit(bool* canScale) const override;
	void GetVertexAttributes(VertexAttributeSupport& support) const override;

	void Initialize() override;
	void Denitialize() override {}
	void ClearUserUniforms() override;

	void BindFrameBufferObject(FrameBufferObject* fbo, bool asDrawBuffer) override;
	void CaptureRect(FrameBufferObject* fbo, Texture& texture, const Rect& source, const Rect& destination) override;
	void BindGeometry(Geometry* geometry) override;
	void BindTexture(Texture* texture, unsigned unit) override;
	void BindUniform(Uniform* uniform, unsigned index) override;
	void BindProgram(Program* program, Program::_Version version) override;
	void BindInstancing(unsigned count, Geometry::Vertex* instanceData) override;
	void BindVertexFormat(FormatExtensionList* list, unsigned short attributeCount, unsigned short stride, unsigned firstVertex) override;
	void SetBlendEnabled(bool enabled) override;
	void SetBlendFunction(const BlendMode& mode) override;
	void SetBlendEquation(RenderTypes::_BlendEquation equation) override;
	void SetViewport(int x, int y, int width, int height) override;
	void SetScissorEnabled(bool enabled) override;
	void SetScissorRegion(int x, int y, int width, int height) override;
	void SetMultisampleEnabled(bool enabled) override;
	void ClearDepth(float depth) override;
	void ClearStencil(unsigned stencil) override;
	void Clear(float r, float g, float b, float a) override;
	void Draw(unsigned offset, unsigned count, Geometry::_Mode mode) override;
	void DrawIndexed(unsigned offset, unsigned count, Geometry::_Mode mode) override;
	bool DrawsWideIndices() const override;
	bool DrawsCompactVertices() const override;
	int GetCachedParam(QueryableParams param) override;

	void AddCommand(const OrvaneCommand* command) override;
	void IssueCommand(unsigned short id, const void* data, unsigned size) override;

	const unsigned char* GetBaseAddress() const override { return fBuffer; }
	bool WriteNamedUniform(const char* name, const void* data, unsigned size) override;

	float Execute(bool measureGPU) override;

	void InitializeFBO() override;
	void InitializeCachedParams() override;
	void CacheQueryParam(QueryableParams param) override;

private:
	struct UniformSlot
	{
		Uniform* fUniform;
		uint32_t fTimestamp;
	};

	struct ReplayState
	{
		GLGeometry* fGeometry;
		unsigned fInstanceCount;
		const Geometry::Vertex* fInstanceData;
		int fViewportHeight;
		bool fClearDepth;
		bool fClearStencil;
		// Extension arrays left enabled for geometries without a vertex buffer.
		unsigned fExtensionArrays;
	};

	void Record(Opcode opcode);
	void WriteUniform(const Uniform& uniform);
	void ApplyUniforms(GLProgram* program);
	void ApplyUniform(GLProgram* program, unsigned slot);
	void ReserveBytes(size_t size);

	void ReplayCommand(uint32_t opcode, ReplayState& state);
	void ReplayCustomCommand(uint32_t opcode, void* handle);
	void ReplayUniform(uint32_t type, GLint location, bool viewProjection);
	void ReplayCapture(const ReplayState& state);
	void ReplayVertexFormat(ReplayState& state);
	void ReplayDraw(bool indexed, ReplayState& state);

private:
	UniformSlot fUniforms[kNumUniformSlots];
	// Variants of the last program bind recorded and of the last one replayed.
	Program::_Version fRecordingVersion;
	Program::_Version fReplayVersion;
	Program* fProgram;
	// The view's own frame buffer, bound when Initialize ran.
	GLint fDefaultFBO;
	// Never measured on this back end.
	float fGPUTime;
	int32_t fCachedQuery[kNumQueryableParams];
	Array<const OrvaneCommand*> fCustomCommands;
	GLExtraUniforms* fExtraUniforms;
	// Reused by every vertex-format record of a replay.
	Array<FormatExtensionList::Attribute> fReplayAttributes;
	Array<FormatExtensionList::Group> fReplayGroups;
};

} // namespace Vyr
