/*
 * Collects the bytes of a compiled Lua function through luaU_dump's writer callback.
 */
#include "ChunkDump.h"

#include "lobject.h"
#include "lstate.h"
#include "lundump.h"

namespace VyrTest
{

std::string DumpTop(lua_State* L, bool strip)
{
	std::string bytes;
	auto append = [](lua_State*, const void* data, size_t size, void* target) -> int
	{
		static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
		return 0;
	};
	// The top value must be a Lua function, as l.p is read unchecked.
	luaU_dump(L, clvalue(L->top - 1)->l.p, append, &bytes, strip ? 1 : 0);
	return bytes;
}

} // namespace VyrTest
