/*
 * Delivers the start URL in two steps: as a launch argument with no scheme check, then as an event
 * with one.
 */
#include "Vyr_LaunchUrl.h"

#include "Core/Vyr_Log.h"
#include "Events/Vyr_Event.h"
#include "Runtime/Vyr_Runtime.h"
#include "linux/Vyr_LinuxAppSettings.h"

#include "lua.h"

namespace Vyr
{

void PushLaunchUrl(Runtime& runtime, const std::string& url)
{
	if (url.empty() || !runtime.L())
	{
		return;
	}
	lua_State* L = runtime.L();
	runtime.PushLaunchArgs(true);
	if (lua_istable(L, -1))
	{
		lua_pushstring(L, url.c_str());
		lua_setfield(L, -2, "url");
	}
	// Outside the if, so a pushed value that is no table also leaves the stack.
	lua_pop(L, 1);
}

void OpenLaunchUrl(Runtime& runtime, const LinuxBundleSettings& settings, const std::string& url)
{
	if (url.empty())
	{
		return;
	}
	// A URL refused here still stays in the launch arguments.
	if (!LinuxAppSettings::HandlesUrl(settings, url))
	{
		Vyr_Log("WARNING: the app's settings list no URL scheme for '%s'; it is not opened", url.c_str());
		return;
	}
	runtime.DispatchEvent(SystemOpenEvent(url.c_str()));
}

} // namespace Vyr
