/*
 * Records rendering commands as a stream of opcodes and arguments that a later replay on the GL
 * thread carries out. Uniforms take a detour: binding one only notes its pointer and a fresh
 * number, and the next draw writes out those whose number differs from what the bound program last
 * received. The program must therefore be bound before the draw. The initialization and parameter
 * query methods call GL directly and need a current context.
 */
#include "Renderer/GL/Vyr_GLCommandBuffer.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/GL/Vyr_GLCapabilities.h"
#include "Renderer/GL/Vyr_GLFrameBufferObject.h"
#include "Renderer/GL/Vyr_GLGeometry.h"
#include "Renderer/GL/Vyr_GLProgram.h"
#include "Core/Vyr_Rect.h"
#include "Renderer/Vyr_RendererHandleKinds.h"
#include "Renderer/Vyr_Texture.h"
#include "Renderer/Vyr_TimeTransform.h"
#include "Renderer/Vyr_Uniform.h"

#include <atomic>
#include <cstring>

namespace Vyr
{

enum
{
	// The uniform slot whose value a time transform may replace during ApplyUniforms.
	kTotalTimeSlot = 4
};

// Numbers every uniform binding of every buffer, so a program knows what it last received.
// It starts at 1: a program's timestamps start at 0, which must mean "nothing received".
static uint32_t sBindingCounter = 1;
// Set by the window's surface, read by the replay on the GL thread.
static std::atomic<bool> sFlushesLongDraws{false};

void GLCommandBuffer::SetFlushesLongDraws(bool flushes)
{
	// Relaxed order is enough, as the flag stands alone and publishes no other data.
	sFlushesLongDraws.store(flushes, std::memory_order_relaxed);
}

bool GLCommandBuffer::FlushesLongDraws()
{
	return sFlushesLongDraws.load(std::memory_order_relaxed);
}

static std::atomic<bool> sUsesWideIndices{true};

void GLCommandBuffer::SetUsesWideIndices(bool uses)
{
	sUsesWideIndices.store(uses, std::memory_order_relaxed);
}

static std::atomic<bool> sUsesCompactVertices{true};

void GLCommandBuffer::SetUsesCompactVertices(bool uses)
{
	sUsesCompactVertices.store(uses, std::memory_order_relaxed);
}

// Null passes through, so that binding nothing is recorded as a null resource.
static GPUResource*
GPU(const CPUResource* resource)
{
	return resource ? resource->GetGPUResource() : nullptr;
}

GLenum
GLCommandBuffer::BlendFactorForParam(int param)
{
	static const GLenum kFactors[] =
		{
			GL_ZERO,
			GL_ONE,
			GL_SRC_COLOR,
			GL_ONE_MINUS_SRC_COLOR,
			GL_DST_COLOR,
			GL_ONE_MINUS_DST_COLOR,
			GL_SRC_ALPHA,
			GL_ONE_MINUS_SRC_ALPHA,
			GL_DST_ALPHA,
			GL_ONE_MINUS_DST_ALPHA,
			GL_SRC_ALPHA_SATURATE,
		};
	// The parameter is an index into the table: 1 gives GL_ONE and 10 gives GL_SRC_ALPHA_SATURATE,
	// while -1 or 11 falls back to GL_SRC_ALPHA.
	return (param >= 0 && param <= 10) ? kFactors[param] : GL_SRC_ALPHA;
}

GLenum
GLCommandBuffer::BlendEquationForEquation(int equation)
{
	switch (equation)
	{
	case RenderTypes::kSubtractEquation:
		return GL_FUNC_SUBTRACT;
	case RenderTypes::kReverseSubtractEquation:
		return GL_FUNC_REVERSE_SUBTRACT;
	default:
		return GL_FUNC_ADD;
	}
}

GLenum
GLCommandBuffer::PrimitiveModeForMode(Geometry::_Mode mode)
{
	switch (mode)
	{
	case Geometry::kTriangleStrip:
		return GL_TRIANGLE_STRIP;
	case Geometry::kTriangleFan:
		return GL_TRIANGLE_FAN;
	case Geometry::kLineLoop:
		return GL_LINE_LOOP;
	case Geometry::kLines:
		return GL_LINES;
	default:
		return GL_TRIANGLES;
	}
}

GLCommandBuffer::GLCommandBuffer(Vyr_Allocator* allocator) :
	CommandBuffer(allocator),
	fRecordingVersion(Program::kMaskCount0),
	fReplayVersion(Program::kMaskCount0),
	fProgram(nullptr),
	fDefaultFBO(0),
	fGPUTime(0.f),
	fCustomCommands(allocator),
	fExtraUniforms(nullptr),
	fReplayAttributes(allocator),
	fReplayGroups(allocator)
{
	// A null uniform marks an unbound slot, which ApplyUniforms skips whatever its timestamp.
	for (UniformSlot& slot : fUniforms)
	{
		slot = UniformSlot{nullptr, 0};
	}
	for (int32_t& cached : fCachedQuery)
	{
		cached = -1;
	}
}

GLCommandBuffer::~GLCommandBuffer()
{
}

bool GLCommandBuffer::HasFramebufferBlit(bool* canScale) const
{
	return GLFrameBufferObject::HasFramebufferBlit(canScale);
}

void GLCommandBuffer::GetVertexAttributes(VertexAttributeSupport& support) const
{
	support.maxCount = GLCapabilities::GetMaxExtensionAttributes();
	support.hasInstancing = GLGeometry::SupportsInstancing();
	support.hasDivisors = GLGeometry::SupportsDivisors();
	support.hasPerInstance = support.hasDivisors;
	support.suppressAttribute = false;
	support.instanceIDSuffix = GLGeometry::InstanceIDSuffix();
}

bool GLCommandBuffer::DrawsCompactVertices() const
{
	return sUsesCompactVertices.load(std::memory_order_relaxed);
}

bool GLCommandBuffer::DrawsWideIndices() const
{
	// The process-wide switch can only turn wide indices off; it cannot force them on where
	// GLGeometry reports no support.
	return sUsesWideIndices.load(std::memory_order_relaxed) && GLGeometry::SupportsWideIndices();
}

void GLCommandBuffer::Initialize()
{
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_STENCIL_TEST);
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_CULL_FACE);
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	for (GLuint array = 0; array < 4; array++)
	{
		glEnableVertexAttribArray(array);
	}
	GLGeometry::ResetUserDataArray();
	InitializeFBO();
	InitializeCachedParams();
	GLCapabilities::CacheMaxTextureSize();
}

