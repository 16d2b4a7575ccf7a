/* A plug-in's side of the memory interface, written in C against the SDK headers with
   the records filled in their documented order, so a changed layout fails here. */
#include "orvane/OrvaneMemory.h"

#include <stddef.h>

_Static_assert(offsetof(OrvaneMemoryCallbackSet, getReadableBytes) == 0, "the callback set starts with its callbacks");
_Static_assert(offsetof(OrvaneMemoryCallbackSet, dataSize) == 8 * sizeof(void*), "dataSize follows eight callbacks");
_Static_assert(offsetof(OrvaneMemoryInterface, getReadableBytes) == 0, "the interface starts with its operations");
_Static_assert(offsetof(OrvaneMemoryInterface, callbacks) == 10 * sizeof(void*), "ten operations, then the set");

static const char kBytes[] = "plug-in bytes";

static const void* ReadableBytes(uintptr_t* state)
{
	(void)state;
	return kBytes;
}

static size_t ByteCount(uintptr_t* state)
{
	(void)state;
	return sizeof(kBytes) - 1;
}

static int GetObject(lua_State* L, int index, uintptr_t* state)
{
	(void)L;
	(void)index;
	state[0] = 42;
	return 1;
}

int TestPluginPushMemoryProxy(lua_State* L)
{
	static const OrvaneMemoryCallbackSet callbacks = {ReadableBytes, NULL, ByteCount, NULL, NULL, NULL, NULL, GetObject, 0};
	return OrvaneMemoryCreateInterface(L, &callbacks);
}

size_t TestPluginReadMemory(lua_State* L, int index, char* destination, size_t size)
{
	OrvaneMemoryInterface memory;
	size_t count;
	if (!OrvaneMemoryAcquireInterface(L, index, &memory))
	{
		return 0;
	}
	count = memory.getByteCount(&memory);
	memory.copyBytesTo(&memory, destination, size, 0);
	return count;
}
