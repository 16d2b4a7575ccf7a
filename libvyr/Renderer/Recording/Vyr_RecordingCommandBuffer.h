/*
 * Holds the record type and the command buffer that fills it, with settable answers to capability
 * questions. A test sets the capabilities first, lets the renderer issue its calls, and reads
 * GetCommands before Execute or GetExecutedCommands after it. Queries have fixed or preset answers
 * and several device hooks are empty, so this class itself makes no GL call.
 */
#pragma once

// A command buffer that keeps each call as a record instead of encoding it for a GPU,
// so that tests and benchmarks can read back what the renderer decided.

#include "Core/Vyr_Array.h"
#include "Renderer/Vyr_BlendMode.h"
#include "Renderer/Vyr_CommandBuffer.h"
#include "Core/Vyr_PtrArray.h"

namespace Vyr
{

// One flat layout serves every op; which of args, values and blend carry meaning depends on op,
// and the ones an op leaves alone stay 0 or default.
struct RecordedCommand
{
	// The values index the name table in NameForOp, so the order here and there must match.
	enum Op
	{
		kBindFrameBufferObject,
		kCaptureRect,
		kBindGeometry,
		kBindTexture,
		kBindUniform,
		kBindProgram,
		kBindInstancing,
		kBindVertexFormat,
		kSetBlendEnabled,
		kSetBlendFunction,
		kSetBlendEquation,
		kSetViewport,
		kSetScissorEnabled,
		kSetScissorRegion,
		kSetMultisampleEnabled,
		kClearDepth,
		kClearStencil,
		kClear,
		kDraw,
		kDrawIndexed,
		kIssueCommand,
		kClearUserUniforms,
	};

	static const char* NameForOp(Op op);

	Op op;
	// Not owned; its real type follows from op: a Texture for kCaptureRect, an OrvaneCommand for
	// kIssueCommand. Null for ops such as kDraw that name no object.
	const void* object;
	// Integers, enums, and flags as 0 or 1; unsigned inputs are cast to int.
	int args[4];
	// Used by kClearDepth, in the first slot, and by kClear for r, g, b and a.
	float values[4];
	// Meaningful for kSetBlendFunction alone; a default BlendMode otherwise.
	BlendMode blend;
};

class RecordingCommandBuffer : public CommandBuffer
{
public:
	explicit RecordingCommandBuffer(Vyr_Allocator* allocator);

	bool HasFramebufferBlit(bool* canScale) const override;
	void GetVertexAttributes(VertexAttributeSupport& support) const override;
	bool DrawsWideIndices() const override { return fWideIndices; }
	bool DrawsCompactVertices() const override { return fCompactVertices; }

	// Leaves the records alone and just counts the call.
	void Initialize() override { ++fInitializeCount; }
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
	// The maximum texture size is a fixed 4096; any other parameter answers -1.
	int GetCachedParam(QueryableParams param) override { return kMaxTextureSize == param ? 4096 : -1; }

	void AddCommand(const OrvaneCommand* command) override;
	void IssueCommand(unsigned short id, const void* data, unsigned size) override;

	const unsigned char* GetBaseAddress() const override { return fBuffer; }
	// Ignores the data and reports false whatever the name.
	bool WriteNamedUniform(const char* name, const void* data, unsigned size) override { return false; }

	float Execute(bool measureGPU) override;

	void InitializeFBO() override {}
	void InitializeCachedParams() override {}
	void CacheQueryParam(QueryableParams) override {}

public:
	void SetHasFramebufferBlit(bool value) { fHasBlit = value; }
	// Whether the renderer may batch through 32-bit indices (read at its Initialize).
	void SetDrawsWideIndices(bool value) { fWideIndices = value; }
	void SetDrawsCompactVertices(bool value) { fCompactVertices = value; }
	// What GetVertexAttributes answers, for tests of the capability rules.
	void SetVertexAttributes(const VertexAttributeSupport& support) { fVertexAttributes = support; }

	// What was recorded since the last Execute, and what that Execute replayed.
	const Array<RecordedCommand>& GetCommands() const { return fCommands; }
	const Array<RecordedCommand>& GetExecutedCommands() const { return fExecuted; }
	const Array<const OrvaneCommand*>& GetCustomCommands() const { return fCustomCommands; }
	int GetInitializeCount() const { return fInitializeCount; }
	int GetExecuteCount() const { return fExecuteCount; }

private:
	RecordedCommand& Record(RecordedCommand::Op op, const void* object);

private:
	Array<RecordedCommand> fCommands;
	Array<RecordedCommand> fExecuted;
	// Indexed by command id; Execute does not clear it.
	Array<const OrvaneCommand*> fCustomCommands;
	int fInitializeCount;
	int fExecuteCount;
	bool fHasBlit;
	// Both start off until their setters are called; the constructor leaves them to these
	// initializers.
	bool fWideIndices = false;
	bool fCompactVertices = false;
	VertexAttributeSupport fVertexAttributes;
};

} // namespace Vyr
