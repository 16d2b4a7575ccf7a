// Vyr::LinuxDeviceProfile: the device a Linux host poses as (a phone or a tablet): its
// identity strings, its upright screen size in pixels and the screen's safe-area insets.
#pragma once

namespace Vyr
{

struct LinuxDeviceProfile
{
	// "phone" or "tablet", as --device names it.
	const char* name;
	bool isTablet;
	const char* model;
	const char* manufacturer;
	int screenWidth;
	int screenHeight;
	float insetTop;
	float insetLeft;
	float insetBottom;
	float insetRight;

	// Null for a name that is no profile.
	static const LinuxDeviceProfile* FromName(const char* name);
	static const LinuxDeviceProfile& Phone();
	static const LinuxDeviceProfile& Tablet();
};

} // namespace Vyr
