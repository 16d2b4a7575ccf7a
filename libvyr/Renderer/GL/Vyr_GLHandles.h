#pragma once

// GL names kept in the pointer-sized member of a GPU resource.

#include <cstdint>

namespace Vyr
{

inline void* NameToHandle(unsigned name)
{
	return (void*)(uintptr_t)name;
}
inline unsigned HandleToName(const void* handle)
{
	return (unsigned)(uintptr_t)handle;
}

} // namespace Vyr
