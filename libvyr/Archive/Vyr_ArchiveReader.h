// Vyr::ArchiveReader: a cursor over the bytes of a mapped archive. Every read is checked
// against the end of the bytes: a read that does not fit fails and leaves the cursor in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vyr
{

class ArchiveReader
{
public:
	// The first word of every archive: 'a', 'x', 'v', 1.
	static constexpr uint32_t kHeader = 0x01767861;

	ArchiveReader();

	// Accepts data longer than 4 bytes that starts with the header; the cursor then stands after it.
	bool Initialize(const void* data, size_t length);
	bool IsValid() const { return fValid; }

	bool ReadUnsignedInt(uint32_t& value);
	// A tag word and the length word that follows it.
	bool ReadTag(uint32_t& tag, uint32_t& length);
	// A length word, then that many name bytes, their NUL and the padding to a multiple of 4.
	// Returns the name (NUL-terminated inside the data) or null.
	const char* ReadString(uint32_t& nameLength);
	// A size word, then the payload and its padding. Returns the payload or null.
	// The padding after the last payload may be missing; the payload itself must be there.
	const uint8_t* ReadData(uint32_t& size);

	// Absolute offsets count from the start, relative ones from the cursor. Refused, leaving the
	// cursor in place, when the result falls before the start or at or beyond the end.
	bool Seek(int64_t offset, bool absolute);

	size_t GetPosition() const { return fCursor; }
	size_t GetLength() const { return fLength; }

private:
	bool Fits(uint64_t count) const { return count <= fLength - fCursor; }
	static uint32_t WordAt(const uint8_t* p);

	const uint8_t* fStart;
	size_t fLength;
	size_t fCursor;
	bool fValid;
};

} // namespace Vyr
