/*
 * Turns orientation names into codes and masks and picks the orientation an application starts in.
 * Device and interface orientations share the codes 1 to 4, which lets LaunchOrientation go from a
 * code to a name, look for it in the supported list and come back to a code.
 */
#include "linux/Vyr_LinuxOrientation.h"

#include "linux/Vyr_LinuxBundleSettings.h"

#include <algorithm>

namespace Vyr
{

namespace LinuxOrientation
{

namespace
{

const char kPortrait[] = "UIInterfaceOrientationPortrait";
const char kUpsideDown[] = "UIInterfaceOrientationPortraitUpsideDown";
const char kLandscapeRight[] = "UIInterfaceOrientationLandscapeRight";
const char kLandscapeLeft[] = "UIInterfaceOrientationLandscapeLeft";

} // namespace

const char* InterfaceNameForDeviceOrientation(int deviceOrientation)
{
	switch (deviceOrientation)
	{
	case 1:
		return kPortrait;
	case 2:
		return kUpsideDown;
	case 3:
		return kLandscapeRight;
	case 4:
		return kLandscapeLeft;
	default:
		return nullptr;
	}
}

int InterfaceOrientationForName(const std::string& name)
{
	if (name == kUpsideDown)
	{
		return 2;
	}
	if (name == kLandscapeLeft)
	{
		return 4;
	}
	if (name == kLandscapeRight)
	{
		return 3;
	}
	return 1;
}

// Each mask is 1 shifted left by the interface code: portrait 1 gives 2, landscape left 4 gives
// 16.
int MaskForName(const std::string& name)
{
	if (name == kUpsideDown)
	{
		return 4;
	}
	if (name == kLandscapeLeft)
	{
		return 16;
	}
	if (name == kLandscapeRight)
	{
		return 8;
	}
	return 2;
}

int EngineCodeForName(const std::string& name)
{
	if (name == kPortrait)
	{
		return 1;
	}
	if (name == kUpsideDown)
	{
		return 3;
	}
	if (name == kLandscapeLeft)
	{
		return 4;
	}
	if (name == kLandscapeRight)
	{
		return 2;
	}
	return 0;
}

int EngineCodeForInterfaceOrientation(int interfaceOrientation)
{
	// Indexed by the interface code, with entry 0 as filler. Codes 2 and 3 change places: upside
	// down is 3 to the engine and landscape right is 2.
	static const int kCodes[] = {0, 1, 3, 2, 4};
	return interfaceOrientation >= 1 && interfaceOrientation <= 4 ? kCodes[interfaceOrientation] : 0;
}

int SupportedMask(const BundleValue* supported)
{
	if (!supported || !supported->IsArray() || supported->items.empty())
	{
		return 30;
	}
	int mask = 0;
	for (const BundleValue& item : supported->items)
	{
		// An entry that is not a string becomes empty text and so counts as portrait.
		mask |= MaskForName(item.IsString() ? item.text : std::string());
	}
	return mask;
}

Launch LaunchOrientation(int windowOrientation, bool isTablet, int deviceOrientation, const BundleValue* supported,
	const BundleValue* contentOrientation)
{
	int o = windowOrientation;
	// Face up and face down (5 and 6) say nothing about the screen's turn, so the window's
	// orientation stays.
	if (isTablet && deviceOrientation >= 1 && deviceOrientation <= 4)
	{
		o = deviceOrientation;
	}
	if (supported && supported->IsArray())
	{
		const char* name = InterfaceNameForDeviceOrientation(o);
		const std::vector<BundleValue>& items = supported->items;
		bool listed = name && std::any_of(items.begin(), items.end(), [name](const BundleValue& item)
								  { return item.IsString() && item.text == name; });
		// The first supported entry replaces an orientation that is not listed: window 1 with a
		// list of landscape right and landscape left launches as 3.
		if (!items.empty() && name && !listed && items.front().IsString())
		{
			o = InterfaceOrientationForName(items.front().text);
		}
	}
	else if (o == 3 || o == 4)
	{
		// Without a list of supported orientations landscape falls back to portrait, while upside
		// down (2) is kept.
		o = 1;
	}
	Launch launch{o, false};
	// EngineCodeForName screens the text first, since InterfaceOrientationForName would take
	// unknown text for portrait and fix the content to it.
	if (contentOrientation && contentOrientation->IsString() && EngineCodeForName(contentOrientation->text) != 0)
	{
		launch.fixedContent = true;
		launch.interfaceOrientation = InterfaceOrientationForName(contentOrientation->text);
	}
	return launch;
}

} // namespace LinuxOrientation

} // namespace Vyr
