// The process-wide allocator handle carried by every engine container and string.
// Memory itself comes from the C heap; the handle keeps a place to route it later.
#pragma once

#include <cstddef>
#include <cstdlib>

struct Vyr_Allocator;

// Returns the shared handle; the first call creates it, every call adds one user.
Vyr_Allocator* Vyr_AllocatorCreate();
// Drops one user; the last one deletes the handle so that the next Create makes a new one.
void Vyr_AllocatorDestroy(Vyr_Allocator* allocator);

inline void* Vyr_Malloc(Vyr_Allocator*, size_t size)
{
	return std::malloc(size);
}
inline void* Vyr_Calloc(Vyr_Allocator*, size_t count, size_t size)
{
	return std::calloc(count, size);
}
inline void* Vyr_Realloc(Vyr_Allocator*, void* p, size_t size)
{
	return std::realloc(p, size);
}
inline void Vyr_Free(Vyr_Allocator*, void* p)
{
	std::free(p);
}
