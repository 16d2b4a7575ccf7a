// Orvane::IOSActivityNativePopupProvider: the provider of native.showPopup("activity", ...)
// and native.canShowPopup("activity"): the share sheet with the script's items, and the
// "popup" event of the activity chosen.
#pragma once

#include "orvane/OrvaneLua.h"

#include <memory>

namespace Kit
{
class ShareSheet;
}

namespace Orvane
{

class PluginFrameQueue;

class IOSActivityNativePopupProvider
{
public:
	static const char kMetatableName[];

	static int Open(lua_State* L);
	static int Finalizer(lua_State* L);

	static int canShowPopup(lua_State* L);
	static int showPopup(lua_State* L);

	// Keeps the sheet the provider presents on (once); false when there is none.
	bool Initialize(lua_State* L, Kit::ShareSheet* sheet);

private:
	Kit::ShareSheet* fSheet = nullptr;
	std::unique_ptr<PluginFrameQueue> fQueue;
};

} // namespace Orvane

extern "C" ORVANE_EXPORT int luaopen_OrvaneProvider_native_popup_activity(lua_State* L);
