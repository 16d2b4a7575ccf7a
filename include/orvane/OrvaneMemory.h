// The exported memory interface: objects that lend their bytes to engine functions as
// memory proxies, lookup slots that name a proxy by a light userdata, and the uniform
// operations a consumer acquires for a string, a "__memory" value or a lookup encoding.
#pragma once

#include "orvane/OrvaneLua.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

	// Words handed to every callback. getObject may use words 0-7; 16-18 hold the proxy's
	// data block, its size and its integer.
	enum
	{
		kOrvaneMemoryStateWords = 19,
		kOrvaneMemoryLookupSlots = 4095,
	};
	typedef uintptr_t OrvaneMemoryState[kOrvaneMemoryStateWords];

	typedef struct OrvaneMemoryCallbackSet
	{
		const void* (*getReadableBytes)(uintptr_t* state);
		void* (*getWriteableBytes)(uintptr_t* state);
		size_t (*getByteCount)(uintptr_t* state);
		int (*resize)(uintptr_t* state, size_t size, int writable);
		uintptr_t (*extra1)(uintptr_t* state);
		uintptr_t (*extra2)(uintptr_t* state, uintptr_t a, uintptr_t b);
		uintptr_t (*extra3)(uintptr_t* state, uintptr_t a, uintptr_t b);
		int (*getObject)(lua_State* L, int index, uintptr_t* state);
		int dataSize;
	} OrvaneMemoryCallbackSet;

	// Filled by OrvaneMemoryAcquireInterface.
	typedef struct OrvaneMemoryInterface OrvaneMemoryInterface;
	struct OrvaneMemoryInterface
	{
		const void* (*getReadableBytes)(OrvaneMemoryInterface* self);
		const void* (*getReadableBytesOfSize)(OrvaneMemoryInterface* self, size_t size);
		void (*copyBytesTo)(OrvaneMemoryInterface* self, void* destination, size_t destinationSize, int keepTail);
		void* (*getWriteableBytes)(OrvaneMemoryInterface* self);
		void* (*getWriteableBytesOfSize)(OrvaneMemoryInterface* self, size_t size);
		int (*resize)(OrvaneMemoryInterface* self, size_t size, int writable);
		size_t (*getByteCount)(OrvaneMemoryInterface* self);
		uintptr_t (*extra1)(OrvaneMemoryInterface* self);
		uintptr_t (*extra2)(OrvaneMemoryInterface* self, uintptr_t a, uintptr_t b);
		uintptr_t (*extra3)(OrvaneMemoryInterface* self, uintptr_t a, uintptr_t b);
		OrvaneMemoryCallbackSet callbacks;
		OrvaneMemoryState state;
	};

	ORVANE_EXPORT int OrvaneMemoryCreateInterface(lua_State* L, const OrvaneMemoryCallbackSet* callbacks);
	ORVANE_EXPORT int OrvaneMemoryBindLookupSlot(lua_State* L, unsigned short* id);
	ORVANE_EXPORT int OrvaneMemoryReleaseLookupSlot(lua_State* L, unsigned short id);
	ORVANE_EXPORT int OrvaneMemoryPushLookupEncoding(lua_State* L, unsigned short id, unsigned context);
	ORVANE_EXPORT int OrvaneMemoryAcquireInterface(lua_State* L, int index, OrvaneMemoryInterface* memoryInterface);

#ifdef __cplusplus
}
#endif
