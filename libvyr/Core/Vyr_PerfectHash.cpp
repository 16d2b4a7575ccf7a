#include "Core/Vyr_PerfectHash.h"

#include "Core/Vyr_Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Vyr
{

namespace
{

const uint32_t kSeeds[] = {0x11, 0x1505, 0x6B95, 0x7207, 0x73AB, 0x7A59, 0x867D, 0x8F83, 0x9CA3, 0x9E8F, 0xA65D,
	0xB663, 0xC685, 0xD3EB, 0xDE41, 0xE1C1, 0xFEBD, 0x1003F, 0x10A0F, 0x11989, 0x12973, 0x14A97, 0x15BD1, 0x16D7B,
	0x708D, 0x9301, 0xA8C1, 0xBA0D, 0xEC4D, 0xF9CD, 0x100B1, 0x10EC1, 0x11D31, 0x12C01};
constexpr uint32_t kSeedCount = sizeof(kSeeds) / sizeof(kSeeds[0]);
constexpr uint32_t kMaxSlotCount = 254;

char* StoredCopy(const char* key)
{
	size_t length = std::strlen(key);
	if (length > 0 && std::ispunct(static_cast<unsigned char>(key[length - 1])))
	{
		--length;
	}
	char* copy = static_cast<char*>(std::malloc(length + 1));
	std::memcpy(copy, key, length);
	copy[length] = '\0';
	return copy;
}

// Where a and b first differ; a prefix differs at its terminating NUL.
uint32_t FirstDifference(const char* a, const char* b)
{
	uint32_t i = 0;
	while (a[i] && a[i] == b[i])
	{
		++i;
	}
	return i;
}

// Keys of up to 15 characters that missed, by their text, one thread's own: a miss has no
// stored key to check a guessed address against, and a property name that misses one table
// on its way to another (a geometric property written every frame) would be hashed each time.
struct Miss
{
	uint64_t hash; // the PerfectHash's fId; 0 for none
	uint64_t text[2]; // the characters in order from the low byte, zero-padded
};
constexpr uint32_t kMissCount = 8;
constexpr size_t kMissLength = sizeof(Miss::text);
thread_local Miss tMisses[kMissCount];
std::atomic<uint64_t> sNextId{1};

// The tags of the keys of every hash made so far, one number a text for the process: a
// tag found for a text stays that text's. 0 is a string not tagged yet, 0xFF no tag.
struct TagTable
{
	std::mutex mutex;
	std::unordered_map<std::string, uint8_t> byText;
	uint8_t next = 1;
};

TagTable& Tags()
{
	static TagTable* sTable = new TagTable; // left to the process: hashes outlive static destruction
	return *sTable;
}

uint8_t TagOf(const char* text, bool add, uint8_t none)
{
	TagTable& table = Tags();
	std::lock_guard<std::mutex> lock(table.mutex);
	auto found = table.byText.find(text);
	if (found != table.byText.end())
	{
		return found->second;
	}
	if (!add || table.next == none)
	{
		return none;
	}
	table.byText.emplace(text, table.next);
	return table.next++;
}

} // namespace

PerfectHash::PerfectHash(Vyr_Allocator* allocator, const char* const* keys, uint32_t count, uint32_t seedIndex,
	uint32_t sampleLength) :
	fSeedIndex(seedIndex < kSeedCount ? seedIndex : 0),
	fSampleLength(sampleLength < 2 ? 1 : sampleLength),
	fSkip(0),
	fKeyCount(count),
	fKeys(keys),
	fStoredKeys(static_cast<char**>(std::calloc(count ? count : 1, sizeof(char*)))),
	fSlotCount(0),
	fSlots(nullptr),
	fAllocator(allocator),
	fRecent{},
	fId(sNextId.fetch_add(1, std::memory_order_relaxed))
{
	std::fill(std::begin(fByTag), std::end(fByTag), int16_t(-1));
	size_t longest = 0;
	for (uint32_t i = 0; i < count; ++i)
	{
		fStoredKeys[i] = StoredCopy(keys[i]);
		longest = std::max(longest, std::strlen(fStoredKeys[i]));
	}
	for (uint32_t i = 0; i < count; ++i)
	{
		for (uint32_t j = i + 1; j < count; ++j)
		{
			fSkip = std::max(fSkip, FirstDifference(fStoredKeys[i], fStoredKeys[j]));
		}
	}
	if (count == 1)
	{
		fSeedIndex = 0;
		fSampleLength = 1;
		TryBuild(0, 1, 1);
		return;
	}
	if (count == 0)
	{
		return;
	}
	uint32_t firstSeed = fSeedIndex;
	for (uint32_t n = fSampleLength; n <= longest; ++n)
	{
		for (uint32_t c = count + 7; c <= kMaxSlotCount; c += 11)
		{
			for (uint32_t i = firstSeed; i < kSeedCount; ++i)
			{
				if (TryBuild(i, n, c))
				{
					return;
				}
			}
		}
	}
	Vyr_Log("ERROR: no perfect hash for the key list starting with '%s'\n", keys[0]);
}

PerfectHash::~PerfectHash()
{
	for (uint32_t i = 0; i < fKeyCount; ++i)
	{
		std::free(fStoredKeys[i]);
	}
	std::free(fStoredKeys);
	std::free(fSlots);
}

uint32_t PerfectHash::Hash(const char* s, uint32_t seedIndex, uint32_t sampleLength) const
{
	uint32_t h = kSeeds[seedIndex];
	uint32_t pos = 0;
	// Both loops wrap around short keys: stepping restarts at 1, sampling at 0. The empty
	// string has no position past its NUL and stays there.
	uint32_t restart = s[0] ? 1 : 0;
	for (uint32_t k = 0; k < fSkip; ++k)
	{
		pos = s[pos] ? pos + 1 : restart;
	}
	for (uint32_t k = 0; k < sampleLength; ++k)
	{
		if (!s[pos])
		{
			pos = 0;
		}
		uint32_t c = uint32_t(int32_t(static_cast<signed char>(s[pos])));
		h = (h ^ c) + ((h >> 6) | (h << 26));
		if (s[pos])
		{
			++pos;
		}
	}
	return h;
}

bool PerfectHash::TryBuild(uint32_t seedIndex, uint32_t sampleLength, uint32_t slotCount)
{
	auto* slots = static_cast<uint16_t*>(std::malloc(slotCount * sizeof(uint16_t)));
	for (uint32_t i = 0; i < slotCount; ++i)
	{
		slots[i] = kEmptySlot;
	}
	for (uint32_t i = 0; i < fKeyCount; ++i)
	{
		uint32_t slot = Hash(fStoredKeys[i], seedIndex, sampleLength) % slotCount;
		if (slots[slot] != kEmptySlot)
		{
			std::free(slots);
			return false;
		}
		slots[slot] = uint16_t(i);
	}
	fSlots = slots;
	fSlotCount = slotCount;
	// Tagged look-ups answer what Lookup does, so only a built table tags its keys.
	for (uint32_t i = 0; i < fKeyCount; ++i)
	{
		const uint8_t tag = TagOf(fStoredKeys[i], true, kNoTag);
		if (tag != kNoTag)
		{
			fByTag[tag] = int16_t(i);
		}
	}
	fSeedIndex = seedIndex;
	fSampleLength = sampleLength;
	return true;
}

int PerfectHash::LookupTagging(const char* key, uint8_t* tag) const
{
	if (*tag == 0 && key)
	{
		*tag = TagOf(key, false, kNoTag);
		if (*tag != kNoTag)
		{
			return fByTag[*tag];
		}
	}
	return Lookup(key);
}

int PerfectHash::Find(const char* key) const
{
	if (!key || !fSlots)
	{
		return -1;
	}
	const uint64_t address = Address(key);
	std::atomic<uint64_t>& recent = fRecent[(address >> 5) % kRecentCount];
	// The key's text, zero-padded, in one pass: the keys are a few characters long, shorter
	// than the library calls' own set-up. Gathered in registers: bytes stored one by one and
	// read back as words would stall on every miss.
	uint64_t low = 0;
	uint64_t high = 0;
	size_t length = 0;
	while (length < kMissLength && key[length])
	{
		const uint64_t c = uint64_t(static_cast<unsigned char>(key[length]));
		if (length < 8)
		{
			low |= c << (8 * length);
		}
		else
		{
			high |= c << (8 * (length - 8));
		}
		++length;
	}
	Miss& miss = tMisses[(address >> 5) % kMissCount];
	if (length < kMissLength)
	{
		if (miss.hash == fId && miss.text[0] == low && miss.text[1] == high)
		{
			return -1;
		}
	}
	uint16_t v = fSlots[Hash(key, fSeedIndex, fSampleLength) % fSlotCount];
	if (v == kEmptySlot || !SameText(fStoredKeys[v], key))
	{
		if (length < kMissLength)
		{
			miss.hash = fId;
			miss.text[0] = low;
			miss.text[1] = high;
		}
		return -1;
	}
	recent.store((address << 16) | v, std::memory_order_relaxed);
	return v;
}

} // namespace Vyr
