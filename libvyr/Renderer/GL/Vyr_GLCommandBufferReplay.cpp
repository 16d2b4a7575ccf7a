#include "Renderer/GL/Vyr_GLCommandBuffer.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/GL/Vyr_GLExtraUniforms.h"
#include "Renderer/GL/Vyr_GLFrameBufferObject.h"
#include "Renderer/GL/Vyr_GLGeometry.h"
#include "Renderer/GL/Vyr_GLProgram.h"
#include "Renderer/GL/Vyr_GLTexture.h"
#include "Core/Vyr_Log.h"
#include "Core/Vyr_Rect.h"
#include "Renderer/Vyr_RendererHandleKinds.h"
#include "Renderer/Vyr_Uniform.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace Vyr
{

namespace
{

// Parts of 4,096 pictures of two triangles: a multiple of six keeps a picture's triangles
// together, and fewer, larger parts cost the rasteriser less.
constexpr GLsizei kFlushedIndexCount = 6 * 4096;

// Mesa's software rasterisers bin a screen-aligned picture as one rectangle, with less than
// half the memory and work of its two triangles, when its six indices reach them together.
// Their vertex stage cuts a longer draw every 1,023 indices, which splits pictures, so long
// triangle lists are drawn in parts of 170 pictures.
constexpr GLsizei kPictureRunIndexCount = 6 * 170;

bool DrawsPictureRuns()
{
	static const bool runs = []
	{
		const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
		return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
	}();
	return runs;
}

// Those rasterisers' vertex stage also sends a part through its clipper, and its pictures
// to the rasteriser as triangles, when one vertex lies outside the viewport. A viewport
// twice the target's size around it, with the view projection's x and y halved, maps every
// vertex to the same window position bit for bit (the scalings are powers of two), so only
// pictures reaching further than half the target past its edge are clipped.
struct WidenedViewport
{
	GLint fX, fY;
	GLsizei fWidth, fHeight;
	bool fWidened;
};
// The GL thread's own: GL keeps the viewport from frame to frame.
WidenedViewport sViewport = {0, 0, 0, 0, false};

bool WidensViewport(GLsizei width, GLsizei height)
{
	static const std::pair<GLint, GLint> limit = []
	{
		GLint dimensions[2] = {0, 0};
		glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dimensions);
		return std::make_pair(dimensions[0], dimensions[1]);
	}();
	// An odd size would put the widened viewport's origin between pixels.
	return DrawsPictureRuns() && width > 0 && height > 0 && 0 == (width & 1) && 0 == (height & 1) &&
		2 * width <= limit.first && 2 * height <= limit.second;
}

void ApplyViewport(const WidenedViewport& viewport)
{
	if (viewport.fWidened)
	{
		glViewport(viewport.fX - viewport.fWidth / 2, viewport.fY - viewport.fHeight / 2, 2 * viewport.fWidth, 2 * viewport.fHeight);
	}
	else
	{
		glViewport(viewport.fX, viewport.fY, viewport.fWidth, viewport.fHeight);
	}
}

bool FlushesLongDraw(const GLGeometry& geometry, GLsizei count)
{
	return count > kFlushedIndexCount && !geometry.HasIndexBuffer() && GLCommandBuffer::FlushesLongDraws();
}

} // namespace

enum
{
	kFirstExtensionArray = 4
};
static constexpr unsigned kMaxUniformNameLength = 63;

float GLCommandBuffer::Execute(bool)
{
	HandleScope scope;
	void* handle = fNumCommands > 0 ? scope.Encode(static_cast<CommandBuffer*>(this), &CommandBufferHandleKind()) : nullptr;
	GLExtraUniforms extraUniforms;
	fExtraUniforms = &extraUniforms;
	RewindRead();

	ReplayState state = {};
	for (uint32_t i = 0; i < fNumCommands; i++)
	{
		const uint32_t opcode = Read<uint32_t>();
		if (opcode >= kFirstCustomCommand)
		{
			ReplayCustomCommand(opcode, handle);
		}
		else
		{
			ReplayCommand(opcode, state);
		}
	}

	Rewind();
	fExtraUniforms = nullptr;
	for (unsigned i = 0; i < state.fExtensionArrays; i++)
	{
		glDisableVertexAttribArray(kFirstExtensionArray + i);
	}
	GLGeometry::RestoreUserDataArray();
	return fGPUTime;
}

