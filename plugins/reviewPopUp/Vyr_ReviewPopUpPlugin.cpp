// The listener init keeps is the first one given; nothing calls it, the store answers nothing.
#include "Vyr_ReviewPopUpPlugin.h"

#include "StoreReview.h"

namespace Orvane
{

const char ReviewPopUpPlugin::kMetatableName[] = "plugins/reviewPopUp/ReviewPopUpPlugin";

namespace
{

struct Library
{
	OrvaneLuaRef listener = nullptr;
};

Library* ToLibrary(lua_State* L)
{
	return static_cast<Library*>(OrvaneLuaToUserdata(L, lua_upvalueindex(1)));
}

} // namespace

int ReviewPopUpPlugin::Open(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
	static const luaL_Reg kFunctions[] = {
		{"init", init},
		{"show", show},
		{nullptr, nullptr},
	};
	// The userdata pushed here becomes the single upvalue that init and show share, which is where
	// ToLibrary looks for it. Lua owns the Library from now on, and Finalizer frees it when the
	// userdata is collected.
	OrvaneLuaPushUserdata(L, new Library(), kMetatableName);
	luaI_openlib(L, "plugin.reviewPopUp", kFunctions, 1);
	return 1;
}

int ReviewPopUpPlugin::Finalizer(lua_State* L)
{
	auto* library = static_cast<Library*>(OrvaneLuaToUserdata(L, 1));
	if (library != nullptr)
	{
		// The reference goes first, while the field holding it still exists; deleting the Library
		// alone would leave the listener in the registry.
		OrvaneLuaDeleteRef(L, library->listener);
		delete library;
	}
	return 0;
}

int ReviewPopUpPlugin::init(lua_State* L)
{
	Library* library = ToLibrary(L);
	// A value that is no listener leaves the field null, so a later init can still supply one.
	if (library != nullptr && library->listener == nullptr && OrvaneLuaIsListener(L, 1, "reviewPopUp"))
	{
		library->listener = OrvaneLuaNewRef(L, 1);
	}
	return 0;
}

int ReviewPopUpPlugin::show(lua_State*)
{
	// This reads nothing from the Library, so show works without an init before it.
	Kit::StoreReview::shared().requestReview();
	return 0;
}

} // namespace Orvane

extern "C" int luaopen_plugin_reviewPopUp(lua_State* L)
{
	Orvane::ReviewPopUpPlugin::Open(L);
	return 1;
}
