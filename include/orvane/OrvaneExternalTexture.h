// OrvaneExternalTextureCallbacks: the record through which a compiled plug-in feeds a
// texture with pixels of its own. Its layout is part of the plug-in contract: eight
// pointer-size fields, 64 bytes. Every callback gets the plug-in's context last.
#pragma once

#include <stdint.h>

struct lua_State;

#ifdef __cplusplus
extern "C"
{
#endif

	typedef struct OrvaneExternalTextureCallbacks
	{
		// Must be 64, the size of the record.
		uint64_t size;
		unsigned (*width)(void* context);
		unsigned (*height)(void* context);
		// The pixels; they stay valid until releaseBitmap.
		const void* (*bitmap)(void* context);
		void (*releaseBitmap)(void* context);
		// 1 mask (one byte a pixel), 2 RGB, 3 or 0 RGBA.
		int (*format)(void* context);
		// The engine is done with the texture: the plug-in may free the context.
		void (*finalize)(void* context);
		// Keys of the texture object that the engine does not know; answers the values pushed.
		int (*field)(struct lua_State* L, const char* key, void* context);
	} OrvaneExternalTextureCallbacks;

#ifdef __cplusplus
}

static_assert(sizeof(OrvaneExternalTextureCallbacks) == 64, "the callback record is 64 bytes");
#endif
