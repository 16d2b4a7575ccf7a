// The orientation rules of application start-up: names of interface orientations, their
// masks and engine codes, the supported-orientations mask and the launch orientation.
// Codes: interface orientations 1 portrait, 2 upside down, 3 landscape right, 4 landscape
// left; device orientations 1-4 the same places, 5 face up, 6 face down; engine codes 1
// portrait, 2 landscapeRight, 3 portraitUpsideDown, 4 landscapeLeft.
#pragma once

#include <string>

namespace Vyr
{

struct BundleValue;

namespace LinuxOrientation
{

// Null outside 1..4.
const char* InterfaceNameForDeviceOrientation(int deviceOrientation);
// Any other text is portrait (1).
int InterfaceOrientationForName(const std::string& name);
// Any other text is portrait's mask (2).
int MaskForName(const std::string& name);
// 0 for any other text.
int EngineCodeForName(const std::string& name);
// 0 outside 1..4.
int EngineCodeForInterfaceOrientation(int interfaceOrientation);

// The OR of the masks of a non-empty array of names; 30 (all four) otherwise.
int SupportedMask(const BundleValue* supported);

struct Launch
{
	int interfaceOrientation;
	// Set when the settings fix the content's orientation.
	bool fixedContent;
};

// The launch orientation from the window's orientation, the device's (read on a tablet
// only), the supported orientations and the content orientation settings.
Launch LaunchOrientation(int windowOrientation, bool isTablet, int deviceOrientation, const BundleValue* supported,
	const BundleValue* contentOrientation);

} // namespace LinuxOrientation

} // namespace Vyr