// Takes the framebuffer bound at this moment as the default, because a window system may supply
// one other than 0. It must run while the window's own framebuffer is bound, or an off-screen one
// would be taken for it.
void GLCommandBuffer::InitializeFBO()
{
	fDefaultFBO = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fDefaultFBO);
}

void GLCommandBuffer::InitializeCachedParams()
{
	for (int32_t& cached : fCachedQuery)
	{
		cached = -1;
	}
}

void GLCommandBuffer::CacheQueryParam(QueryableParams param)
{
	if (param < 0 || param >= kNumQueryableParams)
	{
		return;
	}
	GLint value = -1;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
	fCachedQuery[param] = value;
}

int GLCommandBuffer::GetCachedParam(QueryableParams param)
{
	// The answer is -1 for other parameters, and also for this one until CacheQueryParam has
	// stored a value.
	return kMaxTextureSize == param ? fCachedQuery[kMaxTextureSize] : -1;
}

void GLCommandBuffer::ClearUserUniforms()
{
	static const unsigned kUserSlots[] = {1, 2, 3, 9, 10, 11, 12};
	for (unsigned slot : kUserSlots)
	{
		// The timestamp can stay: a slot without a uniform is skipped, and the next BindUniform
		// gives it a new number. Slots not listed, such as 4 for the time, keep their binding.
		fUniforms[slot].fUniform = nullptr;
	}
}