void GLCommandBuffer::ReplayCustomCommand(uint32_t opcode, void* handle)
{
	const uint32_t id = (opcode - kFirstCustomCommand) & 0xFFFF;
	const uint32_t size = Read<uint32_t>();
	const unsigned char* payload = fOffset;
	if (id < (uint32_t)fCustomCommands.Length() && fCustomCommands[id]->reader)
	{
		// A plug-in's own GL calls find the stock arrays as they were before compact batches,
		// and the viewport the target has.
		GLGeometry::RestoreUserDataArray();
		if (sViewport.fWidened)
		{
			WidenedViewport plain = sViewport;
			plain.fWidened = false;
			ApplyViewport(plain);
		}
		fCustomCommands[id]->reader(handle, payload, size);
		if (sViewport.fWidened)
		{
			ApplyViewport(sViewport);
		}
	}
	// An unknown command's payload is skipped too, so the records after it stay in step.
	fOffset += size;
}

void GLCommandBuffer::ReplayUniform(uint32_t type, GLint location, bool viewProjection)
{
	float values[16];
	ReadBytes(values, Uniform::GetNumValues((Uniform::_DataType)type) * sizeof(float));
	if (viewProjection && Uniform::kMat4 == type && sViewport.fWidened)
	{
		// Column-major: the rows that give clip x and y.
		for (int column = 0; column < 4; column++)
		{
			values[4 * column] *= 0.5f;
			values[4 * column + 1] *= 0.5f;
		}
	}
	switch (type)
	{
	case Uniform::kScalar:
		glUniform1f(location, values[0]);
		break;
	case Uniform::kVec2:
		glUniform2fv(location, 1, values);
		break;
	case Uniform::kVec3:
		glUniform3fv(location, 1, values);
		break;
	case Uniform::kVec4:
		glUniform4fv(location, 1, values);
		break;
	case Uniform::kMat3:
		glUniformMatrix3fv(location, 1, GL_FALSE, values);
		break;
	case Uniform::kMat4:
		glUniformMatrix4fv(location, 1, GL_FALSE, values);
		break;
	default:
		break;
	}
}

void GLCommandBuffer::ReplayCapture(const ReplayState& state)
{
	GLTexture* texture = static_cast<GLTexture*>(Read<GPUResource*>());
	const Rect source = Read<Rect>();
	const Rect destination = Read<Rect>();
	Read<uint32_t>();
	Read<uint32_t>();
	if (!texture)
	{
		// Captures into a frame buffer need a blit, which this back end does not offer.
		return;
	}
	const unsigned w = (unsigned)(source.xMax - source.xMin);
	const unsigned h = (unsigned)(source.yMax - source.yMin);
	const int xOffset = destination.xMin < 0.f ? (int)-destination.xMin : 0;
	const int yOffset = destination.yMax > source.yMax ? (int)(destination.yMax - source.yMax) : 0;
	texture->Bind(0);
	glCopyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, (GLint)source.xMin,
		(state.fViewportHeight - (int)h) - (int)source.yMin, (GLsizei)w, (GLsizei)h);
}

void GLCommandBuffer::ReplayVertexFormat(ReplayState& state)
{
	const uint16_t recordedCount = Read<uint16_t>();
	const uint16_t stride = Read<uint16_t>();
	const uint32_t firstVertex = Read<uint32_t>();
	fReplayAttributes.Clear();
	const uint16_t attributeCount = Read<uint16_t>();
	for (uint16_t i = 0; i < attributeCount; i++)
	{
		fReplayAttributes.Append(Read<FormatExtensionList::Attribute>());
	}
	fReplayGroups.Clear();
	const uint16_t groupCount = Read<uint16_t>();
	for (uint16_t i = 0; i < groupCount; i++)
	{
		fReplayGroups.Append(Read<FormatExtensionList::Group>());
	}
	const FormatExtensionList list = FormatExtensionList::FromArrays(fReplayGroups, fReplayAttributes);

	const bool clientArrays = !state.fGeometry || !state.fGeometry->HasVertexBuffer();
	unsigned limit = recordedCount;
	if (clientArrays)
	{
		if (state.fExtensionArrays > limit)
		{
			limit = state.fExtensionArrays;
		}
		state.fExtensionArrays = attributeCount;
	}
	const bool divisors = GLGeometry::SupportsDivisors();
	for (FormatExtensionList::Iterator iter = FormatExtensionList::AllAttributes(&list); !iter.IsDone(); iter.Advance())
	{
		const GLuint array = kFirstExtensionArray + iter.GetAttributeIndex();
		glEnableVertexAttribArray(array);
		if (divisors)
		{
			GLGeometry::VertexAttribDivisor(array, iter.GetGroup()->divisor);
		}
	}
	for (unsigned i = attributeCount; i < limit; i++)
	{
		glDisableVertexAttribArray(kFirstExtensionArray + i);
	}
	if (state.fGeometry)
	{
		state.fGeometry->ResolveVertexFormat(&list, stride, firstVertex, state.fInstanceData, state.fInstanceCount);
	}
	state.fInstanceData = nullptr;
}

