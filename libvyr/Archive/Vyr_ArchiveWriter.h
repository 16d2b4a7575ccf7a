// Vyr::ArchiveWriter: writes archive words least significant byte first, so the output
// is little-endian on any host, with the zero padding records need.
#pragma once

#include <cstdint>
#include <cstdio>

namespace Vyr
{

class ArchiveWriter
{
public:
	ArchiveWriter();
	~ArchiveWriter();

	ArchiveWriter(const ArchiveWriter&) = delete;
	ArchiveWriter& operator=(const ArchiveWriter&) = delete;

	// Creates or truncates the file ("wb").
	bool Open(const char* path);
	// Flushes and closes; false when any write or the close failed.
	bool Close();

	void WriteUnsignedInt(uint32_t value);
	void WriteTag(uint32_t tag, uint32_t length);
	// The length word, the bytes, a NUL and zero padding to a multiple of 4.
	void WriteString(const char* name, uint32_t nameLength);
	// Copies exactly size bytes of the stream, then the padding; false when it holds fewer.
	bool WritePayload(FILE* source, uint32_t size);

private:
	void WritePadding(uint64_t written);

	FILE* fFile;
	bool fFailed;
};

} // namespace Vyr
