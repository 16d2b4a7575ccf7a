// Lua::LoadFile and the package loader of Lua files: scripts of the game's folder are loaded
// under their names in that folder ("main.lua", "scenes/menu.lua"), so that messages and
// tracebacks say "main.lua:7" instead of an absolute path cut to Lua's 60 characters.
#include "Lua/Vyr_Lua.h"

#include "lauxlib.h"
#include "lua.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace Vyr
{

namespace
{

const char kGameFolderKey[] = "vyr.gameFolder";

// The name a script is known by: relative to the game's folder when it lies there.
std::string ChunkNameFor(lua_State* L, const char* path)
{
	std::string name = path;
	lua_getfield(L, LUA_REGISTRYINDEX, kGameFolderKey);
	size_t length = 0;
	const char* folder = lua_tolstring(L, -1, &length);
	if (folder && length > 0 && name.size() > length && name.compare(0, length, folder) == 0)
	{
		// "game//lib/x.lua", from a folder given with its slash, is "lib/x.lua" too.
		const size_t start = name.find_first_not_of('/', length);
		name.erase(0, start == std::string::npos ? length : start);
	}
	lua_pop(L, 1);
	return "@" + name;
}

bool Readable(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return file.good();
}

// package.loaders[2], as Lua's own: package.path's templates with the module's dots as
// slashes; the first readable file is loaded, else the list of files tried is pushed.
int LoadLuaModule(lua_State* L)
{
	std::string name = luaL_checkstring(L, 1);
	for (char& c : name)
	{
		c = c == '.' ? '/' : c;
	}
	lua_getglobal(L, "package");
	lua_getfield(L, -1, "path");
	const char* templates = lua_tostring(L, -1);
	if (!templates)
	{
		return luaL_error(L, "'package.path' must be a string");
	}
	std::string tried;
	for (const char* at = templates; *at;)
	{
		const char* end = std::strchr(at, ';');
		std::string entry(at, end ? size_t(end - at) : std::strlen(at));
		at = end ? end + 1 : at + entry.size();
		if (entry.empty())
		{
			continue;
		}
		std::string candidate;
		for (char c : entry)
		{
			candidate += c == '?' ? name : std::string(1, c);
		}
		if (!Readable(candidate))
		{
			tried += "\n\tno file '" + candidate + "'";
			continue;
		}
		if (Lua::LoadFile(L, candidate.c_str()) != 0)
		{
			const std::string shown = ChunkNameFor(L, candidate.c_str()).substr(1);
			return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), shown.c_str(),
				lua_tostring(L, -1));
		}
		return 1;
	}
	lua_pushlstring(L, tried.data(), tried.size());
	return 1;
}

} // namespace

int Lua::LoadFile(lua_State* L, const char* path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
	{
		lua_pushfstring(L, "cannot open %s: %s", path, std::strerror(errno));
		return LUA_ERRFILE;
	}
	std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	if (file.bad())
	{
		lua_pushfstring(L, "cannot read %s", path);
		return LUA_ERRFILE;
	}
	// As Lua's own loader: a first line starting with '#' is skipped, its line kept.
	size_t start = 0;
	if (!text.empty() && text[0] == '#')
	{
		const size_t newline = text.find('\n');
		start = newline == std::string::npos ? text.size() : newline;
		// A precompiled chunk after that line starts right at its signature.
		if (start + 1 < text.size() && text[start + 1] == LUA_SIGNATURE[0])
		{
			++start;
		}
	}
	const std::string chunkName = ChunkNameFor(L, path);
	return luaL_loadbuffer(L, text.data() + start, text.size() - start, chunkName.c_str());
}

void Lua::SetGameFolder(lua_State* L, const std::string& folder)
{
	const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
	lua_pushlstring(L, prefix.data(), prefix.size());
	lua_setfield(L, LUA_REGISTRYINDEX, kGameFolderKey);
	// Lua files found by require are named the same way.
	lua_getglobal(L, "package");
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, "loaders");
		if (lua_istable(L, -1))
		{
			lua_pushcfunction(L, LoadLuaModule);
			lua_rawseti(L, -2, 2);
		}
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
}

} // namespace Vyr
