/*
 * Maps an archive file, reads its table of contents once into an array of entries, then answers
 * lookups by name from the mapping without copying. Entry names and returned payloads point into
 * the mapping, so they are valid only while the Archive lives. Opening checks the table alone; a
 * record is checked when a lookup reaches it, so one damaged record leaves the others loadable.
 */
#include "Archive/Vyr_Archive.h"

#include "Archive/Vyr_ArchiveReader.h"
#include "Core/Vyr_Log.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vyr
{

namespace
{

// Every entry takes at least 16 bytes, which bounds the count a file of some length can hold.
constexpr uint64_t kMinimumEntryBytes = 16;

} // namespace

Archive::Archive(Vyr_Allocator* allocator, const char* path) :
	fAllocator(allocator),
	fEntries(nullptr),
	fCount(0),
	fData(nullptr),
	fLength(0),
	fHasTableOfContents(false)
{
	const int descriptor = path != nullptr ? open(path, O_RDONLY | O_CLOEXEC) : -1;
	if (descriptor < 0)
	{
		return;
	}
	struct stat status;
	// An empty file is left unmapped, since mmap refuses a length of zero.
	if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
	{
		void* address = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_SHARED, descriptor, 0);
		if (address != MAP_FAILED)
		{
			fData = address;
			fLength = size_t(status.st_size);
		}
	}
	close(descriptor);

	if (fData != nullptr && !ReadTableOfContents())
	{
		// The header tells a damaged archive, which earns the warning, from a file of another
		// kind, which opens silently with no entries.
		ArchiveReader reader;
		if (reader.Initialize(fData, fLength))
		{
			Vyr_Log("WARNING: the resource archive '%s' is damaged; none of its resources can be loaded\n", path);
		}
	}
}

Archive::~Archive()
{
	Vyr_Free(fAllocator, fEntries);
	if (fData != nullptr)
	{
		munmap(fData, fLength);
	}
}

bool Archive::ReadTableOfContents()
{
	ArchiveReader reader;
	uint32_t tag = 0;
	uint32_t tableLength = 0;
	uint32_t count = 0;
	if (!reader.Initialize(fData, fLength) || !reader.ReadTag(tag, tableLength) || tag != kTableOfContentsTag || !reader.ReadUnsignedInt(count))
	{
		return false;
	}
	// The 12 bytes are the header, tag and length words; the sum is 64-bit so that a huge length
	// cannot wrap.
	const uint64_t tableEnd = 12 + uint64_t(tableLength);
	// Checked before allocating, so a false count cannot ask for a huge block: a table of 36 bytes
	// holds at most (36 - 4) / 16 = 2 entries.
	if (tableLength < 4 || tableEnd > fLength || count > (tableLength - 4) / kMinimumEntryBytes)
	{
		return false;
	}

	Entry* entries = nullptr;
	if (count > 0)
	{
		entries = static_cast<Entry*>(Vyr_Malloc(fAllocator, sizeof(Entry) * count));
		if (entries == nullptr)
		{
			return false;
		}
	}
	for (uint32_t i = 0; i < count; ++i)
	{
		Entry& entry = entries[i];
		// The reader stops only at the end of the file, so the position is also compared with the
		// end of the table.
		if (!reader.ReadUnsignedInt(entry.kind) || !reader.ReadUnsignedInt(entry.dataOffset) || (entry.name = reader.ReadString(entry.nameLength)) == nullptr || reader.GetPosition() > tableEnd)
		{
			Vyr_Free(fAllocator, entries);
			return false;
		}
	}
	if (reader.GetPosition() != tableEnd)
	{
		Vyr_Free(fAllocator, entries);
		return false;
	}
	// Set only after the whole table has passed; on failure the count stays 0 and lookups find
	// nothing.
	fEntries = entries;
	fCount = count;
	fHasTableOfContents = true;
	return true;
}

Archive::LookupResult Archive::RecordFor(const Entry& entry, const uint8_t*& data, uint32_t& size) const
{
	// Offsets with the top bit set are no file offsets the writer makes.
	if ((entry.dataOffset & 0x80000000u) != 0)
	{
		return kCorrupted;
	}
	ArchiveReader reader;
	uint32_t tag = 0;
	uint32_t recordLength = 0;
	if (!reader.Initialize(fData, fLength) || !reader.Seek(entry.dataOffset, true) || !reader.ReadTag(tag, recordLength))
	{
		return kCorrupted;
	}
	if (tag != kDataTag)
	{
		return kNotFound;
	}
	const uint8_t* payload = reader.ReadData(size);
	if (payload == nullptr)
	{
		return kCorrupted;
	}
	data = payload;
	return kFound;
}

Archive::LookupResult Archive::Find(const char* name, const uint8_t*& data, uint32_t& size) const
{
	if (name == nullptr)
	{
		return kNotFound;
	}
	const size_t nameLength = strlen(name);
	LookupResult result = kNotFound;
	for (uint32_t i = 0; i < fCount; ++i)
	{
		const Entry& entry = fEntries[i];
		if (entry.nameLength != nameLength || memcmp(entry.name, name, nameLength) != 0)
		{
			continue;
		}
		if (RecordFor(entry, data, size) == kFound)
		{
			return kFound;
		}
		// The search goes on, because a later entry of the same name may still have a sound
		// record.
		result = kCorrupted;
	}
	return result;
}

bool Archive::IsPlainFileName(const char* name, uint32_t nameLength)
{
	// A NUL inside the name makes strnlen come out short, so such a name is refused; strcmp below
	// relies on the NUL after the name.
	if (name == nullptr || nameLength == 0 || strnlen(name, nameLength) != nameLength)
	{
		return false;
	}
	if (memchr(name, '/', nameLength) != nullptr)
	{
		return false;
	}
	return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

} // namespace Vyr
