// Base64 of RFC 4648 (standard alphabet, "=" fill) for plug-ins; results are malloc'd
// and freed by the caller.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

	// Zero-terminated text; with separateLines a "\r\n" follows every 64 characters when more
	// follow. outLength (when given) receives the characters without the zero. Null without memory.
	__attribute__((visibility("default"))) char* Vyr_NewBase64Encode(const void* bytes, size_t length, int separateLines,
		size_t* outLength);
	// length -1 reads up to the zero byte; bytes outside the alphabet are skipped.
	__attribute__((visibility("default"))) void* Vyr_NewBase64Decode(const char* text, size_t length, size_t* outLength);

#ifdef __cplusplus
}
#endif
