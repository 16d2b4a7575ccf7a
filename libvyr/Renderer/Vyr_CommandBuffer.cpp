/*
 * Keeps a growing byte stream, written at fBytesUsed and read at fOffset, and tracks the time
 * transform that shader resources use. PrepareTimeTransforms has to come before a frame's first
 * AcquireTimeTransform, since it clears the pointers left by the frame before.
 */
#include "Renderer/Vyr_CommandBuffer.h"

#include "Renderer/Vyr_ShaderResource.h"

#include <algorithm>
#include <cstring>

namespace Vyr
{

CommandBuffer::CommandBuffer(Vyr_Allocator* allocator) :
	fAllocator(allocator),
	fBuffer(nullptr),
	fOffset(nullptr),
	fNumCommands(0),
	fBytesAllocated(0),
	fBytesUsed(0),
	fDefaultTimeTransform(),
	fCurrentTimeTransform(nullptr),
	fPreviousTimeTransform(nullptr),
	fUsesTime(false)
{
}

CommandBuffer::~CommandBuffer()
{
	Vyr_Free(fAllocator, fBuffer);
}

void CommandBuffer::WriteBytes(const void* data, size_t size)
{
	const size_t needed = (size_t)fBytesUsed + size;
	if (needed > fBytesAllocated)
	{
		// Grows to twice the bytes in use, or to the exact need if larger: with 100 bytes used and
		// none free, a write of 8 gives max(108, 200) = 200.
		const size_t capacity = std::max(needed, fBytesUsed > 0 ? 2 * (size_t)fBytesUsed : (size_t)4);
		unsigned char* buffer = (unsigned char*)Vyr_Malloc(fAllocator, capacity);
		if (fBytesUsed > 0)
		{
			memcpy(buffer, fBuffer, fBytesUsed);
		}
		// The read position is carried over as a distance, because the old block is freed next.
		fOffset = buffer + (fOffset ? fOffset - fBuffer : 0);
		Vyr_Free(fAllocator, fBuffer);
		fBuffer = buffer;
		fBytesAllocated = (uint32_t)capacity;
	}
	if (size > 0)
	{
		memcpy(fBuffer + fBytesUsed, data, size);
	}
	fBytesUsed = (uint32_t)needed;
}

void CommandBuffer::ReadBytes(void* data, size_t size)
{
	memcpy(data, fOffset, size);
	fOffset += size;
}

void CommandBuffer::Rewind()
{
	fBytesUsed = 0;
	fNumCommands = 0;
	fOffset = fBuffer;
}

void CommandBuffer::PrepareTimeTransforms(const TimeTransform* frameDefault)
{
	fDefaultTimeTransform = frameDefault ? *frameDefault : TimeTransform();
	fCurrentTimeTransform = nullptr;
	fPreviousTimeTransform = nullptr;
	fUsesTime = false;
}

void CommandBuffer::AcquireTimeTransform(const ShaderResource* resource)
{
	fUsesTime = resource && resource->IsTimeDependent();
	// A resource without time dependence leaves both transform pointers as they were.
	if (fUsesTime)
	{
		fPreviousTimeTransform = fCurrentTimeTransform;
		if (resource->GetTimeTransform())
		{
			fCurrentTimeTransform = resource->GetTimeTransform();
		}
		else
		{
			fCurrentTimeTransform = fDefaultTimeTransform.HasFunc() ? &fDefaultTimeTransform : nullptr;
		}
	}
}

} // namespace Vyr
