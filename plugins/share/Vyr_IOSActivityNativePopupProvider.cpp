// showPopup reads the options into a share request and presents it on the share sheet. The
// sheet's answer is handed to the main queue (the next frame), where the "popup" event goes
// to the popup listener of that moment. The listener is the process's one: a new one releases
// the one before, and the finalizer releases it with the state it belongs to.
#include "Vyr_IOSActivityNativePopupProvider.h"

#include "Vyr_IOSActivityPluginUtils.h"
#include "Vyr_PluginFrameQueue.h"

#include "ShareSheet.h"

#include "orvane/OrvaneLibrary.h"

#include <cmath>
#include <limits>

namespace Orvane
{

const char IOSActivityNativePopupProvider::kMetatableName[] = "plugins/share/IOSActivityNativePopupProvider";

namespace
{

const char kLibraryName[] = "native.popup";
const char kProviderName[] = "activity";
const char kPublisherId[] = "org.orvane";

OrvaneLuaRef sPopupListener = nullptr;

IOSActivityNativePopupProvider* ToProvider(lua_State* L)
{
	return static_cast<IOSActivityNativePopupProvider*>(OrvaneLuaToUserdata(L, lua_upvalueindex(1)));
}

float FieldOrNaN(lua_State* L, int table, const char* key)
{
	lua_getfield(L, table, key);
	const float value = lua_type(L, -1) == LUA_TNUMBER ? float(lua_tonumber(L, -1)) : std::numeric_limits<float>::quiet_NaN();
	lua_pop(L, 1);
	return value;
}

double DisplayNumber(lua_State* L, const char* key, double fallback)
{
	lua_getglobal(L, "display");
	double value = fallback;
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, key);
		if (lua_type(L, -1) == LUA_TNUMBER)
		{
			value = lua_tonumber(L, -1);
		}
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return value;
}

// A point in content units to the game view's points (its pixels on this host).
void ContentToView(lua_State* L, double x, double y, double& viewX, double& viewY)
{
	const double scaleX = DisplayNumber(L, "contentScaleX", 1);
	const double scaleY = DisplayNumber(L, "contentScaleY", 1);
	viewX = (x - DisplayNumber(L, "screenOriginX", 0)) / (scaleX != 0 ? scaleX : 1);
	viewY = (y - DisplayNumber(L, "screenOriginY", 0)) / (scaleY != 0 ? scaleY : 1);
}

// The popover's anchor: the origin's rectangle, or the view's bottom centre when any of it is missing.
Kit::ShareRect Anchor(lua_State* L, const float origin[4])
{
	Kit::ShareRect anchor;
	if (std::isnan(origin[0]) || std::isnan(origin[1]) || std::isnan(origin[2]) || std::isnan(origin[3]))
	{
		anchor.x = DisplayNumber(L, "pixelWidth", 0) / 2;
		anchor.y = DisplayNumber(L, "pixelHeight", 0);
		return anchor;
	}
	double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	ContentToView(L, origin[0], origin[1], x1, y1);
	ContentToView(L, origin[2], origin[3], x2, y2);
	anchor.x = x1;
	anchor.y = y1;
	anchor.width = x2 - x1;
	anchor.height = y2 - y1;
	return anchor;
}

} // namespace

int IOSActivityNativePopupProvider::Open(lua_State* L)
{
	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
	OrvaneLibraryProviderDefine(L, kLibraryName);
	const int result = OrvaneLibraryProviderNew(L, kLibraryName, kProviderName, kPublisherId);
	if (result < 1)
	{
		return result;
	}
	auto* provider = new IOSActivityNativePopupProvider();
	if (!provider->Initialize(L, &Kit::ShareSheet::shared()))
	{
		delete provider;
		return result;
	}
	static const luaL_Reg kFunctions[] = {
		{"canShowPopup", canShowPopup},
		{"showPopup", showPopup},
		{nullptr, nullptr},
	};
	lua_pushvalue(L, -1);
	OrvaneLuaPushUserdata(L, provider, kMetatableName);
	luaI_openlib(L, nullptr, kFunctions, 1);
	lua_pop(L, 1);
	return result;
}

