/*
 * Holds the two built-in device profiles and finds one by its exact, case-sensitive name.
 */
#include "linux/Vyr_LinuxDeviceProfile.h"

#include <cstring>
#include <initializer_list>

namespace Vyr
{

const LinuxDeviceProfile& LinuxDeviceProfile::Phone()
{
	// A tall phone with a notch above and a home indicator below.
	static const LinuxDeviceProfile kPhone = {"phone", false, "Linux Phone", "Orvane", 1170, 2532, 141, 0, 102, 0};
	return kPhone;
}

const LinuxDeviceProfile& LinuxDeviceProfile::Tablet()
{
	// The last four numbers are the insets in the order top, left, bottom, right: 48, 0, 40, 0.
	static const LinuxDeviceProfile kTablet = {"tablet", true, "Linux Tablet", "Orvane", 1640, 2360, 48, 0, 40, 0};
	return kTablet;
}

const LinuxDeviceProfile* LinuxDeviceProfile::FromName(const char* name)
{
	if (!name)
	{
		return nullptr;
	}
	// Both profiles are function statics, so the returned pointer stays valid and is not the
	// caller's to free.
	for (const LinuxDeviceProfile* profile : {&Phone(), &Tablet()})
	{
		if (std::strcmp(profile->name, name) == 0)
		{
			return profile;
		}
	}
	return nullptr;
}

} // namespace Vyr
