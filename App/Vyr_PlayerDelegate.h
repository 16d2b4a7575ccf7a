// The player's runtime hooks: plug-ins and the dependency modules are found by require,
// as luaopen_ symbols of the executable, then as shared libraries in the plug-ins folder.
#pragma once

#include "Exported/Vyr_OrvaneIOSLoader.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "Vyr_OrvaneLuaLibrary.h"

namespace Vyr
{

class PlayerDelegate : public MRuntimeDelegate
{
public:
	void DidInitLuaLibraries(const Runtime& sender) const override
	{
		Orvane::IOSLoader::Register(sender.L(), nullptr);
		Orvane::LuaLibrary::InitializeMetatable(sender.L());
	}
};

// The player steps the frames itself, so a platform timer must never step them too.
class NoFrameCallback : public MCallback
{
public:
	void operator()() override {}
};

} // namespace Vyr
