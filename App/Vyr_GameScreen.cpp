#include "Vyr_GameScreen.h"

#include "Vyr_ConfigContentSize.h"
#include "linux/Vyr_LinuxBundleSettings.h"
#include "linux/Vyr_LinuxDeviceProfile.h"

#include <utility>

namespace Vyr
{

namespace
{

// The screen when neither the options nor the config give a size.
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 480;

} // namespace

GameScreen ChooseGameScreen(const PlayerOptions& options, const std::filesystem::path& folder, const std::filesystem::path& archive,
	const LinuxDeviceProfile& profile, const LinuxBundleSettings& settings)
{
	GameScreen screen{options.width, options.height, {1, false}, 1};
	if (screen.width <= 0 || screen.height <= 0)
	{
		screen.width = kDefaultWidth;
		screen.height = kDefaultHeight;
		ReadConfigContentSize(folder, archive, screen.width, screen.height);
	}
	// The screen starts upright; the settings may turn it, or fix the content's orientation.
	screen.launch = LinuxOrientation::LaunchOrientation(1, profile.isTablet, 1,
		settings.Get("OrvaneViewSupportedInterfaceOrientations"), settings.Get("ContentOrientation"));
	screen.orientation = LinuxOrientation::EngineCodeForInterfaceOrientation(screen.launch.interfaceOrientation);
	const bool landscape = screen.orientation == 2 || screen.orientation == 4;
	if (landscape && screen.width < screen.height)
	{
		std::swap(screen.width, screen.height);
	}
	return screen;
}

} // namespace Vyr
