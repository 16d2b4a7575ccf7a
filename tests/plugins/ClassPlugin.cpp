// testplugin.class, testplugin.factory and testplugin.refusing: libraries written as Orvane::LuaLibrary classes.

#include "ClassPlugin.h"

#include "orvane/OrvaneLibrary.h"

#include <cstring>

namespace VyrTest
{

// The constructors add one and the destructors take one away, so a count above 0 means that an
// object is still alive.
int ClassPlugin::sLiving = 0;
int RefusingPlugin::sLiving = 0;

bool RefusingPlugin::Initialize(lua_State*, void*)
{
	return false;
}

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
	// The key is the second argument, after the table. lua_tostring gives null for a key that is
	// neither a string nor a number, so it is checked before strcmp. Returning 0 results leaves
	// any other key nil.
	const char* key = lua_tostring(L, 2);
	if (key && std::strcmp(key, "answer") == 0)
	{
		lua_pushinteger(L, 42);
		return 1;
	}
	return 0;
}

namespace
{

int PushFactoryLibrary(lua_State* L)
{
	return OrvaneLibraryNew(L, "testplugin.factory", "com.orvane.factory", 4, 5, nullptr, nullptr);
}

// count() -> how often it was called, and the library's own name and version.
int Count(lua_State* L)
{
	// The cast is unchecked and holds because Count is registered through
	// FactoryPlugin::GetFunctions.
	FactoryPlugin* plugin = static_cast<FactoryPlugin*>(Orvane::LuaLibrary::GetLibrary(L));
	lua_pushinteger(L, ++plugin->calls);
	lua_pushstring(L, plugin->GetName());
	lua_pushinteger(L, plugin->GetVersion());
	return 3;
}

} // namespace

lua_CFunction FactoryPlugin::GetFactory() const
{
	return PushFactoryLibrary;
}

const luaL_Reg* FactoryPlugin::GetFunctions() const
{
	// Static, because the caller gets a pointer to the array; the pair of nulls marks its end.
	static const luaL_Reg kFunctions[] = {{"count", Count}, {nullptr, nullptr}};
	return kFunctions;
}

} // namespace VyrTest

// For "testplugin.class" require looks for luaopen_testplugin_class, with the dot turned into an
// underscore, and C linkage keeps that name unchanged.
extern "C" ORVANE_EXPORT int luaopen_testplugin_class(lua_State* L)
{
	return Orvane::LuaLibrary::OpenWrapper<VyrTest::ClassPlugin>(L);
}

extern "C" ORVANE_EXPORT int luaopen_testplugin_factory(lua_State* L)
{
	return Orvane::LuaLibrary::OpenWrapper<VyrTest::FactoryPlugin>(L);
}

extern "C" ORVANE_EXPORT int luaopen_testplugin_refusing(lua_State* L)
{
	return Orvane::LuaLibrary::OpenWrapper<VyrTest::RefusingPlugin>(L);
}
