// Vyr::PerfectHash: maps a key string to its position in a fixed key list through a
// collision-free table built once from the list, so a lookup is one short hash loop,
// one slot read and one string comparison.
#pragma once

#include "Core/Vyr_Allocator.h"

#include <atomic>
#include <cstdint>

namespace Vyr
{

class PerfectHash
{
public:
	// keys is not copied and must outlive the hash. A key may end in one punctuation mark
	// (by convention "#"): it is found under its name without the mark.
	PerfectHash(Vyr_Allocator* allocator, const char* const* keys, uint32_t count, uint32_t seedIndex,
		uint32_t sampleLength);
	~PerfectHash();

	PerfectHash(const PerfectHash&) = delete;
	PerfectHash& operator=(const PerfectHash&) = delete;

	// The index of key in the list, or -1 (also for null).
	int Lookup(const char* key) const
	{
		// A key found before at the same address, checked against the stored key: inline,
		// as most look-ups of a frame are.
		if (key)
		{
			const uint64_t address = Address(key);
			const uint64_t guess = fRecent[(address >> 5) % kRecentCount].load(std::memory_order_relaxed);
			if ((guess >> 16) == address && SameText(fStoredKeys[guess & 0xFFFF], key))
			{
				return int(guess & 0xFFFF);
			}
		}
		return Find(key);
	}

	// Lookup with a byte kept with the key's text (a Lua string's tag): 0 at first, then a
	// number every hash gives the same text, which finds the index in one read. The byte
	// must only ever have been set by these look-ups.
	int Lookup(const char* key, uint8_t* tag) const
	{
		const uint8_t t = *tag;
		if (t != 0 && t != kNoTag)
		{
			return fByTag[t];
		}
		return LookupTagging(key, tag);
	}

	// Lookup's answer from the byte alone, without a call: -2 while it holds no tag or holds
	// the one for texts none of the hashes had (Lookup then finds the key).
	int LookupTagged(const uint8_t* tag) const
	{
		const uint8_t t = *tag;
		return t != 0 && t != kNoTag ? fByTag[t] : -2;
	}

	uint32_t GetKeyCount() const { return fKeyCount; }
	const char* const* GetKeys() const { return fKeys; }
	// False when the search found no table (an error in the list itself).
	bool IsBuilt() const { return fSlots != nullptr; }
	uint32_t GetSeedIndex() const { return fSeedIndex; }
	uint32_t GetSampleLength() const { return fSampleLength; }
	uint32_t GetSkip() const { return fSkip; }
	uint32_t GetSlotCount() const { return fSlotCount; }

private:
	static constexpr uint16_t kEmptySlot = 0xFFFF;
	static constexpr uint32_t kRecentCount = 32;
	// A text that no hash had among its keys when it was first tagged, or one past the
	// tags there are.
	static constexpr uint8_t kNoTag = 0xFF;

	// Addresses of user space fit in 48 bits; strings lie at least 32 bytes apart.
	static uint64_t Address(const char* key) { return uint64_t(reinterpret_cast<uintptr_t>(key)) & 0xFFFFFFFFFFFFull; }
	// strcmp's equality for the short keys of property tables, without a library call.
	static bool SameText(const char* a, const char* b)
	{
		while (*a && *a == *b)
		{
			++a;
			++b;
		}
		return *a == *b;
	}
	// Lookup past the recent keys.
	int Find(const char* key) const;
	// Lookup of a key whose byte holds no tag yet or none there is.
	int LookupTagging(const char* key, uint8_t* tag) const;
	uint32_t Hash(const char* s, uint32_t seedIndex, uint32_t sampleLength) const;
	bool TryBuild(uint32_t seedIndex, uint32_t sampleLength, uint32_t slotCount);

	uint32_t fSeedIndex;
	uint32_t fSampleLength;
	uint32_t fSkip;
	uint32_t fKeyCount;
	const char* const* fKeys;
	char** fStoredKeys;
	uint32_t fSlotCount;
	uint16_t* fSlots;
	Vyr_Allocator* fAllocator;
	// Recently found keys by address, (address << 16) | index: scripts pass the same
	// interned strings frame after frame. A guess only, checked against the stored key, so
	// a reused address cannot give a wrong index.
	mutable std::atomic<uint64_t> fRecent[kRecentCount];
	// The index of each tag's text, -1 for the texts not in the list.
	int16_t fByTag[256];
	// Names this hash in the threads' caches of keys that missed (never reused, unlike an
	// address).
	uint64_t fId;
};

} // namespace Vyr
