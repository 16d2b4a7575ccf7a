/*
 * Lets plugins extend the renderer with custom commands, state blocks and geometry writers. State
 * blocks live in three byte arrays of equal layout: callers write the pending one,
 * CollectDirtyStateBlocks compares it with the current one, and SendDirtyStateBlocks makes the
 * changes current and reports them through callbacks. Geometry writers form an ordered list that
 * WriteGeometry runs when vertices are copied; a GeometryWriterRAII scope may add to it, and its
 * end takes the additions out again. Changes to that list refresh the flags that let copying fall
 * back to a plain memcpy.
 */
#include "Renderer/Vyr_Renderer.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_HandleScope.h"

#include <algorithm>
#include <cstring>

namespace Vyr
{

// Keeps registration numbers within uint16_t, with 0 left free to report a full list.
static constexpr int32_t kMaxRegistrations = 0xFFFF;

const HandleKind&
RendererHandleKind()
{
	// Built on first use and then kept, so its address, which CallStateBlock passes along, stays
	// the same.
	static const HandleKind sKind("Renderer");
	return sKind;
}

const HandleKind&
CommandBufferHandleKind()
{
	static const HandleKind sKind("CommandBuffer");
	return sKind;
}

// Custom commands

uint16_t
Renderer::AddCustomCommand(const OrvaneCommand& command)
{
	if (fCustomCommands.Length() >= kMaxRegistrations)
	{
		return 0;
	}
	// The command buffer and fCustomCommands get the same copy, so the caller's own struct need
	// not outlive the call.
	OrvaneCommand* copy = new OrvaneCommand(command);
	fBackCommandBuffer->AddCommand(copy);
	fCustomCommands.Append(copy);
	// The number returned is the length after appending, so the first command gets 1, while
	// IssueCustomCommand takes an index that starts at 0.
	return (uint16_t)fCustomCommands.Length();
}

bool Renderer::IssueCustomCommand(unsigned short index, const void* data, unsigned size)
{
	if (index >= fCustomCommands.Length())
	{
		return false;
	}
	fBackCommandBuffer->IssueCommand(index, data, size);
	return true;
}

// State blocks

uint16_t
Renderer::AddStateBlock(const OrvaneStateBlock& block)
{
	if (fStateBlocks.Length() >= kMaxRegistrations)
	{
		return 0;
	}
	StateBlockRecord record;
	record.fStateDirty = block.stateDirty;
	record.fRestore = block.restore;
	record.fUserData = block.userData;
	// Blocks are packed back to back: sizes 16 and 8 give offsets 0 and 16 and a total of 24.
	record.fOffset = fStateBlocks.IsEmpty() ? 0 : fStateBlocks[fStateBlocks.Length() - 1].fOffset + fStateBlocks[fStateBlocks.Length() - 1].fSize;
	record.fSize = block.blockSize;
	record.fHasDefault = 0 != block.hasDefault;

	const int32_t end = (int32_t)(record.fOffset + record.fSize);
	// The three arrays grow together, so one offset finds a block in each of them.
	fDefaultBlockContents.Expand(end);
	fCurrentBlockContents.Expand(end);
	fPendingBlockContents.Expand(end);
	if (block.defaultContents && record.fSize > 0)
	{
		memcpy(fDefaultBlockContents.WriteAccess() + record.fOffset, block.defaultContents, record.fSize);
		memcpy(fCurrentBlockContents.WriteAccess() + record.fOffset, block.defaultContents, record.fSize);
		memcpy(fPendingBlockContents.WriteAccess() + record.fOffset, block.defaultContents, record.fSize);
	}
	fStateBlocks.Append(record);
	return (uint16_t)fStateBlocks.Length();
}

// Hands out a pointer into the pending contents. Registering another block may move that array, so
// the pointer should not be kept.
bool Renderer::GetStateBlockInfo(unsigned short index, unsigned char*& bytes, unsigned& size, bool forWriting)
{
	if (index >= fStateBlocks.Length())
	{
		return false;
	}
	const StateBlockRecord& record = fStateBlocks[index];
	bytes = fPendingBlockContents.WriteAccess() + record.fOffset;
	size = record.fSize;
	// The flag is set before the caller writes, and the later comparison decides whether anything
	// really changed.
	if (forWriting && size > 0)
	{
		fStateBlocksDirty = true;
	}
	return true;
}

void Renderer::CollectDirtyStateBlocks()
{
	if (!fStateBlocksDirty)
	{
		return;
	}
	fStateBlocksDirty = false;
	fDirtyBlocks.Clear();
	for (int32_t i = 0; i < fStateBlocks.Length(); i++)
	{
		const StateBlockRecord& record = fStateBlocks[i];
		// Compares with what was last sent, so a value changed and then changed back causes no
		// callback.
		if (0 != memcmp(fCurrentBlockContents.ReadAccess() + record.fOffset, fPendingBlockContents.ReadAccess() + record.fOffset, record.fSize))
		{
			fDirtyBlocks.Append((uint16_t)i);
		}
	}
}

void Renderer::CallStateBlock(const StateBlockRecord& record, OrvaneStateBlockCallback callback, const unsigned char* newContents, const unsigned char* oldContents, bool restore)
{
	if (!callback)
	{
		return;
	}
	// Plugins receive handles instead of the objects' own pointers, encoded in a scope that ends
	// with this call.
	HandleScope scope;
	void* bufferHandle = scope.Encode(fBackCommandBuffer, &CommandBufferHandleKind());
	void* rendererHandle = scope.Encode(this, &RendererHandleKind());
	callback(bufferHandle, rendererHandle, newContents, oldContents, record.fSize, restore ? 1 : 0, record.fUserData);
}

void Renderer::SendDirtyStateBlocks()
{
	Array<unsigned char> previous(fAllocator);
	for (uint16_t index : fDirtyBlocks)
	{
		const StateBlockRecord& record = fStateBlocks[index];
		unsigned char* current = fCurrentBlockContents.WriteAccess() + record.fOffset;
		previous.Clear();
		previous.Expand((int32_t)record.fSize);
		// The old bytes are set aside before being overwritten, because the callback gets both the
		// new and the old contents.
		memcpy(previous.WriteAccess(), current, record.fSize);
		memcpy(current, fPendingBlockContents.ReadAccess() + record.fOffset, record.fSize);
		CallStateBlock(record, record.fStateDirty, current, previous.ReadAccess(), false);
	}
	fDirtyBlocks.Clear();
}

void Renderer::RestoreStateBlocks()
{
	for (const StateBlockRecord& record : fStateBlocks)
	{
		const unsigned char* defaults = fDefaultBlockContents.ReadAccess() + record.fOffset;
		const unsigned char* current = fCurrentBlockContents.ReadAccess() + record.fOffset;
		if (0 != memcmp(defaults, current, record.fSize))
		{
			// A block without a restore callback gets its stateDirty callback, with the defaults
			// as the new contents. This runs before the arrays are reset below, since the current
			// bytes are passed as the old ones.
			CallStateBlock(record, record.fRestore ? record.fRestore : record.fStateDirty, defaults, current, true);
		}
	}
	if (!fDefaultBlockContents.IsEmpty())
	{
		const size_t length = (size_t)fDefaultBlockContents.Length();
		memcpy(fCurrentBlockContents.WriteAccess(), fDefaultBlockContents.ReadAccess(), length);
		// Pending changes that were never sent are dropped here as well.
		memcpy(fPendingBlockContents.WriteAccess(), fDefaultBlockContents.ReadAccess(), length);
	}
	fDirtyBlocks.Clear();
	fStateBlocksDirty = false;
}

// Geometry writers

void Renderer::SetGeometryWriters(const GeometryWriter* writers, unsigned count)
{
	// A list is recognised by its address alone, which makes asking for the same list again cheap.
	if (0 != count && writers && writers == fLastGeometryWriterList)
	{
		return;
	}
	if (!writers && fDefaultWriterList)
	{
		return; // Every plain draw asks for the list it already has.
	}
	fGeometryWriters.Clear();
	if (!writers)
	{
		GeometryWriter copy = GeometryWriter::CopyGeometryWriter();
		copy.fSaved = copy.fMask;
		fGeometryWriters.Append(copy);
		fLastGeometryWriterList = &GeometryWriter::CopyGeometryWriter();
		UpdateWriterFastPath();
		return;
	}
	for (unsigned i = 0; i < count; i++)
	{
		GeometryWriter copy = writers[i];
		// Keeps the writer's original mask beside the kMustBeLast flag, so that RemoveWriterScope
		// can undo what AddGeometryWriter takes from fMask.
		copy.fSaved = (uint16_t)((copy.fSaved & GeometryWriter::kMustBeLast) | (copy.fMask & GeometryWriter::kSavedMaskBits));
		fGeometryWriters.Append(copy);
	}
	fLastGeometryWriterList = writers;
	UpdateWriterFastPath();
}

// Whether the writers are what SetGeometryWriters(nullptr, ...) sets up.
bool Renderer::IsDefaultWriterList() const
{
	const GeometryWriter& copy = GeometryWriter::CopyGeometryWriter();
	if (fLastGeometryWriterList != &copy || 1 != fGeometryWriters.Length())
	{
		return false;
	}
	const GeometryWriter& only = fGeometryWriters[0];
	// The masks are compared too, because an added writer may have taken components from this one.
	return only.fContext == copy.fContext && only.fWriter == copy.fWriter && only.fMask == copy.fMask && only.fSaved == copy.fMask && only.fOffset == copy.fOffset && only.fComponentCount == copy.fComponentCount && only.fIsFloat == copy.fIsFloat;
}

void Renderer::UpdateWriterFastPath()
{
	const GeometryWriter& copy = GeometryWriter::CopyGeometryWriter();
	// Has to be refreshed after each change to the list: while it is set, WriteGeometry,
	// AppendQuad and the compact batches bypass the writers altogether.
	fOnlyDefaultWriter = 1 == fGeometryWriters.Length() && fGeometryWriters[0].fWriter == copy.fWriter && !fGeometryWriters[0].fContext && 0 == fGeometryWriters[0].fOffset;
	fDefaultWriterList = IsDefaultWriterList();
}

// Works only inside a GeometryWriterRAII scope and returns false otherwise. The saved mask stays
// empty, which marks the writer as temporary for RemoveWriterScope.
bool Renderer::AddGeometryWriter(const GeometryWriter& writer, bool mustBeLast)
{
	if (!fWritersAccepted)
	{
		return false;
	}
	GeometryWriter copy = writer;
	copy.fSaved = 0;
	if (mustBeLast)
	{
		copy.fSaved = GeometryWriter::kMustBeLast;
		fGeometryWriters.Append(copy);
		UpdateWriterFastPath();
		return true;
	}
	int32_t firstLast = fGeometryWriters.Length();
	for (int32_t i = 0; i < fGeometryWriters.Length(); i++)
	{
		if (fGeometryWriters[i].fSaved & GeometryWriter::kMustBeLast)
		{
			firstLast = i;
			break;
		}
	}
	for (int32_t i = 0; i < firstLast; i++)
	{
		// The new writer takes over its components from those ahead of it: a mask of 0111 loses
		// bit 0100 and becomes 0011. Writers from the first kMustBeLast one onwards keep theirs.
		fGeometryWriters[i].fMask &= (uint16_t)~writer.fMask;
	}
	fGeometryWriters.Insert(firstLast, copy);
	UpdateWriterFastPath();
	return true;
}

Renderer::GeometryWriterRAII::GeometryWriterRAII(Renderer& renderer) :
	fRenderer(renderer)
{
	fRenderer.fWritersAccepted = true;
}

Renderer::GeometryWriterRAII::~GeometryWriterRAII()
{
	fRenderer.fWritersAccepted = false;
	fRenderer.RemoveWriterScope();
}

void Renderer::RemoveWriterScope()
{
	int32_t i = 0;
	for (; i < fGeometryWriters.Length(); i++)
	{
		GeometryWriter& writer = fGeometryWriters[i];
		const uint16_t saved = writer.fSaved & GeometryWriter::kSavedMaskBits;
		// Stops at the first writer without a saved mask; that one and all after it are removed
		// below.
		if (0 == saved)
		{
			break;
		}
		// Installed writers keep their saved mask, so every later scope can restore it too.
		writer.fMask = saved;
	}
	fGeometryWriters.Remove(i, fGeometryWriters.Length() - i);
	UpdateWriterFastPath();
}

void Renderer::WriteGeometry(void* destination, const void* source, unsigned stride, unsigned first, unsigned count, unsigned short mask) const
{
	if (fOnlyDefaultWriter)
	{
		// With only the default writer the mask is ignored and whole strides are copied.
		memcpy(destination, (const unsigned char*)source + (size_t)first * stride, (size_t)count * stride);
		return;
	}
	for (const GeometryWriter& writer : fGeometryWriters)
	{
		if (0 == (writer.fMask & mask))
		{
			continue;
		}
		const void* from = writer.fContext
			? writer.fContext
			: (const unsigned char*)source + (size_t)first * stride + writer.fOffset;
		// A writer with a context reads from it instead of the vertices. Its source stride is 0
		// and its pointer is not advanced by first, which is passed to the writer instead.
		const GeometryWriter::Layout layout = {writer.fComponentCount, writer.fContext ? 0U : stride, stride, writer.fIsFloat};
		writer.fWriter((unsigned char*)destination + writer.fOffset, from, layout, first, count);
	}
}

} // namespace Vyr
