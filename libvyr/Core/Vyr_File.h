// File utilities: thin wrappers over the C library's stream and POSIX file calls,
// memory mapping, and composite operations (copy, make, list and delete directories).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Wrappers: each passes its arguments and the system's result (and errno) through unchanged.
FILE* Vyr_FileOpen(const char* path, const char* mode);
int Vyr_FileFlush(FILE* stream);
size_t Vyr_FileRead(void* buffer, size_t elementSize, size_t count, FILE* stream);
int Vyr_FileEndOfFile(FILE* stream);
int Vyr_FileClose(FILE* stream);
int Vyr_FileError(FILE* stream);
int Vyr_FileGetChar(FILE* stream);
int Vyr_FileUngetChar(int byte, FILE* stream);
void Vyr_FileClearError(FILE* stream);
long Vyr_FileTell(FILE* stream);
int Vyr_FileSeek(FILE* stream, long offset, int origin);
void Vyr_FileRewind(FILE* stream);
int Vyr_FileDescriptorOpen(const char* path, int flags, mode_t mode);
int Vyr_FileDescriptorClose(int descriptor);
int Vyr_FileLinkStatus(const char* path, struct stat* status);
// Changes the template ("/tmp/QBXXXXXX") in place; returns it, or null on failure.
char* Vyr_MakeTemporaryDirectory(char* pathTemplate);

bool Vyr_FileExists(const char* path);
// As Vyr_FileExists; a missing path is also copied into *out (malloc'd; the caller frees it).
bool Vyr_FileExistsOrCopyPath(const char* path, char** out);
bool Vyr_IsDirectory(const char* path);
bool Vyr_DeleteFile(const char* path);

void* Vyr_MemoryMapFile(int descriptor, off_t offset, size_t length, bool writable);
void Vyr_MemoryUnmapFile(void* address, size_t length);
int Vyr_MemorySyncFile(void* address, size_t length);

bool Vyr_CopyFile(const char* sourcePath, const char* destinationPath);
// Creates the directory and its missing parents (0755); true when it exists as a directory.
bool Vyr_MakeDirectory(const char* path);
// Full paths (path + "/" + name) of the entries, unsorted, without "." and "..".
std::vector<std::string> Vyr_ListDirectory(const char* path);
// Deletes the tree; symbolic links are removed as links. True when the directory is gone.
bool Vyr_DeleteDirectory(const char* path);
// Writes the bytes to a created or truncated file. Returns length only when every byte
// reached the file; a short write returns fewer, and a failed open or close returns 0.
int32_t Vyr_WriteFile(const char* path, const void* data, int32_t length);
const char* Vyr_GetTemporaryDirectory();
