// testplugin.class: a library written as an Orvane::LuaLibrary, linked into the test executable.

#include "ClassPlugin.h"

#include <cstring>

namespace VyrTest
{

int ClassPlugin::sLiving = 0;

const char* ClassPlugin::GetName() const
{
	return "testplugin.class";
}

int ClassPlugin::GetVersion() const
{
	return 3;
}

int ClassPlugin::ValueForKey(lua_State* L)
{
	const char* key = lua_tostring(L, 2);
	if (key && std::strcmp(key, "answer") == 0)
	{
		lua_pushinteger(L, 42);
		return 1;
	}
	return 0;
}

} // namespace VyrTest

extern "C" ORVANE_EXPORT int luaopen_testplugin_class(lua_State* L)
{
	return Orvane::LuaLibrary::OpenWrapper<VyrTest::ClassPlugin>(L);
}