void GLCommandBuffer::ReplayDraw(bool indexed, ReplayState& state)
{
	const GLenum mode = Read<uint32_t>();
	const uint32_t first = Read<uint32_t>();
	const GLsizei count = (GLsizei)Read<uint32_t>();
	const bool instanced = state.fInstanceCount > 0 && GLGeometry::SupportsInstancing();
	if (indexed)
	{
		// Without indices there is nothing to draw: a null client pointer would read address 0.
		const GLGeometry* geometry = state.fGeometry;
		if (geometry && geometry->HasIndices())
		{
			const void* indices = geometry->GetIndices(first);
			if (instanced)
			{
				GLGeometry::DrawElementsInstanced(mode, count, geometry->GetIndexType(), indices, (GLsizei)state.fInstanceCount);
			}
			else
			{
				// Long triangle lists go in flushed parts, so the rasteriser draws one part
				// while the next is set up, and in runs of pictures on a software rasteriser.
				const bool triangles = GL_TRIANGLES == mode;
				const bool flushes = triangles && FlushesLongDraw(*geometry, count);
				const GLsizei part = flushes ? kFlushedIndexCount : count;
				const GLsizei run = triangles && DrawsPictureRuns() ? std::min(kPictureRunIndexCount, part) : part;
				for (GLsizei start = 0; start < count; start += part)
				{
					const GLsizei end = std::min<GLsizei>(start + part, count);
					for (GLsizei done = start; done < end; done += run)
					{
						glDrawElements(mode, std::min<GLsizei>(run, end - done), geometry->GetIndexType(), geometry->GetIndices(first + (unsigned)done));
					}
					if (flushes)
					{
						glFlush();
					}
				}
			}
		}
	}
	else
	{
		instanced ? GLGeometry::DrawArraysInstanced(mode, (GLint)first, count, (GLsizei)state.fInstanceCount)
				  : glDrawArrays(mode, (GLint)first, count);
	}
	state.fInstanceCount = 0;
}

