/*
 * Ties the kits' shared objects to one run of the player. ConnectServiceKits hands them the
 * platform's services and the pack folders, which StartResourcePackCopies then relies on. The
 * delegates get their say in the launch arguments before the run loop begins, and later hear of
 * the main chunk and the end.
 */
#include "Vyr_ServiceKits.h"

#include "Core/Vyr_Log.h"
#include "linux/Vyr_LinuxDeviceProfile.h"
#include "linux/Vyr_LinuxPlatform.h"

#include "Core/Vyr_String.h"
#include "Platform/Vyr_MPlatform.h"
#include "Runtime/Vyr_Runtime.h"

#include "AppDelegateChain.h"
#include "ResourcePacks.h"
#include "ShareSheet.h"
#include "UserNotificationCenter.h"

#include "lua.h"

#include <cstdlib>

namespace Vyr
{

void ConnectServiceKits(LinuxPlatform& platform, const LinuxDeviceProfile& profile,
	std::function<bool(const std::string& text)> clipboard)
{
	Kit::ShareSheet::Services services;
	services.copyText = std::move(clipboard);
	// The platform is captured by reference, so it must still be alive whenever the share sheet
	// calls these services.
	services.openURL = [&platform](const std::string& url)
	{ return platform.OpenURL(url.c_str()); };
	services.saveImage = [&platform](const std::string& path)
	{ return platform.SaveImageToPhotoLibrary(path.c_str()); };
	Kit::ShareSheet::shared().setServices(std::move(services));
	Kit::ShareSheet::shared().setTablet(profile.isTablet);

	String resources(platform.GetAllocator());
	platform.PathForFile(nullptr, MPlatform::kResourceDirectory, 0, resources);
	String copies(platform.GetAllocator());
	platform.PathForFile("OnDemandResources", MPlatform::kApplicationSupportDirectory, 0, copies);
	const char* packs = getenv("ORVANE_RESOURCE_PACKS");
	// A variable that is set but empty counts as unset, and a path the platform leaves null is
	// passed as an empty string.
	Kit::ResourcePacks::shared().setFolders(packs != nullptr && packs[0] != '\0' ? packs : (resources.GetString() ? resources.GetString() : ""),
		copies.GetString() ? copies.GetString() : "");
}

void StartResourcePackCopies()
{
	Kit::ResourcePacks::shared().startCopying();
}

void PushDelegateLaunchArguments(Runtime& runtime, MPlatform& platform)
{
	String folder(platform.GetAllocator());
	platform.PathForFile("Notifications", MPlatform::kApplicationSupportDirectory, 0, folder);
	if (folder.GetString() != nullptr)
	{
		Kit::UserNotificationCenter::shared().open(folder.GetString());
	}
	// The options are taken even when there was no folder to open.
	const Kit::LaunchOptions options = Kit::UserNotificationCenter::shared().takeLaunchOptions();
	lua_State* L = runtime.L();
	const int top = lua_gettop(L);
	runtime.PushLaunchArgs(true);
	const int arguments = lua_gettop(L);
	Kit::AppDelegateChain::shared().forEach([&](Kit::AppDelegate& delegate)
		{
			// Each delegate is asked for a key, then for its value; the stack's height is checked
			// as well as the returned count, so an answer that pushed nothing is passed over.
			if (delegate.execute(L, "pushLaunchArgKey", options) > 0 && lua_gettop(L) > arguments)
			{
				const int key = lua_gettop(L);
				if (delegate.execute(L, "pushLaunchArgValue", options) > 0 && lua_gettop(L) > key)
				{
					// With the table at 1, the key at 2 and the value at 3, the key's copy goes to
					// 4 and is moved under the value, as lua_settable wants the key below the
					// value.
					lua_pushvalue(L, key);
					lua_insert(L, -2);
					lua_settable(L, arguments);
				}
			}
			// Drops the key left behind, so the next delegate starts with the table on top.
			lua_settop(L, arguments); });
	lua_settop(L, top);
}

void DelegatesDidLoadMain(const Runtime& runtime)
{
	Kit::AppDelegateChain::shared().forEach([&](Kit::AppDelegate& delegate)
		{ delegate.didLoadMain(runtime.L()); });
}

void DelegatesWillDestroy()
{
	Kit::AppDelegateChain::shared().forEach([](Kit::AppDelegate& delegate)
		{ delegate.willDestroy(); });
}

NotificationForeground::NotificationForeground(std::function<void()> foreground)
{
	Kit::UserNotificationCenter::shared().setForeground(std::move(foreground));
}

NotificationForeground::~NotificationForeground()
{
	// The function is taken back here because what it captured need not outlive this object.
	Kit::UserNotificationCenter::shared().setForeground(nullptr);
}

void AnswerOpenShareSheet()
{
	if (Kit::ShareSheet::shared().isOpen())
	{
		Vyr_Log("The share sheet is cancelled (no one to ask in a headless run)");
		Kit::ShareSheet::shared().cancel();
	}
}

} // namespace Vyr