// Starts a command. Its arguments must follow at once, in the order and widths the replay reads,
// since the stream carries no field names or types.
void GLCommandBuffer::Record(Opcode opcode)
{
	Write<uint32_t>(opcode);
	++fNumCommands;
}

void GLCommandBuffer::ReserveBytes(size_t size)
{
	static const unsigned char kZeros[256] = {};
	while (size > 0)
	{
		// Zeros go out in pieces of at most 256 bytes, so a size of 600 is written as 256, 256 and
		// 88.
		const size_t chunk = size < sizeof(kZeros) ? size : sizeof(kZeros);
		WriteBytes(kZeros, chunk);
		size -= chunk;
	}
}

void GLCommandBuffer::BindFrameBufferObject(FrameBufferObject* fbo, bool asDrawBuffer)
{
	if (!fbo)
	{
		Record(kUnbindFrameBufferObject);
		return;
	}
	Record(kBindFrameBufferObject);
	Write<GPUResource*>(GPU(fbo));
	Write<uint8_t>(asDrawBuffer ? 1 : 0);
}

void GLCommandBuffer::CaptureRect(FrameBufferObject* fbo, Texture& texture, const Rect& source, const Rect& destination)
{
	Record(kCaptureRect);
	// When a frame buffer is given, null takes the texture's place, though the texture's width and
	// height are still written below.
	Write<GPUResource*>(fbo ? nullptr : GPU(&texture));
	Write<Rect>(source);
	Write<Rect>(destination);
	Write<uint32_t>(texture.GetWidth());
	Write<uint32_t>(texture.GetHeight());
}

void GLCommandBuffer::BindGeometry(Geometry* geometry)
{
	Record(kBindGeometry);
	Write<GPUResource*>(GPU(geometry));
}

void GLCommandBuffer::BindTexture(Texture* texture, unsigned unit)
{
	Record(kBindTexture);
	Write<uint32_t>(unit);
	Write<GPUResource*>(GPU(texture));
}

void GLCommandBuffer::BindUniform(Uniform* uniform, unsigned index)
{
	if (index >= kNumUniformSlots)
	{
		return;
	}
	// Nothing enters the stream yet. The pointer is read at the next draw, so the uniform must
	// live until then or be unbound. The fresh number makes the slot count as changed even when
	// the same uniform is bound again.
	fUniforms[index] = UniformSlot{uniform, sBindingCounter++};
}

void GLCommandBuffer::BindProgram(Program* program, Program::_Version version)
{
	Record(kBindProgram);
	Write<uint32_t>((uint32_t)version);
	Write<GPUResource*>(GPU(program));
	// Version and program are also kept on the recording side, because draws look up per version
	// which uniforms the program already has.
	fRecordingVersion = version;
	fProgram = program;
	AcquireTimeTransform(program ? program->GetShaderResource() : nullptr);
}

void GLCommandBuffer::BindInstancing(unsigned count, Geometry::Vertex* instanceData)
{
	Record(kBindInstancing);
	Write<uint32_t>(count);
	// Only the pointer is recorded, so the instance data must stay in place until the replay has
	// used it.
	Write<const Geometry::Vertex*>(instanceData);
}

void GLCommandBuffer::BindVertexFormat(FormatExtensionList* list, unsigned short attributeCount, unsigned short stride, unsigned firstVertex)
{
	Record(kBindVertexFormat);
	Write<uint16_t>(attributeCount);
	Write<uint16_t>(stride);
	Write<uint32_t>(firstVertex);
	// Each array is preceded by its count, written even when it is 0, so the reader knows how many
	// bytes follow. A null list becomes two zero counts. The entries are copied, so later changes
	// to the list do not reach this command.
	const uint16_t attributes = list ? (uint16_t)list->GetAttributeCount() : 0;
	Write<uint16_t>(attributes);
	if (attributes > 0)
	{
		WriteBytes(list->GetAttributes(), sizeof(FormatExtensionList::Attribute) * attributes);
	}
	const uint16_t groups = list ? (uint16_t)list->GetGroupCount() : 0;
	Write<uint16_t>(groups);
	if (groups > 0)
	{
		WriteBytes(list->GetGroups(), sizeof(FormatExtensionList::Group) * groups);
	}
}

