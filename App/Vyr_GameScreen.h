// Vyr::GameScreen: the screen a game launches on, headless or in a window alike: the
// orientation its settings ask for and a size turned to match it.
#pragma once

#include "Vyr_PlayerOptions.h"
#include "linux/Vyr_LinuxOrientation.h"

#include <filesystem>

namespace Vyr
{

class LinuxBundleSettings;
struct LinuxDeviceProfile;

struct GameScreen
{
	int width;
	int height;
	LinuxOrientation::Launch launch;
	// The engine code of the launch orientation.
	int orientation;
};

// The size from the options, else the config's content size, else 320x480; a game that
// launches in landscape gets it wider than tall.
GameScreen ChooseGameScreen(const PlayerOptions& options, const std::filesystem::path& folder, const std::filesystem::path& archive,
	const LinuxDeviceProfile& profile, const LinuxBundleSettings& settings);

} // namespace Vyr
