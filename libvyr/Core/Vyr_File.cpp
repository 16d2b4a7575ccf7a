/*
 * Passes stream and descriptor calls on to the C library and builds whole-file and whole-tree
 * operations beside them. The plain wrappers hand their arguments on unchecked, while the
 * composite operations answer a null path with false, 0 or an empty list. Copying loops over raw
 * descriptors; making a directory recurses up through missing parents, and deleting one recurses
 * down through the entries that Vyr_ListDirectory returns.
 */
#include "Core/Vyr_File.h"

#include "Core/Vyr_Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

FILE* Vyr_FileOpen(const char* path, const char* mode)
{
	return fopen(path, mode);
}

int Vyr_FileFlush(FILE* stream)
{
	return fflush(stream);
}

size_t Vyr_FileRead(void* buffer, size_t elementSize, size_t count, FILE* stream)
{
	return fread(buffer, elementSize, count, stream);
}

// Becomes nonzero after a read has tried to pass the end, not on reaching the last byte.
int Vyr_FileEndOfFile(FILE* stream)
{
	return feof(stream);
}

int Vyr_FileClose(FILE* stream)
{
	return fclose(stream);
}

int Vyr_FileError(FILE* stream)
{
	return ferror(stream);
}

int Vyr_FileGetChar(FILE* stream)
{
	return getc(stream);
}

int Vyr_FileUngetChar(int byte, FILE* stream)
{
	return ungetc(byte, stream);
}

void Vyr_FileClearError(FILE* stream)
{
	clearerr(stream);
}

long Vyr_FileTell(FILE* stream)
{
	return ftell(stream);
}

int Vyr_FileSeek(FILE* stream, long offset, int origin)
{
	return fseek(stream, offset, origin);
}

void Vyr_FileRewind(FILE* stream)
{
	rewind(stream);
}

int Vyr_FileDescriptorOpen(const char* path, int flags, mode_t mode)
{
	// The system uses mode just when the flags let the call create a file.
	return open(path, flags, mode);
}

int Vyr_FileDescriptorClose(int descriptor)
{
	return close(descriptor);
}

int Vyr_FileLinkStatus(const char* path, struct stat* status)
{
	return lstat(path, status);
}

char* Vyr_MakeTemporaryDirectory(char* pathTemplate)
{
	// The template must end in XXXXXX and lie in writable memory, so a string literal will not do.
	return mkdtemp(pathTemplate);
}

bool Vyr_FileExists(const char* path)
{
	struct stat status;
	// stat follows symbolic links, so a link whose target is gone counts as missing.
	return path != nullptr && stat(path, &status) == 0;
}

bool Vyr_FileExistsOrCopyPath(const char* path, char** out)
{
	bool exists = Vyr_FileExists(path);
	// When the path exists or is null, *out keeps its former value; a caller that frees it should
	// set it to null beforehand.
	if (!exists && out != nullptr && path != nullptr)
	{
		*out = strdup(path);
	}
	return exists;
}

bool Vyr_IsDirectory(const char* path)
{
	if (path == nullptr)
	{
		return false;
	}
	// The test is whether the directory opens, so one the process may not read gives false as
	// well.
	DIR* directory = opendir(path);
	if (directory == nullptr)
	{
		return false;
	}
	closedir(directory);
	return true;
}

bool Vyr_DeleteFile(const char* path)
{
	return path != nullptr && unlink(path) == 0;
}

void* Vyr_MemoryMapFile(int descriptor, off_t offset, size_t length, bool writable)
{
	// mmap rejects a zero length, so an empty file has no mapping and gives null.
	if (length == 0)
	{
		return nullptr;
	}
	int protection = PROT_READ | (writable ? PROT_WRITE : 0);
	// MAP_SHARED carries changes through to the file. The offset must be a multiple of the page
	// size.
	void* address = mmap(nullptr, length, protection, MAP_SHARED, descriptor, offset);
	// MAP_FAILED is not null, so it is translated for callers that test for null.
	return address != MAP_FAILED ? address : nullptr;
}

void Vyr_MemoryUnmapFile(void* address, size_t length)
{
	if (address != nullptr)
	{
		munmap(address, length);
	}
}

int Vyr_MemorySyncFile(void* address, size_t length)
{
	// MS_SYNC waits until the write is done; a null address counts as success.
	return address != nullptr ? msync(address, length, MS_SYNC) : 0;
}