void GLCommandBuffer::SetBlendEnabled(bool enabled)
{
	Record(enabled ? kEnableBlend : kDisableBlend);
}

void GLCommandBuffer::SetBlendFunction(const BlendMode& mode)
{
	Record(kSetBlendFunction);
	// Factors are translated while recording, so the stream holds GL enums rather than the
	// engine's own parameters.
	Write<uint32_t>(BlendFactorForParam(mode.fSrcColor));
	Write<uint32_t>(BlendFactorForParam(mode.fDstColor));
	Write<uint32_t>(BlendFactorForParam(mode.fSrcAlpha));
	Write<uint32_t>(BlendFactorForParam(mode.fDstAlpha));
}

void GLCommandBuffer::SetBlendEquation(RenderTypes::_BlendEquation equation)
{
	Record(kSetBlendEquation);
	Write<uint32_t>(BlendEquationForEquation(equation));
}

void GLCommandBuffer::SetViewport(int x, int y, int width, int height)
{
	Record(kSetViewport);
	Write<int32_t>(x);
	Write<int32_t>(y);
	Write<int32_t>(width);
	Write<int32_t>(height);
	// The replay may widen a viewport and narrow the view projection to match it, so the
	// next draw of every program takes the matrix again.
	fUniforms[kViewProjectionSlot].fTimestamp = sBindingCounter++;
}

void GLCommandBuffer::SetScissorEnabled(bool enabled)
{
	Record(enabled ? kEnableScissor : kDisableScissor);
}

void GLCommandBuffer::SetScissorRegion(int x, int y, int width, int height)
{
	Record(kSetScissorRegion);
	Write<int32_t>(x);
	Write<int32_t>(y);
	Write<int32_t>(width);
	Write<int32_t>(height);
}

void GLCommandBuffer::SetMultisampleEnabled(bool enabled)
{
	Record(enabled ? kEnableMultisample : kDisableMultisample);
}

void GLCommandBuffer::ClearDepth(float depth)
{
	Record(kClearDepth);
	Write<float>(depth);
}

void GLCommandBuffer::ClearStencil(unsigned stencil)
{
	Record(kClearStencil);
	Write<uint32_t>(stencil);
}

void GLCommandBuffer::Clear(float r, float g, float b, float a)
{
	Record(kClear);
	Write<float>(r);
	Write<float>(g);
	Write<float>(b);
	Write<float>(a);
}

void GLCommandBuffer::Draw(unsigned offset, unsigned count, Geometry::_Mode mode)
{
	// Uniforms must enter the stream ahead of the draw that uses them. Without a program nothing
	// is applied, but the draw is still recorded.
	ApplyUniforms(fProgram ? static_cast<GLProgram*>(fProgram->GetGPUResource()) : nullptr);
	Record(kDraw);
	Write<uint32_t>(PrimitiveModeForMode(mode));
	Write<uint32_t>(offset);
	Write<uint32_t>(count);
}

void GLCommandBuffer::DrawIndexed(unsigned offset, unsigned count, Geometry::_Mode)
{
	ApplyUniforms(fProgram ? static_cast<GLProgram*>(fProgram->GetGPUResource()) : nullptr);
	Record(kDrawIndexed);
	// Indexed draws are recorded as triangles whatever mode the caller passes.
	Write<uint32_t>(GL_TRIANGLES);
	Write<uint32_t>(offset);
	Write<uint32_t>(count);
}

void GLCommandBuffer::WriteUniform(const Uniform& uniform)
{
	// Copies the value as it is now, so a uniform changed after the draw does not alter what was
	// recorded. ApplyUniforms relies on this when it puts the raw time back.
	WriteBytes(uniform.GetData(), uniform.GetSizeInBytes());
}

