// Runs the input as a game's build.settings and reads its "plist" table.
#include "linux/Vyr_LinuxBundleSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Vyr::LinuxBundleSettings settings;
	std::string error;
	settings.LoadSource(std::string(reinterpret_cast<const char*>(data), size), error);
	settings.GetBoolean("UIApplicationExitsOnSuspend");
	return 0;
}
