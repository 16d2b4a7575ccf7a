/*
 * Turns drawing and state calls into RecordedCommand entries. The overrides go through Record,
 * which appends a zeroed entry to fCommands and returns it for the caller to fill in args, values
 * or blend. Execute copies fCommands to fExecuted, then empties fCommands for the next round.
 * Custom commands are registered separately by AddCommand and outlast Execute; their position in
 * that list is the id that IssueCommand takes.
 */
#include "Renderer/Recording/Vyr_RecordingCommandBuffer.h"

#include "Renderer/Vyr_FormatExtensionList.h"
#include "Core/Vyr_Rect.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <cstring>

namespace Vyr
{

const char*
RecordedCommand::NameForOp(Op op)
{
	// Indexed directly by op, so the names must stay in the order of the Op enumerators: kDraw is
	// 18, and entry 18 counted from 0 is Draw. A new Op needs its name at the same position.
	static const char* const kNames[] =
		{
			"BindFrameBufferObject",
			"CaptureRect",
			"BindGeometry",
			"BindTexture",
			"BindUniform",
			"BindProgram",
			"BindInstancing",
			"BindVertexFormat",
			"SetBlendEnabled",
			"SetBlendFunction",
			"SetBlendEquation",
			"SetViewport",
			"SetScissorEnabled",
			"SetScissorRegion",
			"SetMultisampleEnabled",
			"ClearDepth",
			"ClearStencil",
			"Clear",
			"Draw",
			"DrawIndexed",
			"IssueCommand",
			"ClearUserUniforms",
		};
	return kNames[op];
}

RecordingCommandBuffer::RecordingCommandBuffer(Vyr_Allocator* allocator) :
	CommandBuffer(allocator),
	fCommands(allocator),
	fExecuted(allocator),
	fCustomCommands(allocator),
	fInitializeCount(0),
	fExecuteCount(0),
	fHasBlit(false),
	fVertexAttributes{16, true, true, true, false, nullptr}
{
}

// One flag answers both questions, so a blit that exists can also scale. canScale may be null.
bool RecordingCommandBuffer::HasFramebufferBlit(bool* canScale) const
{
	if (canScale)
	{
		*canScale = fHasBlit;
	}
	return fHasBlit;
}

void RecordingCommandBuffer::GetVertexAttributes(VertexAttributeSupport& support) const
{
	support = fVertexAttributes;
}

// The reference points into fCommands; fill it in before the next Record, since growing the array
// may move its entries.
RecordedCommand&
RecordingCommandBuffer::Record(RecordedCommand::Op op, const void* object)
{
	RecordedCommand command;
	// Zeroing makes the slots an op does not use read as 0. It would also wipe anything a
	// BlendMode constructor set, so blend is assigned afresh below.
	memset((void*)&command, 0, sizeof(command));
	command.op = op;
	command.object = object;
	command.blend = BlendMode();
	fCommands.Append(command);
	++fNumCommands;
	return fCommands[fCommands.Length() - 1];
}

void RecordingCommandBuffer::ClearUserUniforms()
{
	Record(RecordedCommand::kClearUserUniforms, nullptr);
}

void RecordingCommandBuffer::BindFrameBufferObject(FrameBufferObject* fbo, bool asDrawBuffer)
{
	Record(RecordedCommand::kBindFrameBufferObject, fbo).args[0] = asDrawBuffer;
}

void RecordingCommandBuffer::CaptureRect(FrameBufferObject* fbo, Texture& texture, const Rect& source, const Rect& destination)
{
	// The source corner goes in args 0 and 1, the destination corner in 2 and 3; fbo and the
	// maximum corners are not recorded.
	RecordedCommand& command = Record(RecordedCommand::kCaptureRect, &texture);
	command.args[0] = (int)source.xMin;
	command.args[1] = (int)source.yMin;
	command.args[2] = (int)destination.xMin;
	command.args[3] = (int)destination.yMin;
}

void RecordingCommandBuffer::BindGeometry(Geometry* geometry)
{
	Record(RecordedCommand::kBindGeometry, geometry);
}

void RecordingCommandBuffer::BindTexture(Texture* texture, unsigned unit)
{
	Record(RecordedCommand::kBindTexture, texture).args[0] = (int)unit;
}

void RecordingCommandBuffer::BindUniform(Uniform* uniform, unsigned index)
{
	Record(RecordedCommand::kBindUniform, uniform).args[0] = (int)index;
}

void RecordingCommandBuffer::BindProgram(Program* program, Program::_Version version)
{
	Record(RecordedCommand::kBindProgram, program).args[0] = (int)version;
	// More than a record: the program's shader resource is also passed on, or null when there is
	// no program.
	AcquireTimeTransform(program ? program->GetShaderResource() : nullptr);
}

void RecordingCommandBuffer::BindInstancing(unsigned count, Geometry::Vertex* instanceData)
{
	RecordedCommand& command = Record(RecordedCommand::kBindInstancing, instanceData);
	command.args[0] = (int)count;
}

void RecordingCommandBuffer::BindVertexFormat(FormatExtensionList* list, unsigned short attributeCount, unsigned short stride, unsigned firstVertex)
{
	RecordedCommand& command = Record(RecordedCommand::kBindVertexFormat, nullptr);
	command.args[0] = (int)attributeCount;
	command.args[1] = (int)stride;
	command.args[2] = (int)firstVertex;
	// The list itself is not kept; a null list and one without attributes both record 0 here.
	command.args[3] = list ? (int)list->GetAttributeCount() : 0;
}

void RecordingCommandBuffer::SetBlendEnabled(bool enabled)
{
	Record(RecordedCommand::kSetBlendEnabled, nullptr).args[0] = enabled;
}

void RecordingCommandBuffer::SetBlendFunction(const BlendMode& mode)
{
	Record(RecordedCommand::kSetBlendFunction, nullptr).blend = mode;
}

void RecordingCommandBuffer::SetBlendEquation(RenderTypes::_BlendEquation equation)
{
	Record(RecordedCommand::kSetBlendEquation, nullptr).args[0] = (int)equation;
}

void RecordingCommandBuffer::SetViewport(int x, int y, int width, int height)
{
	RecordedCommand& command = Record(RecordedCommand::kSetViewport, nullptr);
	command.args[0] = x;
	command.args[1] = y;
	command.args[2] = width;
	command.args[3] = height;
}

void RecordingCommandBuffer::SetScissorEnabled(bool enabled)
{
	Record(RecordedCommand::kSetScissorEnabled, nullptr).args[0] = enabled;
}

void RecordingCommandBuffer::SetScissorRegion(int x, int y, int width, int height)
{
	RecordedCommand& command = Record(RecordedCommand::kSetScissorRegion, nullptr);
	command.args[0] = x;
	command.args[1] = y;
	command.args[2] = width;
	command.args[3] = height;
}

void RecordingCommandBuffer::SetMultisampleEnabled(bool enabled)
{
	Record(RecordedCommand::kSetMultisampleEnabled, nullptr).args[0] = enabled;
}

void RecordingCommandBuffer::ClearDepth(float depth)
{
	// Kept in values, as args would drop the fraction.
	Record(RecordedCommand::kClearDepth, nullptr).values[0] = depth;
}

void RecordingCommandBuffer::ClearStencil(unsigned stencil)
{
	Record(RecordedCommand::kClearStencil, nullptr).args[0] = (int)stencil;
}

void RecordingCommandBuffer::Clear(float r, float g, float b, float a)
{
	RecordedCommand& command = Record(RecordedCommand::kClear, nullptr);
	command.values[0] = r;
	command.values[1] = g;
	command.values[2] = b;
	command.values[3] = a;
}

void RecordingCommandBuffer::Draw(unsigned offset, unsigned count, Geometry::_Mode mode)
{
	RecordedCommand& command = Record(RecordedCommand::kDraw, nullptr);
	command.args[0] = (int)offset;
	command.args[1] = (int)count;
	command.args[2] = (int)mode;
}

void RecordingCommandBuffer::DrawIndexed(unsigned offset, unsigned count, Geometry::_Mode mode)
{
	RecordedCommand& command = Record(RecordedCommand::kDrawIndexed, nullptr);
	command.args[0] = (int)offset;
	command.args[1] = (int)count;
	command.args[2] = (int)mode;
}

// Stores the pointer alone, so the command must outlive its use through this buffer.
void RecordingCommandBuffer::AddCommand(const OrvaneCommand* command)
{
	fCustomCommands.Append(command);
}

void RecordingCommandBuffer::IssueCommand(unsigned short id, const void* data, unsigned size)
{
	// After two AddCommand calls, id 1 finds the second command and id 2 finds none; the call is
	// still recorded, with a null object. The data pointer is dropped and just its size kept.
	const OrvaneCommand* custom = id < fCustomCommands.Length() ? fCustomCommands[id] : nullptr;
	RecordedCommand& command = Record(RecordedCommand::kIssueCommand, custom);
	command.args[0] = (int)id;
	command.args[1] = (int)size;
}

float RecordingCommandBuffer::Execute(bool)
{
	// Copy before clearing, or the batch is lost; the previous contents of fExecuted are replaced.
	fExecuted = fCommands;
	fCommands.Clear();
	Rewind();
	++fExecuteCount;
	// Nothing is sent to a GPU here, so the measuring flag is ignored and the result is 0 each
	// time.
	return 0.f;
}

} // namespace Vyr
