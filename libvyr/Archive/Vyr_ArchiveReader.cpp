/*
 * Steps through the words, names and payloads of an archive held in memory, returning pointers
 * into those bytes. Initialize has to succeed first, as it sets the bounds and puts the cursor
 * after the header. The cursor stays at or below the length, so the subtraction in the bounds
 * check cannot wrap.
 */
#include "Archive/Vyr_ArchiveReader.h"

namespace Vyr
{

namespace
{

uint64_t Padded(uint64_t count)
{
	// Rounds up to a multiple of 4 (5 gives 8, 8 stays 8), in 64 bits so that a count near 2^32
	// does not wrap to a small span.
	return (count + 3) & ~uint64_t(3);
}

} // namespace

ArchiveReader::ArchiveReader() :
	fStart(nullptr),
	fLength(0),
	fCursor(0),
	fValid(false)
{
}

uint32_t ArchiveReader::WordAt(const uint8_t* p)
{
	// Assembled byte by byte as little-endian, so neither the alignment of p nor the machine's
	// byte order matters.
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ArchiveReader::Initialize(const void* data, size_t length)
{
	fValid = false;
	fStart = static_cast<const uint8_t*>(data);
	fLength = 0;
	fCursor = 0;
	if (data == nullptr || length <= 4 || WordAt(fStart) != kHeader)
	{
		fStart = nullptr;
		return false;
	}
	fLength = length;
	fCursor = 4;
	fValid = true;
	return true;
}

bool ArchiveReader::ReadUnsignedInt(uint32_t& value)
{
	if (!fValid || !Fits(4))
	{
		return false;
	}
	value = WordAt(fStart + fCursor);
	fCursor += 4;
	return true;
}

bool ArchiveReader::ReadTag(uint32_t& tag, uint32_t& length)
{
	if (!fValid || !Fits(8))
	{
		return false;
	}
	tag = WordAt(fStart + fCursor);
	length = WordAt(fStart + fCursor + 4);
	fCursor += 8;
	return true;
}

const char* ArchiveReader::ReadString(uint32_t& nameLength)
{
	if (!fValid || !Fits(4))
	{
		return nullptr;
	}
	const uint32_t length = WordAt(fStart + fCursor);
	// The NUL is counted before padding: a 3-letter name spans 4 + 4 bytes, a 4-letter name 4 + 8.
	const uint64_t span = 4 + Padded(uint64_t(length) + 1);
	if (!Fits(span))
	{
		return nullptr;
	}
	const char* name = reinterpret_cast<const char*>(fStart + fCursor + 4);
	if (name[length] != '\0')
	{
		return nullptr;
	}
	nameLength = length;
	fCursor += span;
	return name;
}

const uint8_t* ArchiveReader::ReadData(uint32_t& size)
{
	if (!fValid || !Fits(4))
	{
		return nullptr;
	}
	const uint32_t count = WordAt(fStart + fCursor);
	if (!Fits(4 + uint64_t(count)))
	{
		return nullptr;
	}
	const uint8_t* payload = fStart + fCursor + 4;
	const uint64_t span = 4 + Padded(count);
	// With the final padding absent, the cursor stops at the end instead of passing it.
	fCursor = Fits(span) ? fCursor + span : fLength;
	size = count;
	return payload;
}

bool ArchiveReader::Seek(int64_t offset, bool absolute)
{
	if (!fValid)
	{
		return false;
	}
	int64_t target = offset;
	if (!absolute)
	{
		// Compared as distances before adding, so an extreme offset cannot overflow the sum.
		if (offset < -int64_t(fCursor) || offset >= int64_t(fLength - fCursor))
		{
			return false;
		}
		target = int64_t(fCursor) + offset;
	}
	if (target < 0 || uint64_t(target) >= fLength)
	{
		return false;
	}
	fCursor = size_t(target);
	return true;
}

} // namespace Vyr
