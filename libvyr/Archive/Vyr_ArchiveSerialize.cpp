// The build-side archive operations: writing, extracting and listing. None of them runs in a game.
#include "Archive/Vyr_Archive.h"

#include "Archive/Vyr_ArchiveReader.h"
#include "Archive/Vyr_ArchiveWriter.h"
#include "Core/Vyr_File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Vyr
{

namespace
{

// The name the tools' messages begin with; a tool sets its own.
const char* sToolName = "vxa";
// Fills the "is not a ... archive" message of CheckArchiveFile.
const char* sArchiveKind = "vxa";

// Data offsets with the top bit set are refused by readers, so an archive ends below 2^31.
constexpr uint64_t kLargestArchive = 0x7FFFFFFF;

// One file to be written. The name points into the path string, so it is set by PrepareInputs once
// the list is complete; growing the vector afterwards could leave it dangling.
struct Input
{
	std::string path;
	const char* name;
	uint32_t nameLength;
	uint32_t size;
	uint32_t dataOffset;
};

// Returns the part after the last slash, or the whole path when there is none. The result points
// into the argument and lives only as long as it does.
const char* FileNameOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// Wraps for counts above 0xFFFFFFFC; the size limit in PrepareInputs keeps inputs far below that.
uint32_t Padded(uint32_t count)
{
	return (count + 3) & ~uint32_t(3);
}

// Reports why an archive cannot be read, as the extracting and listing tools print it.
bool CheckArchiveFile(const char* archivePath)
{
	const int descriptor = Vyr_FileDescriptorOpen(archivePath, O_RDONLY | O_CLOEXEC, 0);
	if (descriptor < 0)
	{
		fprintf(stderr, "%s: cannot open archive '%s'\n", sToolName, archivePath);
		return false;
	}
	struct stat status;
	if (fstat(descriptor, &status) != 0)
	{
		Vyr_FileDescriptorClose(descriptor);
		fprintf(stderr, "%s: cannot stat archive '%s'\n", sToolName, archivePath);
		return false;
	}
	// Five bytes are read because the reader refuses data of 4 bytes or less, even with the right
	// header.
	unsigned char header[5] = {};
	// A directory or device is not read; the -1 leads to the "is not" message below.
	const ssize_t got = S_ISREG(status.st_mode) ? read(descriptor, header, sizeof(header)) : -1;
	Vyr_FileDescriptorClose(descriptor);
	ArchiveReader reader;
	if (got != ssize_t(sizeof(header)) || !reader.Initialize(header, sizeof(header)))
	{
		fprintf(stderr, "%s: file '%s' is not a %s archive\n", sToolName, archivePath, sArchiveKind);
		return false;
	}
	return true;
}

bool WriteExtractedFile(const std::string& path, const uint8_t* data, uint32_t size)
{
	// Never follow a link planted where an entry lands.
	const int descriptor = Vyr_FileDescriptorOpen(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
	// The file gets its full length before it is mapped, since storing to mapped pages beyond the
	// end of a file faults.
	if (descriptor < 0 || ftruncate(descriptor, off_t(size)) != 0)
	{
		if (descriptor >= 0)
		{
			Vyr_FileDescriptorClose(descriptor);
		}
		fprintf(stderr, "%s: cannot open '%s' for writing\n", sToolName, path.c_str());
		return false;
	}
	bool written = true;
	// An empty entry is complete once the file is truncated and needs no mapping.
	if (size > 0)
	{
		void* address = Vyr_MemoryMapFile(descriptor, 0, size, true);
		if (address == nullptr)
		{
			fprintf(stderr, "%s: cannot map '%s' for writing\n", sToolName, path.c_str());
			written = false;
		}
		else
		{
			memcpy(address, data, size);
			Vyr_MemoryUnmapFile(address, size);
		}
	}
	Vyr_FileDescriptorClose(descriptor);
	return written;
}

// Sizes and offsets of every input, or false with the message printed; nothing is written then.
bool PrepareInputs(std::vector<Input>& inputs)
{
	uint64_t tableLength = 4;
	for (Input& input : inputs)
	{
		input.name = FileNameOf(input.path);
		input.nameLength = uint32_t(strlen(input.name));
		// An entry is three words plus the name with its NUL, padded to 4. For a 5-letter name
		// that is (5 & ~3) + 16 = 20 bytes: 12 for the words and 8 for the name.
		tableLength += (input.nameLength & ~uint32_t(3)) + 16;
	}
	// Records start after the header, the table's tag and length, and the table. With a single
	// 5-letter name the table takes 24 bytes, so the first record is at 36.
	uint64_t offset = 12 + tableLength;
	for (Input& input : inputs)
	{
		struct stat status;
		if (stat(input.path.c_str(), &status) != 0)
		{
			fprintf(stderr, "%s: cannot stat file '%s'\n", sToolName, input.path.c_str());
			return false;
		}
		// Opened only to prove it readable, so an unreadable input is reported before the archive
		// is begun.
		FILE* file = S_ISREG(status.st_mode) ? Vyr_FileOpen(input.path.c_str(), "rb") : nullptr;
		if (file == nullptr)
		{
			// errno means something only if the open was tried; anything but a regular file is
			// reported as EISDIR.
			const int error = S_ISREG(status.st_mode) ? errno : EISDIR;
			fprintf(stderr, "%s: cannot serialize file '%s' (%s)\n", sToolName, input.path.c_str(), strerror(error));
			return false;
		}
		Vyr_FileClose(file);
		// Tag, length and size words, then the padded payload: a 5-byte file takes 12 + 8 = 20
		// bytes.
		const uint64_t recordBytes = 12 + ((uint64_t(status.st_size) + 3) & ~uint64_t(3));
		// The 8 bytes are the end tag and its length. This limit is also what makes the narrowing
		// to 32 bits below lossless.
		if (offset + recordBytes + 8 > kLargestArchive)
		{
			fprintf(stderr, "%s: cannot serialize file '%s' (%s)\n", sToolName, input.path.c_str(), strerror(EFBIG));
			return false;
		}
		input.size = uint32_t(status.st_size);
		input.dataOffset = uint32_t(offset);
		offset += recordBytes;
	}
	return true;
}

// Writes to path, while destination appears only in messages. The layout has to match
// PrepareInputs word for word and in the same input order, because the table is written first with
// the offsets computed there.
bool WriteArchive(const char* destination, const char* path, const std::vector<Input>& inputs)
{
	ArchiveWriter writer;
	if (!writer.Open(path))
	{
		fprintf(stderr, "%s: cannot open archive '%s' for writing\n", sToolName, destination);
		return false;
	}
	uint32_t tableLength = 4;
	for (const Input& input : inputs)
	{
		tableLength += (input.nameLength & ~uint32_t(3)) + 16;
	}
	writer.WriteUnsignedInt(ArchiveReader::kHeader);
	writer.WriteTag(Archive::kTableOfContentsTag, tableLength);
	writer.WriteUnsignedInt(uint32_t(inputs.size()));
	for (const Input& input : inputs)
	{
		writer.WriteUnsignedInt(Archive::kEntryKind);
		writer.WriteUnsignedInt(input.dataOffset);
		writer.WriteString(input.name, input.nameLength);
	}
	for (const Input& input : inputs)
	{
		// The record length covers the size word and the padded payload, so a 5-byte file gives 8
		// + 4 = 12, while the size word keeps the exact 5.
		writer.WriteTag(Archive::kDataTag, Padded(input.size) + 4);
		writer.WriteUnsignedInt(input.size);
		FILE* file = Vyr_FileOpen(input.path.c_str(), "rb");
		const bool copied = file != nullptr && writer.WritePayload(file, input.size);
		// errno is taken before the file is closed, as closing may change it; a failed copy is
		// reported as EIO.
		const int error = file == nullptr ? errno : EIO;
		if (file != nullptr)
		{
			Vyr_FileClose(file);
		}
		if (!copied)
		{
			fprintf(stderr, "%s: cannot serialize file '%s' (%s)\n", sToolName, input.path.c_str(), strerror(error));
			writer.Close();
			return false;
		}
	}
	writer.WriteTag(Archive::kEndTag, 0);
	// A failed close counts as a failed write, which keeps Serialize from moving the partial file
	// into place.
	if (!writer.Close())
	{
		fprintf(stderr, "%s: cannot open archive '%s' for writing\n", sToolName, destination);
		return false;
	}
	return true;
}

} // namespace

// Gathers the inputs, merges them with the destination's entries if it exists, then lays out,
// writes and renames. A count of 0 with no existing archive gives a 24-byte file with an empty
// table. Without a merge, two inputs with the same file name become two entries, and Find prefers
// the first sound one.
bool Archive::Serialize(const char* destination, int count, const char* const paths[])
{
	if (destination == nullptr || count < 0 || (count > 0 && paths == nullptr))
	{
		return false;
	}
	std::vector<Input> inputs;
	for (int i = 0; i < count; ++i)
	{
		inputs.push_back(Input{paths[i] != nullptr ? paths[i] : "", nullptr, 0, 0, 0});
	}

	// Merging with an existing archive goes through a folder, so a new file replaces an entry of its name.
	std::string merged;
	if (Vyr_FileExists(destination))
	{
		char pathTemplate[] = "/tmp/QBXXXXXX";
		if (Vyr_MakeTemporaryDirectory(pathTemplate) == nullptr)
		{
			fprintf(stderr, "%s: cannot make a temporary directory (%s)\n", sToolName, strerror(errno));
			return false;
		}
		merged = pathTemplate;
		int failures = 0;
		Deserialize(merged.c_str(), destination, &failures);
		// One entry that cannot be extracted stops the merge, because it would otherwise be
		// missing from the archive that replaces the old one.
		bool copied = failures == 0;
		for (size_t i = 0; copied && i < inputs.size(); ++i)
		{
			const std::string target = merged + "/" + FileNameOf(inputs[i].path);
			copied = Vyr_CopyFile(inputs[i].path.c_str(), target.c_str());
			if (!copied)
			{
				fprintf(stderr, "%s: cannot open '%s' for reading\n", sToolName, inputs[i].path.c_str());
			}
		}
		if (!copied)
		{
			Vyr_DeleteDirectory(merged.c_str());
			return false;
		}
		// The folder now holds the old entries and the new files, so it replaces the list given by
		// the caller, and its listing sets the entry order.
		inputs.clear();
		for (const std::string& path : Vyr_ListDirectory(merged.c_str()))
		{
			inputs.push_back(Input{path, nullptr, 0, 0, 0});
		}
	}

	// Written beside the destination and moved over it, so a failure leaves the old file whole.
	const std::string partial = std::string(destination) + ".partial";
	bool written = PrepareInputs(inputs) && WriteArchive(destination, partial.c_str(), inputs);
	if (written && rename(partial.c_str(), destination) != 0)
	{
		fprintf(stderr, "%s: cannot open archive '%s' for writing\n", sToolName, destination);
		written = false;
	}
	if (!written)
	{
		// Also reached when no partial file was made, where unlink simply fails.
		unlink(partial.c_str());
	}
	// The inputs of a merge lie in this folder, so it has to last until WriteArchive has read
	// them.
	if (!merged.empty())
	{
		Vyr_DeleteDirectory(merged.c_str());
	}
	return written;
}

// Damaged records and refused names count as processed too: three data records with one damaged
// return 3 and set failures to 1. A file that fails the first check returns 0 with failures at 1.
int Archive::Deserialize(const char* directory, const char* archivePath, int* failures)
{
	int failed = 0;
	int processed = 0;
	if (directory == nullptr || archivePath == nullptr || !CheckArchiveFile(archivePath))
	{
		if (failures != nullptr)
		{
			*failures = 1;
		}
		return 0;
	}
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	{
		// The inner scope destroys the archive, which frees its entries through the allocator,
		// before the allocator itself is destroyed.
		Archive archive(allocator, archivePath);
		if (!archive.HasTableOfContents())
		{
			fprintf(stderr, "%s: archive '%s' is damaged\n", sToolName, archivePath);
			++failed;
		}
		for (uint32_t i = 0; i < archive.GetCount(); ++i)
		{
			const Entry& entry = archive.GetEntry(i);
			const uint8_t* data = nullptr;
			uint32_t size = 0;
			const LookupResult record = archive.RecordFor(entry, data, size);
			// An entry that points at another kind of record counts neither as processed nor as
			// failed.
			if (record == kNotFound)
			{
				continue;
			}
			++processed;
			if (record == kCorrupted)
			{
				fprintf(stderr, "%s: archive is corrupted. could not resolve resource (%s)\n", sToolName, entry.name);
				++failed;
			}
			else if (!IsPlainFileName(entry.name, entry.nameLength))
			{
				fprintf(stderr, "%s: refusing to extract '%s': not a plain file name\n", sToolName, entry.name);
				++failed;
			}
			else if (!WriteExtractedFile(std::string(directory) + "/" + entry.name, data, size))
			{
				++failed;
			}
		}
	}
	Vyr_AllocatorDestroy(allocator);
	if (failures != nullptr)
	{
		*failures = failed;
	}
	return processed;
}

// Goes on past damaged records, so a false result can still come with a list of the sound ones.
bool Archive::List(const char* archivePath)
{
	if (archivePath == nullptr || !CheckArchiveFile(archivePath))
	{
		return false;
	}
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	bool sound = true;
	{
		Archive archive(allocator, archivePath);
		if (!archive.HasTableOfContents())
		{
			fprintf(stderr, "%s: archive '%s' is damaged\n", sToolName, archivePath);
			sound = false;
		}
		for (uint32_t i = 0; i < archive.GetCount(); ++i)
		{
			const uint8_t* data = nullptr;
			uint32_t size = 0;
			const LookupResult record = archive.RecordFor(archive.GetEntry(i), data, size);
			if (record == kFound)
			{
				printf("%7d %s\n", int(size), archive.GetEntry(i).name);
			}
			else if (record == kCorrupted)
			{
				fprintf(stderr, "%s: archive is corrupted. could not resolve resource (%s)\n", sToolName, archive.GetEntry(i).name);
				sound = false;
			}
		}
	}
	Vyr_AllocatorDestroy(allocator);
	return sound;
}

// The pointers are kept without copying, so the strings have to outlive later messages. Leaving
// out archiveKind puts it back to the default, even if an earlier call had set it.
void Archive::SetToolName(const char* name, const char* archiveKind)
{
	sToolName = name != nullptr ? name : "vxa";
	sArchiveKind = archiveKind != nullptr ? archiveKind : "vxa";
}

} // namespace Vyr