void GLCommandBuffer::ReplayCommand(uint32_t opcode, ReplayState& state)
{
	switch (opcode)
	{
	case kBindFrameBufferObject:
	{
		GLFrameBufferObject* fbo = static_cast<GLFrameBufferObject*>(Read<GPUResource*>());
		const bool asDrawBuffer = 0 != Read<uint8_t>();
		if (fbo)
		{
			fbo->Bind(asDrawBuffer);
		}
		break;
	}
	case kUnbindFrameBufferObject:
		glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)fDefaultFBO);
		break;
	case kCaptureRect:
		ReplayCapture(state);
		break;
	case kBindGeometry:
		state.fGeometry = static_cast<GLGeometry*>(Read<GPUResource*>());
		if (state.fGeometry)
		{
			state.fGeometry->Bind();
		}
		break;
	case kBindTexture:
	{
		const uint32_t unit = Read<uint32_t>();
		GLTexture* texture = static_cast<GLTexture*>(Read<GPUResource*>());
		if (texture)
		{
			texture->Bind(unit);
		}
		break;
	}
	case kBindProgram:
	{
		fReplayVersion = (Program::_Version)Read<uint32_t>();
		GLProgram* program = static_cast<GLProgram*>(Read<GPUResource*>());
		if (program)
		{
			program->Bind(fReplayVersion);
			program->GetExtraUniformsInfo(fReplayVersion, *fExtraUniforms);
		}
		break;
	}
	case kBindInstancing:
		state.fInstanceCount = Read<uint32_t>();
		state.fInstanceData = Read<const Geometry::Vertex*>();
		break;
	case kBindVertexFormat:
		ReplayVertexFormat(state);
		break;
	case kEnableBlend:
		glEnable(GL_BLEND);
		break;
	case kDisableBlend:
		glDisable(GL_BLEND);
		break;
	case kSetBlendFunction:
	{
		const GLenum srcColor = Read<uint32_t>();
		const GLenum dstColor = Read<uint32_t>();
		const GLenum srcAlpha = Read<uint32_t>();
		const GLenum dstAlpha = Read<uint32_t>();
		glBlendFuncSeparate(srcColor, dstColor, srcAlpha, dstAlpha);
		break;
	}
	case kSetBlendEquation:
		glBlendEquation(Read<uint32_t>());
		break;
	case kSetViewport:
	{
		const GLint x = Read<int32_t>();
		const GLint y = Read<int32_t>();
		const GLsizei width = Read<int32_t>();
		const GLsizei height = Read<int32_t>();
		sViewport = {x, y, width, height, WidensViewport(width, height)};
		ApplyViewport(sViewport);
		state.fViewportHeight = height;
		break;
	}
	case kEnableScissor:
		glEnable(GL_SCISSOR_TEST);
		break;
	case kDisableScissor:
		glDisable(GL_SCISSOR_TEST);
		break;
	case kSetScissorRegion:
	{
		const GLint x = Read<int32_t>();
		const GLint y = Read<int32_t>();
		const GLsizei width = Read<int32_t>();
		const GLsizei height = Read<int32_t>();
		glScissor(x, y, width, height);
		break;
	}
	case kEnableMultisample:
	case kDisableMultisample:
		break;
	case kClearDepth:
		glClearDepthf(Read<float>());
		state.fClearDepth = true;
		break;
	case kClearStencil:
		glClearStencil((GLint)Read<uint32_t>());
		state.fClearStencil = true;
		break;
	case kClear:
	{
		const float r = Read<float>();
		const float g = Read<float>();
		const float b = Read<float>();
		const float a = Read<float>();
		glClearColor(r, g, b, a);
		glClear(GL_COLOR_BUFFER_BIT | (state.fClearDepth ? GL_DEPTH_BUFFER_BIT : 0) | (state.fClearStencil ? GL_STENCIL_BUFFER_BIT : 0));
		state.fClearDepth = state.fClearStencil = false;
		break;
	}
	case kDraw:
		ReplayDraw(false, state);
		break;
	case kDrawIndexed:
		ReplayDraw(true, state);
		break;
	default:
		if (opcode >= kBindUniformBySlot)
		{
			GLProgram* program = static_cast<GLProgram*>(Read<GPUResource*>());
			const uint32_t slot = Read<uint32_t>();
			const GLint location = program && slot < kNumUniformSlots ? program->GetUniformLocation(slot, fReplayVersion) : -1;
			ReplayUniform(opcode - kBindUniformBySlot, location, kViewProjectionSlot == slot);
		}
		else
		{
			const GLint location = Read<int32_t>();
			ReplayUniform(opcode - kBindUniformByLocation, location, false);
		}
		break;
	}
}

bool GLCommandBuffer::WriteNamedUniform(const char* name, const void* data, unsigned size)
{
	if (!fExtraUniforms)
	{
		Vyr_Log("No shader bound yet");
		return false;
	}
	if (!name || !data)
	{
		return false;
	}
	const size_t length = strlen(name);
	if (length > kMaxUniformNameLength)
	{
		Vyr_Log("ERROR: Uniform name is %i characters long, maximum length is %i", (int)length, (int)kMaxUniformNameLength);
		return false;
	}
	GLint count = 0;
	GLenum type = 0;
	const GLint location = fExtraUniforms->Find(name, count, type);
	if (location < 0)
	{
		Vyr_Log("WARNING: Unable to write to uniform `%s`'s range", name);
		return false;
	}
	const float* values = (const float*)data;
	auto elements = [&](unsigned elementSize)
	{ return (GLsizei)((unsigned)count < size / elementSize ? (unsigned)count : size / elementSize); };
	switch (type)
	{
	case GL_FLOAT:
		glUniform1fv(location, elements(4), values);
		break;
	case GL_FLOAT_VEC2:
		glUniform2fv(location, elements(8), values);
		break;
	case GL_FLOAT_VEC3:
		glUniform3fv(location, elements(12), values);
		break;
	case GL_FLOAT_VEC4:
		glUniform4fv(location, elements(16), values);
		break;
	case GL_FLOAT_MAT2:
		glUniformMatrix2fv(location, elements(16), GL_FALSE, values);
		break;
	case GL_FLOAT_MAT3:
		glUniformMatrix3fv(location, elements(36), GL_FALSE, values);
		break;
	case GL_FLOAT_MAT4:
		glUniformMatrix4fv(location, elements(64), GL_FALSE, values);
		break;
	default:
		break;
	}
	return true;
}

} // namespace Vyr
