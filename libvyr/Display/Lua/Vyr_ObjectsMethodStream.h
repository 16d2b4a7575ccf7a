// Vyr::ObjectsMethodStream: a plug-in's method list packed into an immutable Lua userdata:
// the count, the method ids ascending, then one 32-byte record per id. Extension display
// objects keep its address and look up the record of each operation they wrap.
#pragma once

#include "orvane/OrvaneObjects.h"

#include <cstdint>
#include <cstring>

struct lua_State;

namespace Vyr
{

class ObjectsMethodStream
{
public:
	enum
	{
		kRecordSize = 32,
		// More nodes than that means the list runs in a circle (or is not a list).
		kMaxListNodes = 4096,
	};

	// Pushes the new stream and answers true; on failure logs why and pushes nothing.
	static bool Build(lua_State* L, const OrvaneObjectsMethod* list);
	// Pushes the stream the argument names (a list is built). On false a value may have
	// been pushed, which the caller discards.
	static bool Push(lua_State* L, const OrvaneObjectsStream* argument);

	// The record of id in stream, or null. Ids are distinct and ascending from 1, so id
	// can only stand at a position below it.
	static const uint8_t* Find(const uint8_t* stream, unsigned id)
	{
		const unsigned count = stream[0];
		const unsigned last = count < id ? count : id;
		for (unsigned i = 0; i < last; ++i)
		{
			if (stream[1 + i] == id)
			{
				return stream + 1 + count + kRecordSize * i;
			}
		}
		return nullptr;
	}
	// The record copied out (records are not aligned), false without one.
	template <class Record>
	static bool Read(const uint8_t* stream, unsigned id, Record& record)
	{
		static_assert(sizeof(Record) <= kRecordSize, "a record holds at most 32 bytes");
		const uint8_t* found = Find(stream, id);
		if (!found)
		{
			return false;
		}
		std::memcpy(&record, found, sizeof(Record));
		return true;
	}
};

} // namespace Vyr
