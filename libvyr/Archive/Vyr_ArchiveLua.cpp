// The archive's Lua side: chunks load straight from the mapping, and the package loader
// finds modules by their ".lu" record.
#include "Archive/Vyr_Archive.h"

#include "Lua/Vyr_Lua.h"

#include <string>

namespace Vyr
{

int Archive::LoadResource(lua_State* L, const char* name) const
{
	if (!IsMapped())
	{
		// Nothing is pushed here, which ResourceLoader detects by comparing stack tops.
		return kLookupFailedStatus;
	}
	const uint8_t* data = nullptr;
	uint32_t size = 0;
	const LookupResult result = Find(name, data, size);
	if (result == kFound)
	{
		return luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, name);
	}
	const char* format = result == kCorrupted ? "archive is corrupted. could not resolve resource (%s)"
											  : "resource (%s) does not exist in archive";
	lua_pushfstring(L, format, name != nullptr ? name : "");
	return kLookupFailedStatus;
}

int Archive::DoResource(lua_State* L, const char* name, int nargs) const
{
	const int status = LoadResource(L, name);
	if (status != 0)
	{
		return status;
	}
	// The call needs the function below its arguments: with nargs 2, the stack a, b, chunk becomes
	// chunk, a, b. When loading fails, the arguments stay on the stack.
	lua_insert(L, -(nargs + 1));
	return Lua::DoCall(L, nargs, 0);
}

int Archive::ResourceLoader(lua_State* L)
{
	size_t length = 0;
	const char* module = luaL_checklstring(L, 1, &length);
	const Archive* archive = static_cast<const Archive*>(lua_touserdata(L, lua_upvalueindex(1)));
	const std::string name = std::string(module, length) + ".lu";
	const int top = lua_gettop(L);
	if (archive == nullptr)
	{
		lua_pushfstring(L, "resource (%s) does not exist in archive", name.c_str());
		return 1;
	}
	// The status is not needed: a chunk and a message each leave one value, and require tells them
	// apart by type.
	archive->LoadResource(L, name.c_str());
	if (lua_gettop(L) == top)
	{
		// Without a mapping nothing was pushed, so the module name is returned as the string,
		// keeping the result count at one.
		lua_pushvalue(L, 1);
	}
	return 1;
}

} // namespace Vyr
