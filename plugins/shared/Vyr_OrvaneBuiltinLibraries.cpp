// The openers of the built-in libraries "ads", "analytics" and "gameNetwork": each makes
// its default provider requirable and answers the library made by its embedded chunk.

#include "Vyr_OrvaneBuiltinLibraryChunks.h"
#include "orvane/OrvaneLibrary.h"

namespace
{

int OpenAds(lua_State* L)
{
	return OrvaneLuaOpenModule(L, OrvanePluginLuaLoad_ads);
}
int OpenAdsProvider(lua_State* L)
{
	return OrvaneLuaOpenModule(L, OrvanePluginLuaLoad_OrvaneProvider_ads);
}
int OpenAnalytics(lua_State* L)
{
	return OrvaneLuaOpenModule(L, OrvanePluginLuaLoad_analytics);
}
int OpenAnalyticsProvider(lua_State* L)
{
	return OrvaneLuaOpenModule(L, OrvanePluginLuaLoad_OrvaneProvider_analytics);
}
int OpenGameNetwork(lua_State* L)
{
	return OrvaneLuaOpenModule(L, OrvanePluginLuaLoad_gameNetwork);
}
int OpenGameNetworkProvider(lua_State* L)
{
	return OrvaneLuaOpenModule(L, OrvanePluginLuaLoad_OrvaneProvider_gameNetwork);
}

int OpenBuiltin(lua_State* L, const char* providerModule, lua_CFunction providerOpener, lua_CFunction libraryOpener)
{
	OrvaneLuaRegisterModuleLoader(L, providerModule, providerOpener, 0);
	return OrvaneLibraryNewWithFactory(L, libraryOpener, nullptr, nullptr);
}

} // namespace

extern "C"
{
	ORVANE_EXPORT int luaopen_ads(lua_State* L)
	{
		return OpenBuiltin(L, "OrvaneProvider.ads", OpenAdsProvider, OpenAds);
	}

	ORVANE_EXPORT int luaopen_analytics(lua_State* L)
	{
		return OpenBuiltin(L, "OrvaneProvider.analytics", OpenAnalyticsProvider, OpenAnalytics);
	}

	ORVANE_EXPORT int luaopen_gameNetwork(lua_State* L)
	{
		return OpenBuiltin(L, "OrvaneProvider.gameNetwork", OpenGameNetworkProvider, OpenGameNetwork);
	}

} // extern "C"
