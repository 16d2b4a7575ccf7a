// Orvane::IOSLoader: the two package searchers of plug-ins. A module's opener is the C
// function "luaopen_" + its name with "." made "_", found among the executable's exported
// symbols or in the plug-in library "Orvane_<name>.so" of the platform's plug-ins folder.
#pragma once

struct lua_State;

namespace Orvane
{

class IOSLoader
{
public:
	// Stores the plug-in context and appends the two searchers to package.loaders.
	static void Register(lua_State* L, void* context);
	static int SymbolLoader(lua_State* L);
	static int FrameworkSymbolLoader(lua_State* L);
};

} // namespace Orvane
