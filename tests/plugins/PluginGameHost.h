// What the plug-in games' runtimes share: a host delegate that registers the plug-in
// searchers as the player's does, and a log sink that collects the log into a string.
#pragma once

#include "Core/Vyr_Log.h"
#include "Exported/Vyr_OrvaneIOSLoader.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"
#include "Vyr_OrvaneLuaLibrary.h"

#include <string>

namespace VyrTest
{

class PluginHostDelegate : public Vyr::MRuntimeDelegate
{
public:
	void DidInitLuaLibraries(const Vyr::Runtime& sender) const override
	{
		Orvane::IOSLoader::Register(sender.L(), nullptr);
		Orvane::LuaLibrary::InitializeMetatable(sender.L());
	}
};

inline void CaptureLog(void* log, Vyr_LogOutputMode, const char* text)
{
	*static_cast<std::string*>(log) += text;
}

} // namespace VyrTest
