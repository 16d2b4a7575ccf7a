#include "Vyr_ConfigContentSize.h"

#include "Archive/Vyr_Archive.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace Vyr
{

namespace
{

// A positive whole number at field name of the table on top, else 0.
int PositiveField(lua_State* L, const char* name)
{
	lua_getfield(L, -1, name);
	lua_Number value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
	lua_pop(L, 1);
	return value >= 1 && value <= 1 << 24 ? int(value) : 0;
}

// The content table of the config run in L, left on top; false when there is none.
bool PushContentTable(lua_State* L)
{
	lua_getglobal(L, "application");
	if (!lua_istable(L, -1))
	{
		return false;
	}
	lua_getfield(L, -1, "content");
	return lua_istable(L, -1);
}

} // namespace

bool ReadConfigContentSize(
	const std::filesystem::path& folder, const std::filesystem::path& archivePath, int& width, int& height)
{
	const bool fromArchive = !archivePath.empty();
	lua_State* L = luaL_newstate();
	if (!L)
	{
		return false;
	}
	luaL_openlibs(L);
	bool ran = false;
	Vyr_Allocator* allocator = fromArchive ? Vyr_AllocatorCreate() : nullptr;
	if (fromArchive)
	{
		Archive archive(allocator, archivePath.c_str());
		ran = archive.LoadResource(L, "config.lu") == 0 && lua_pcall(L, 0, 0, 0) == 0;
	}
	else
	{
		std::error_code failure;
		std::filesystem::path config = folder / "config.lua";
		ran = std::filesystem::is_regular_file(config, failure) && luaL_dofile(L, config.c_str()) == 0;
	}
	bool found = false;
	if (ran && PushContentTable(L))
	{
		int w = PositiveField(L, "width");
		int h = PositiveField(L, "height");
		if (w > 0 && h > 0)
		{
			width = w;
			height = h;
			found = true;
		}
	}
	lua_close(L);
	if (allocator)
	{
		Vyr_AllocatorDestroy(allocator);
	}
	return found;
}

} // namespace Vyr