void GLCommandBuffer::ApplyUniform(GLProgram* program, unsigned slot)
{
	const UniformSlot& bound = fUniforms[slot];
	// Notes the number as received, so further draws with this program and version skip the slot
	// until it is bound again.
	program->SetUniformTimestamp(slot, fRecordingVersion, bound.fTimestamp);
	const uint32_t type = (uint32_t)bound.fUniform->GetDataType();
	// The data type is folded into the opcode, so the opcodes from kBindUniformBySlot on must run
	// in the same order as the uniform data types. This bypasses Record, hence the separate count
	// below.
	Write<uint32_t>(kBindUniformBySlot + type);
	Write<GPUResource*>(program);
	Write<uint32_t>(slot);
	WriteUniform(*bound.fUniform);
	++fNumCommands;
}

// Writes the uniforms the program has not yet received in the recording version. If a time
// transform is in use, the time is changed in place, written, and then restored.
void GLCommandBuffer::ApplyUniforms(GLProgram* program)
{
	if (!program)
	{
		return;
	}
	UniformSlot& time = fUniforms[kTotalTimeSlot];
	bool restoreTime = false;
	float rawTime = 0.f;
	if (IsTimeTransformInUse())
	{
		// One less than the number last received, so it is sure to differ and forces the slot out.
		// After 7 it is 6; after 0 it wraps to the largest 32-bit value.
		const uint32_t stale = program->GetUniformTimestamp(kTotalTimeSlot, fRecordingVersion) - 1;
		if (time.fUniform)
		{
			// Saved because the transform overwrites the uniform's own data, which is put back
			// after the loop.
			rawTime = time.fUniform->GetData()[0];
		}
		// The transform caches its result per binding, so it is changed even when applied.
		TimeTransform* transform = const_cast<TimeTransform*>(GetCurrentTimeTransform());
		if (transform && transform->Apply(time.fUniform, nullptr, (int32_t)time.fTimestamp))
		{
			restoreTime = true;
			time.fTimestamp = stale;
		}
		else if (!TimeTransform::Equal(GetCurrentTimeTransform(), GetPreviousTimeTransform()))
		{
			// No transform was applied, but the previous one differed, so the program may still
			// hold a transformed time and must get the current one.
			time.fTimestamp = stale;
		}
	}

	for (unsigned slot = 0; slot < kNumUniformSlots; slot++)
	{
		const UniformSlot& bound = fUniforms[slot];
		// Tests for a difference rather than a greater number, since the stale mark lies below the
		// number received.
		if (bound.fUniform && bound.fTimestamp != program->GetUniformTimestamp(slot, fRecordingVersion))
		{
			ApplyUniform(program, slot);
		}
	}

	if (restoreTime)
	{
		// The stream already holds the transformed copy. Left in place, that value would be
		// transformed a second time at a later draw.
		time.fUniform->GetData()[0] = rawTime;
	}
}

void GLCommandBuffer::AddCommand(const OrvaneCommand* command)
{
	// The position in this list is the id that IssueCommand expects. Only the pointer is kept, so
	// the command must outlive its use here.
	fCustomCommands.Append(command);
}

void GLCommandBuffer::IssueCommand(unsigned short id, const void* data, unsigned size)
{
	// An id that was never added leaves the stream untouched.
	if (id >= fCustomCommands.Length())
	{
		return;
	}
	// Custom opcodes start at kFirstCustomCommand, so id 2 is recorded as that value plus 2.
	Record((Opcode)(kFirstCustomCommand + id));
	Write<uint32_t>(size);
	// The space is zeroed before the writer runs, so the stream has the promised length and
	// defined contents even if there is no writer or it fills only a part.
	ReserveBytes(size);
	const OrvaneCommand* command = fCustomCommands[id];
	if (command->writer)
	{
		HandleScope scope;
		void* handle = scope.Encode(static_cast<CommandBuffer*>(this), &CommandBufferHandleKind());
		// The target is worked out after the reservation, counting back from the new end: with 100
		// bytes used and a size of 24 it begins at offset 76. The writer must stay within size
		// bytes.
		command->writer(handle, fBuffer + fBytesUsed - size, data, size);
	}
}

} // namespace Vyr
