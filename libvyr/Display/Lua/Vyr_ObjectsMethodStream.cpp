/*
 * Packs a plug-in's linked method list into one Lua userdata and recognises such userdata later.
 * Build walks the list, drops the skip nodes, sorts and checks the ids, then copies each payload
 * into a fixed-size record. Push either builds from a list or fetches a registry value and
 * compares its metatable with the one Build attaches. On success both leave the stream on top of
 * the Lua stack.
 */
#include "Display/Lua/Vyr_ObjectsMethodStream.h"

#include "Core/Vyr_Log.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>

namespace Vyr
{

namespace
{

const char kMetatableName[] = "OrvaneObjectsStream";

size_t PayloadSize(unsigned id)
{
	switch (id)
	{
	case kOrvaneObjectsMethodCanCull:
	case kOrvaneObjectsMethodCanHitTest:
	case kOrvaneObjectsMethodHitTest:
	case kOrvaneObjectsMethodUpdateTransform:
		return sizeof(OrvaneObjectsAnswerMethod);
	case kOrvaneObjectsMethodSetValueForKey:
	case kOrvaneObjectsMethodValueForKey:
		return sizeof(OrvaneObjectsPropertyMethod);
	case kOrvaneObjectsMethodSendMessage:
		return sizeof(OrvaneObjectsMessageMethod);
	case kOrvaneObjectsMethodFinalize:
	case kOrvaneObjectsMethodCreate:
		return sizeof(OrvaneObjectsSingleMethod);
	default:
		return sizeof(OrvaneObjectsPlainMethod);
	}
}

} // namespace

bool ObjectsMethodStream::Build(lua_State* L, const OrvaneObjectsMethod* list)
{
	if (!list)
	{
		Vyr_Log("ERROR: NULL method list\n");
		return false;
	}
	const OrvaneObjectsMethod* nodes[kMaxListNodes];
	size_t count = 0;
	size_t walked = 0;
	for (const OrvaneObjectsMethod* node = list; node; node = node->next)
	{
		// Skipped nodes count as well, so a circle made only of them still ends, and count can't
		// run past the array.
		if (++walked > kMaxListNodes)
		{
			Vyr_Log("ERROR: Method list has more than %d nodes (is it circular?)\n", int(kMaxListNodes));
			return false;
		}
		if (node->methodId != kOrvaneObjectsMethodSkip)
		{
			nodes[count++] = node;
		}
	}
	if (count == 0)
	{
		Vyr_Log("ERROR: No method conversions supplied\n");
		return false;
	}
	// Sorting gives Find its ascending ids, and the two checks below rely on it: the largest id
	// stands last and duplicates stand side by side.
	std::stable_sort(nodes, nodes + count,
		[](const OrvaneObjectsMethod* a, const OrvaneObjectsMethod* b)
		{ return a->methodId < b->methodId; });
	if (nodes[count - 1]->methodId > kOrvaneObjectsMethodLast)
	{
		Vyr_Log("ERROR: Invalid methods supplied\n");
		return false;
	}
	for (size_t i = 1; i < count; ++i)
	{
		if (nodes[i]->methodId == nodes[i - 1]->methodId)
		{
			Vyr_Log("ERROR: Method `%u` was supplied more than once\n", unsigned(nodes[i]->methodId));
			return false;
		}
	}
	// At most 23 distinct ids remain.
	auto* bytes = static_cast<uint8_t*>(lua_newuserdata(L, 1 + (1 + kRecordSize) * count));
	luaL_newmetatable(L, kMetatableName);
	lua_setmetatable(L, -2);
	bytes[0] = uint8_t(count);
	for (size_t i = 0; i < count; ++i)
	{
		const unsigned id = nodes[i]->methodId;
		bytes[1 + i] = uint8_t(id);
		// With three methods the ids fill bytes 1 to 3, the records start at byte 4 and the second
		// one at byte 36.
		uint8_t* record = bytes + 1 + count + kRecordSize * i;
		std::memcpy(record, reinterpret_cast<const uint8_t*>(nodes[i]) + 16, PayloadSize(id));
	}
	return true;
}

bool ObjectsMethodStream::Push(lua_State* L, const OrvaneObjectsStream* argument)
{
	if (!argument)
	{
		return false;
	}
	if (!argument->isReference)
	{
		return Build(L, argument->list);
	}
	lua_rawgeti(L, LUA_REGISTRYINDEX, argument->reference);
	if (!lua_getmetatable(L, -1))
	{
		Vyr_Log("ERROR: Invalid method stream\n");
		lua_pop(L, 1);
		return false;
	}
	luaL_getmetatable(L, kMetatableName);
	const bool isStream = lua_rawequal(L, -1, -2) != 0;
	// Drops the two metatables and leaves the fetched value, even when it is no stream.
	lua_pop(L, 2);
	return isStream;
}

} // namespace Vyr