namespace
{

// Writes every byte, going on after partial writes; false when the descriptor refuses.
bool WriteAll(int descriptor, const char* bytes, size_t count)
{
	while (count > 0)
	{
		ssize_t written = write(descriptor, bytes, count);
		// A signal interrupted the call before it moved data, so the same bytes are tried again.
		if (written < 0 && errno == EINTR)
		{
			continue;
		}
		if (written <= 0)
		{
			return false;
		}
		bytes += written;
		count -= size_t(written);
	}
	return true;
}

bool CopyContents(int source, int destination)
{
	char buffer[1024];
	for (;;)
	{
		ssize_t count = read(source, buffer, sizeof(buffer));
		if (count < 0 && errno == EINTR)
		{
			continue;
		}
		if (count == 0)
		{
			return true;
		}
		// A read may return less than the buffer holds, so the count read is what gets written.
		if (count < 0 || !WriteAll(destination, buffer, size_t(count)))
		{
			return false;
		}
	}
}

bool MakeDirectoryTree(const char* path)
{
	// The full path is tried first, so parents are visited just when one is missing.
	if (mkdir(path, 0755) == 0)
	{
		return true;
	}
	if (errno == EEXIST)
	{
		// Something else of that name is not the directory the caller asked for.
		return Vyr_IsDirectory(path);
	}
	if (errno != ENOENT)
	{
		return false;
	}
	const char* slash = std::strrchr(path, '/');
	// A bare name or a direct child of the root leaves no parent to create.
	if (slash == nullptr || slash == path)
	{
		return false;
	}
	std::string parent(path, size_t(slash - path));
	if (!MakeDirectoryTree(parent.c_str()))
	{
		return false;
	}
	// The directory may exist by now: "a/b/" is cut at its last slash, so the recursion has
	// already made "a/b". Another process may also have been quicker.
	return mkdir(path, 0755) == 0 || (errno == EEXIST && Vyr_IsDirectory(path));
}

} // namespace

bool Vyr_CopyFile(const char* sourcePath, const char* destinationPath)
{
	// The source is opened first, so a missing one does not truncate the destination.
	FILE* source = sourcePath != nullptr ? fopen(sourcePath, "rb") : nullptr;
	if (source == nullptr)
	{
		printf("Vyr_CopyFile: failed to open '%s' for reading\n", sourcePath != nullptr ? sourcePath : "(null)");
		return false;
	}
	FILE* destination = destinationPath != nullptr ? fopen(destinationPath, "wb") : nullptr;
	if (destination == nullptr)
	{
		fclose(source);
		printf("Vyr_CopyFile: failed to open '%s' for writing\n",
			destinationPath != nullptr ? destinationPath : "(null)");
		return false;
	}
	// Nothing has passed through either stream's buffer yet, so working on the descriptors
	// directly loses no data.
	bool copied = CopyContents(fileno(source), fileno(destination));
	fclose(source);
	// Closing can be where the system first reports that the data did not fit.
	if (fclose(destination) != 0)
	{
		copied = false;
	}
	return copied;
}

bool Vyr_MakeDirectory(const char* path)
{
	if (path == nullptr || path[0] == '\0')
	{
		Vyr_Log("Vyr_MakeDirectory: no path given\n");
		return false;
	}
	if (!MakeDirectoryTree(path))
	{
		Vyr_Log("Vyr_MakeDirectory: failed to create '%s' (%s)\n", path, std::strerror(errno));
		return false;
	}
	return true;
}

std::vector<std::string> Vyr_ListDirectory(const char* path)
{
	std::vector<std::string> entries;
	DIR* directory = path != nullptr ? opendir(path) : nullptr;
	// A directory that cannot be opened looks the same to the caller as an empty one.
	if (directory == nullptr)
	{
		return entries;
	}
	while (dirent* entry = readdir(directory))
	{
		if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
		{
			continue;
		}
		entries.push_back(std::string(path) + "/" + entry->d_name);
	}
	closedir(directory);
	return entries;
}

bool Vyr_DeleteDirectory(const char* path)
{
	if (path == nullptr)
	{
		return false;
	}
	// The list is complete and its directory handle closed before deletion starts, so no directory
	// is read while it changes and deep trees do not pile up open handles.
	for (const std::string& entry : Vyr_ListDirectory(path))
	{
		struct stat status;
		// lstat does not follow links, so a link to a directory goes to unlink and its target
		// stays untouched.
		bool isDirectory = lstat(entry.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
		bool deleted = isDirectory ? Vyr_DeleteDirectory(entry.c_str()) : unlink(entry.c_str()) == 0;
		if (!deleted)
		{
			fprintf(stderr, "Vyr_DeleteDirectory: failed for '%s'\n", entry.c_str());
			// The result is left to rmdir, which fails while entries remain.
			break;
		}
	}
	return rmdir(path) == 0;
}

int32_t Vyr_WriteFile(const char* path, const void* data, int32_t length)
{
	// Null data is accepted with length 0, which creates an empty file.
	if (path == nullptr || length < 0 || (data == nullptr && length > 0))
	{
		Vyr_Log("Vyr_WriteFile: invalid arguments for '%s'\n", path != nullptr ? path : "(null)");
		return 0;
	}
	FILE* file = fopen(path, "wb");
	if (file == nullptr)
	{
		Vyr_Log("Vyr_WriteFile: failed to open '%s' for writing (%s)\n", path, std::strerror(errno));
		return 0;
	}
	size_t written = length > 0 ? fwrite(data, 1, size_t(length), file) : 0;
	// Bytes may sit in the stream's buffer until fclose flushes them, so a full fwrite count alone
	// does not prove success.
	int closed = fclose(file);
	if (written < size_t(length) || closed != 0)
	{
		Vyr_Log("Vyr_WriteFile: failed to write '%s' (%s)\n", path, std::strerror(errno));
		return closed != 0 ? 0 : int32_t(written);
	}
	return length;
}

const char* Vyr_GetTemporaryDirectory()
{
	return "/tmp";
}
