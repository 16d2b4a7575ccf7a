/*
 * Carries a file name and directory code through Lua as a userdata: Push boxes a new FilePath,
 * Check unboxes it, and Finalize deletes it on collection. InitializeMetatable has to run in a
 * state before Push, or the userdata gets no metatable.
 */
#include "Lua/Vyr_FilePath.h"

#include "Lua/Vyr_Lua.h"

namespace Vyr
{

FilePath::FilePath(const char* fileName, int32_t baseDirectory) :
	fFileName(fileName ? fileName : ""),
	fBaseDirectory(baseDirectory)
{
}

int FilePath::Push(lua_State* L, const char* fileName, int32_t baseDirectory)
{
	Lua::PushUserdata(L, new FilePath(fileName, baseDirectory), kMetatableName);
	return 1;
}

void FilePath::InitializeMetatable(lua_State* L)
{
	Lua::InitializeGCMetatable(L, kMetatableName, Finalize);
}

FilePath& FilePath::Check(lua_State* L, int index)
{
	auto* path = static_cast<FilePath*>(Lua::CheckUserdata(L, index, kMetatableName));
	// A finalized userdata still passes the metatable check but holds null; luaL_argerror does not
	// return.
	if (!path)
	{
		luaL_argerror(L, index, "FilePath already collected");
	}
	return *path;
}

int FilePath::Finalize(lua_State* L)
{
	void** box = static_cast<void**>(luaL_checkudata(L, 1, kMetatableName));
	// Deleting null does nothing, so with the box cleared a second __gc call has no effect.
	delete static_cast<FilePath*>(*box);
	*box = nullptr;
	return 0;
}

} // namespace Vyr
