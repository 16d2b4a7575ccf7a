/*
 * Writes the words, strings and payloads of an archive through one stdio stream. Open must succeed
 * before the first write, because the writers use the stream unchecked. A failed write sets a flag
 * and lets the run go on, so a caller can issue many writes and take the outcome from Close.
 */
#include "Archive/Vyr_ArchiveWriter.h"

namespace Vyr
{

ArchiveWriter::ArchiveWriter() :
	fFile(nullptr),
	fFailed(false)
{
}

ArchiveWriter::~ArchiveWriter()
{
	if (fFile != nullptr)
	{
		fclose(fFile);
	}
}

bool ArchiveWriter::Open(const char* path)
{
	fFile = fopen(path, "wb");
	fFailed = fFile == nullptr;
	return fFile != nullptr;
}

bool ArchiveWriter::Close()
{
	if (fFile == nullptr)
	{
		return false;
	}
	// ferror has to be read before fclose, which ends the stream even when it fails.
	const bool failed = fFailed || ferror(fFile) != 0;
	const bool closed = fclose(fFile) == 0;
	fFile = nullptr;
	return closed && !failed;
}

void ArchiveWriter::WriteUnsignedInt(uint32_t value)
{
	for (int shift = 0; shift < 32; shift += 8)
	{
		if (putc(int((value >> shift) & 0xFF), fFile) == EOF)
		{
			fFailed = true;
		}
	}
}

void ArchiveWriter::WriteTag(uint32_t tag, uint32_t length)
{
	WriteUnsignedInt(tag);
	WriteUnsignedInt(length);
}

void ArchiveWriter::WritePadding(uint64_t written)
{
	// The low two bits decide: after 5 bytes i runs 5, 6, 7 and writes three zeros; after 8 it
	// writes none.
	for (uint64_t i = written; (i & 3) != 0; ++i)
	{
		if (putc(0, fFile) == EOF)
		{
			fFailed = true;
		}
	}
}

void ArchiveWriter::WriteString(const char* name, uint32_t nameLength)
{
	WriteUnsignedInt(nameLength);
	if (fwrite(name, 1, nameLength, fFile) != nameLength || putc(0, fFile) == EOF)
	{
		fFailed = true;
	}
	// The NUL counts too: a 3-byte name needs no padding, a 4-byte name gets three zeros.
	WritePadding(uint64_t(nameLength) + 1);
}

bool ArchiveWriter::WritePayload(FILE* source, uint32_t size)
{
	char buffer[4096];
	uint32_t remaining = size;
	while (remaining > 0)
	{
		const size_t wanted = remaining < sizeof(buffer) ? remaining : sizeof(buffer);
		const size_t got = fread(buffer, 1, wanted, source);
		if (got == 0)
		{
			fFailed = true;
			return false;
		}
		if (fwrite(buffer, 1, got, fFile) != got)
		{
			fFailed = true;
		}
		remaining -= uint32_t(got);
	}
	WritePadding(size);
	// An earlier failed write also makes this false, even if this payload went through.
	return !fFailed;
}

} // namespace Vyr
