// The openers of the built-in libraries "ads", "analytics" and "gameNetwork": each makes
// its default provider and the shared app-id init requirable and answers the library made
// by its embedded chunk.

#include "Vyr_OrvaneBuiltinLibraryChunks.h"
#include "orvane/OrvaneLibrary.h"

namespace
{

template <lua_CFunction Chunk>
int OpenChunk(lua_State* L)
{
	return OrvaneLuaOpenModule(L, Chunk);
}

int OpenBuiltin(lua_State* L, const char* providerModule, lua_CFunction providerOpener, lua_CFunction libraryOpener)
{
	OrvaneLuaRegisterModuleLoader(L, "OrvaneAppIdInit", OpenChunk<OrvanePluginLuaLoad_OrvaneAppIdInit>, 0);
	OrvaneLuaRegisterModuleLoader(L, providerModule, providerOpener, 0);
	return OrvaneLibraryNewWithFactory(L, libraryOpener, nullptr, nullptr);
}

} // namespace

extern "C"
{
	ORVANE_EXPORT int luaopen_ads(lua_State* L)
	{
		return OpenBuiltin(L, "OrvaneProvider.ads", OpenChunk<OrvanePluginLuaLoad_OrvaneProvider_ads>,
			OpenChunk<OrvanePluginLuaLoad_ads>);
	}

	ORVANE_EXPORT int luaopen_analytics(lua_State* L)
	{
		return OpenBuiltin(L, "OrvaneProvider.analytics", OpenChunk<OrvanePluginLuaLoad_OrvaneProvider_analytics>,
			OpenChunk<OrvanePluginLuaLoad_analytics>);
	}

	ORVANE_EXPORT int luaopen_gameNetwork(lua_State* L)
	{
		return OpenBuiltin(L, "OrvaneProvider.gameNetwork", OpenChunk<OrvanePluginLuaLoad_OrvaneProvider_gameNetwork>,
			OpenChunk<OrvanePluginLuaLoad_gameNetwork>);
	}

} // extern "C"
