// The player's runtime hooks: plug-ins and the dependency modules are found by require,
// as luaopen_ symbols of the executable, then as shared libraries in the plug-ins folder;
// the app id defaults to the host's identifier for the game.
#pragma once

#include "Exported/Vyr_OrvaneIOSLoader.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "Vyr_OrvaneLuaLibrary.h"
#include "Vyr_PlayerHooks.h"
#include "Vyr_ServiceKits.h"
#include "linux/Vyr_LinuxAppSettings.h"

#include <string>

namespace Vyr
{

class PlayerDelegate : public MRuntimeDelegate
{
public:
	// The app's identifier on this host: "org.orvane." and the game folder's name.
	explicit PlayerDelegate(const std::string& gameName, const PlayerHooks* hooks = nullptr) :
		fBundleIdentifier("org.orvane." + gameName),
		fHooks(hooks)
	{
	}
	void WillLoadMain(const Runtime& sender) const override
	{
		if (fHooks && fHooks->willLoadMain)
		{
			fHooks->willLoadMain(sender);
		}
	}
	void DidLoadMain(const Runtime& sender) const override { DelegatesDidLoadMain(sender); }
	void WillDestroy(const Runtime&) const override { DelegatesWillDestroy(); }
	void DidLoadConfig(const Runtime&, lua_State* L) const override
	{
		LinuxAppSettings::SetDefaultAppId(L, fBundleIdentifier.c_str());
	}
	void DidInitLuaLibraries(const Runtime& sender) const override
	{
		Orvane::IOSLoader::Register(sender.L(), nullptr);
		Orvane::LuaLibrary::InitializeMetatable(sender.L());
	}

private:
	std::string fBundleIdentifier;
	const PlayerHooks* fHooks;
};

// The player steps the frames itself, so a platform timer must never step them too.
class NoFrameCallback : public MCallback
{
public:
	void operator()() override {}
};

} // namespace Vyr
