// The dependency modules checked from Lua: the game under games/dependencies runs in a
// runtime whose host registers the plug-in searchers, and raises an error at its first
// failed check.

#include "linux/Vyr_LinuxPlatform.h"
#include "Core/Vyr_Log.h"
#include "Exported/Vyr_OrvaneIOSLoader.h"
#include "Vyr_OrvaneLuaLibrary.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeDelegate.h"

#include "plugins/PluginGameHost.h"

#include <gtest/gtest.h>

#include <string>

namespace VyrTest
{
namespace
{

TEST(DependencyGame, EveryCheckPasses)
{
	std::string log;
	Vyr_LogSetSink(CaptureLog, &log);
	{
		Vyr::LinuxPlatform platform;
		platform.SetResourceDirectory(VYR_DEPENDENCY_GAME);
		PluginHostDelegate delegate;
		Vyr::Runtime runtime(platform);
		runtime.SetDelegate(&delegate);
		runtime.SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
		ASSERT_EQ(Vyr::Runtime::kMainQueued, runtime.LoadApplication(Vyr::Runtime::LoadParameters()));
		runtime.BeginRunLoop();
		runtime();
		runtime();
	}
	Vyr_LogSetSink(nullptr, nullptr);
	EXPECT_NE(std::string::npos, log.find("dependency checks passed")) << log;
	EXPECT_EQ(std::string::npos, log.find("check failed")) << log;
}

} // namespace
} // namespace VyrTest