bool IOSActivityNativePopupProvider::Initialize(lua_State* L, Kit::ShareSheet* sheet)
{
	if (fSheet == nullptr && sheet != nullptr)
	{
		fSheet = sheet;
		fQueue = std::make_unique<PluginFrameQueue>(L);
	}
	return fSheet != nullptr;
}

int IOSActivityNativePopupProvider::Finalizer(lua_State* L)
{
	auto* provider = static_cast<IOSActivityNativePopupProvider*>(OrvaneLuaToUserdata(L, 1));
	if (provider != nullptr)
	{
		OrvaneLuaDeleteRef(L, sPopupListener);
		sPopupListener = nullptr;
		delete provider;
	}
	return 0;
}

int IOSActivityNativePopupProvider::canShowPopup(lua_State* L)
{
	lua_pushboolean(L, 1);
	return 1;
}

int IOSActivityNativePopupProvider::showPopup(lua_State* L)
{
	IOSActivityNativePopupProvider* provider = ToProvider(L);
	if (provider == nullptr)
	{
		return 0;
	}
	if (!lua_istable(L, 2))
	{
		luaL_error(L, "native.showPopup( %s, options ). The 2nd 'options' param is required", kProviderName);
		return 0;
	}
	Kit::ShareRequest request;
	lua_getfield(L, 2, "items");
	request.items = IOSActivityPluginUtils::ToItemArray(L, -1, "options.items");
	lua_pop(L, 1);
	lua_getfield(L, 2, "excludedActivities");
	request.excludedActivities = IOSActivityPluginUtils::ToUIActivityTypeArray(L, -1, "options.excludedActivities");
	lua_pop(L, 1);

	lua_getfield(L, 2, "listener");
	if (OrvaneLuaIsListener(L, -1, OrvaneEventPopupName()))
	{
		OrvaneLuaDeleteRef(L, sPopupListener);
		sPopupListener = OrvaneLuaNewRef(L, -1);
	}
	lua_pop(L, 1);

	float origin[4] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
		std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
	lua_getfield(L, 2, "origin");
	if (lua_istable(L, -1))
	{
		const int table = lua_gettop(L);
		origin[0] = FieldOrNaN(L, table, "xMin");
		origin[1] = FieldOrNaN(L, table, "yMin");
		origin[2] = FieldOrNaN(L, table, "xMax");
		origin[3] = FieldOrNaN(L, table, "yMax");
	}
	lua_pop(L, 1);
	lua_getfield(L, 2, "permittedArrowDirections");
	const unsigned arrows = IOSActivityPluginUtils::ToArrowDirections(L, -1);
	lua_pop(L, 1);

	if (provider->fSheet->isTablet())
	{
		request.popover = true;
		request.anchor = Anchor(L, origin);
		request.arrowDirections = arrows == 0 ? 15 : arrows;
	}
	// The sheet may be answered after the provider is gone: the answer reaches the queue only while it lives.
	const std::uint64_t queue = provider->fQueue->Number();
	provider->fSheet->present(std::move(request), [queue](const std::string& type, bool completed)
		{
			const std::string name = IOSActivityPluginUtils::ToActivityName(type);
			PluginFrameQueue::PostTo(queue, [name, completed](lua_State* state)
				{
					if (sPopupListener != nullptr)
					{
						IOSActivityPluginUtils::PushEvent(state, name, completed);
						OrvaneLuaDispatchEvent(state, sPopupListener, 0);
					}
				}); });
	return 0;
}

} // namespace Orvane

extern "C" int luaopen_OrvaneProvider_native_popup_activity(lua_State* L)
{
	return Orvane::IOSActivityNativePopupProvider::Open(L);
}
