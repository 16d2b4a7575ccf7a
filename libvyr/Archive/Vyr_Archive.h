// Vyr::Archive: the game's resource archive, a flat file of named byte records mapped
// read-only; its ".lu" records are precompiled Lua chunks that load without a copy.
// The static operations are the build-side writer, lister and extractor.
#pragma once

#include "Core/Vyr_Allocator.h"

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace Vyr
{

class Archive
{
public:
	// Tags of the file format.
	static constexpr uint32_t kTableOfContentsTag = 1;
	static constexpr uint32_t kDataTag = 2;
	static constexpr uint32_t kEndTag = 0xFFFFFFFF;
	static constexpr uint32_t kEntryKind = 1;

	// The Lua status of a failed lookup (a file error).
	static constexpr int kLookupFailedStatus = 6;

	struct Entry
	{
		uint32_t kind;
		uint32_t dataOffset;
		uint32_t nameLength;
		const char* name; // into the mapping
	};

	enum LookupResult
	{
		kFound,
		kNotFound,
		kCorrupted,
	};

	// Any file that is not a readable archive opens with no entries.
	Archive(Vyr_Allocator* allocator, const char* path);
	~Archive();

	Archive(const Archive&) = delete;
	Archive& operator=(const Archive&) = delete;

	bool IsMapped() const { return fData != nullptr; }
	// True when the file is an archive whose table of contents was read whole.
	bool HasTableOfContents() const { return fHasTableOfContents; }
	uint32_t GetCount() const { return fCount; }
	const Entry& GetEntry(uint32_t index) const { return fEntries[index]; }

	// Finds the first entry of that name whose record is sound. On kFound, data points
	// into the mapping; kCorrupted means only damaged records carry the name.
	LookupResult Find(const char* name, const uint8_t*& data, uint32_t& size) const;

	// Loads the record as a Lua chunk named after the entry. On a failed lookup pushes the
	// message (nothing when there is no mapping) and returns kLookupFailedStatus.
	int LoadResource(lua_State* L, const char* name) const;
	// LoadResource, then runs the chunk with the nargs values below it and no results.
	int DoResource(lua_State* L, const char* name, int nargs) const;
	// The package loader: upvalue 1 is the archive as light userdata. Looks up the module
	// name + ".lu" and returns the chunk or the message.
	static int ResourceLoader(lua_State* L);

	// Writes an archive of the files at paths, merged with the entries of an existing one.
	static bool Serialize(const char* destination, int count, const char* const paths[]);
	// Writes each data record into directory as a file of the entry's name and returns the
	// number of records processed; failures counts those that could not be written.
	static int Deserialize(const char* directory, const char* archivePath, int* failures = nullptr);
	// Prints one line "%7d %s\n" (size, name) per data record; false when the archive is unreadable.
	static bool List(const char* archivePath);

	// The name that begins the messages of Serialize, Deserialize and List (default "vxa"),
	// and the kind a file that is not an archive is said not to be (default "vxa" too).
	static void SetToolName(const char* name, const char* archiveKind = nullptr);

	// A name that extraction accepts: a plain file name, not ".", ".." or empty.
	static bool IsPlainFileName(const char* name, uint32_t nameLength);

private:
	bool ReadTableOfContents();
	// kNotFound for a record that is not a data record, kCorrupted for one that cannot be read.
	LookupResult RecordFor(const Entry& entry, const uint8_t*& data, uint32_t& size) const;

	Vyr_Allocator* fAllocator;
	Entry* fEntries;
	uint32_t fCount;
	void* fData;
	size_t fLength;
	bool fHasTableOfContents;
};

} // namespace Vyr
