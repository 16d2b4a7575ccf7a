#include "Exported/Vyr_OrvaneIOSLoader.h"

#include "Core/Vyr_Log.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "orvane/OrvaneLua.h"
#include "Core/Vyr_String.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace Orvane
{

namespace
{

std::string OpenerSuffix(const char* moduleName)
{
	std::string suffix(moduleName);
	for (char& c : suffix)
	{
		if (c == '.')
		{
			c = '_';
		}
	}
	return suffix;
}

bool IsFile(const std::string& path)
{
	struct stat status;
	return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Plug-in libraries stay loaded for the life of the process: their functions, metatables
// and finalizers may be called until the last Lua state closes. Every symbol is bound at
// once, so that one the player lacks fails the require instead of the first call.
void* OpenPlugin(const std::string& path, std::string& reason)
{
	static std::mutex lock;
	static std::map<std::string, void*> opened;
	std::lock_guard<std::mutex> guard(lock);
	auto found = opened.find(path);
	if (found != opened.end())
	{
		return found->second;
	}
	void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (handle)
	{
		opened.emplace(path, handle);
	}
	else
	{
		const char* message = dlerror();
		reason = message ? message : "unknown error";
	}
	return handle;
}

std::string PluginsFolder(lua_State* L)
{
	Vyr::MPlatform* platform = Vyr::LuaContext::GetPlatform(L);
	if (!platform)
	{
		return "";
	}
	Vyr::String folder(platform->GetAllocator());
	platform->PathForFile(nullptr, Vyr::MPlatform::kPluginsDirectory, 0, folder);
	return folder.GetString() ? folder.GetString() : "";
}

} // namespace

void IOSLoader::Register(lua_State* L, void* context)
{
	if (!L)
	{
		return;
	}
	OrvaneLuaInitializeContext(L, context, nullptr);
	OrvaneLuaInsertPackageLoader(L, SymbolLoader, 0);
	OrvaneLuaInsertPackageLoader(L, FrameworkSymbolLoader, 0);
}

int IOSLoader::SymbolLoader(lua_State* L)
{
	const char* name = luaL_checkstring(L, 1);
	std::string symbol = "luaopen_" + OpenerSuffix(name);
	void* opener = dlsym(RTLD_DEFAULT, symbol.c_str());
	if (opener)
	{
		lua_pushcfunction(L, reinterpret_cast<lua_CFunction>(opener));
	}
	else
	{
		// Each searcher's answer is one line of require's "not found" message.
		lua_pushfstring(L, "\n\tno module '%s' in the player", name);
	}
	return 1;
}

int IOSLoader::FrameworkSymbolLoader(lua_State* L)
{
	const char* name = luaL_checkstring(L, 1);
	std::string suffix = OpenerSuffix(name);
	std::string symbol = "luaopen_" + suffix;
	std::string folder = PluginsFolder(L);
	// The name becomes part of a file name: it may not leave the plug-ins folder.
	bool plainName = !suffix.empty() && suffix.find('/') == std::string::npos && lua_objlen(L, 1) == suffix.size();
	std::string path = folder + "/Orvane_" + suffix + ".so";
	if (folder.empty() || !plainName || !IsFile(path))
	{
		if (folder.empty() || !plainName)
		{
			lua_pushfstring(L, "\n\tno plug-in with %s", symbol.c_str());
		}
		else
		{
			lua_pushfstring(L, "\n\tno file '%s' (a plug-in with %s)", path.c_str(), symbol.c_str());
		}
		return 1;
	}
	std::string reason;
	void* handle = OpenPlugin(path, reason);
	if (!handle)
	{
		Vyr_Log("WARNING: Could not load code in framework (%s)\n", path.c_str());
		Vyr_Log("WARNING: %s\n", reason.c_str());
		// require's message carries the loader's reason (a symbol the player lacks, say).
		lua_pushfstring(L, "\n\tfile '%s' could not be loaded (a plug-in with %s): %s", path.c_str(), symbol.c_str(), reason.c_str());
		return 1;
	}
	void* opener = dlsym(handle, symbol.c_str());
	if (opener)
	{
		lua_pushcfunction(L, reinterpret_cast<lua_CFunction>(opener));
	}
	else
	{
		lua_pushfstring(L, "\n\tno %s in file '%s'", symbol.c_str(), path.c_str());
	}
	return 1;
}

} // namespace Orvane
