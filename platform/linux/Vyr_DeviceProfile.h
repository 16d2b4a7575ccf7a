// Vyr::DeviceProfile: the device the Linux host presents to games (identity and screen).
// Every answer about the kind of device comes from here, so that hosts choose one in one place.
#pragma once

namespace Vyr
{

struct DeviceProfile
{
	const char* model;
	const char* manufacturer;
	// The content-sized screen in pixels, portrait.
	int screenWidth;
	int screenHeight;

	static const DeviceProfile& Phone()
	{
		static const DeviceProfile kPhone = {"Linux Phone", "Generic", 320, 480};
		return kPhone;
	}
};

} // namespace Vyr
