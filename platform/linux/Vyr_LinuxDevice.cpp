/*
 * Answers questions about the device from three sources: the uname record read in the constructor,
 * the device profile, and an id file in the identity folder. Requests that would drive hardware
 * are recorded or ignored: haptics end up as text, notification requests as bits in
 * fActiveSources, and sensor intervals have no effect. The device id is worked out on first use
 * and then kept in memory.
 */
#include "linux/Vyr_LinuxDevice.h"

#include "Core/Vyr_DeviceOrientation.h"
#include "Core/Vyr_Log.h"

#include <nettle/md5.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/random.h>

namespace Vyr
{

namespace
{

// Guards the shifts by source below, which need a number that is neither negative nor past the
// event types.
bool IsSource(int source)
{
	return source >= 0 && source < MPlatformDevice::kNumEventTypes;
}

std::string NewUUID()
{
	unsigned char bytes[16] = {};
	// A short or failed read gives no id at all rather than one made partly of zeros.
	if (getrandom(bytes, sizeof(bytes), 0) != ssize_t(sizeof(bytes)))
	{
		return "";
	}
	// Sets the version (4) and variant bits of a random UUID: 0xAB in byte 6 becomes 0x4B, and
	// 0xFF in byte 8 becomes 0xBF.
	bytes[6] = (bytes[6] & 0x0f) | 0x40;
	bytes[8] = (bytes[8] & 0x3f) | 0x80;
	// 32 hex digits, 4 dashes and the terminator.
	char text[37];
	snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
		bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11],
		bytes[12], bytes[13], bytes[14], bytes[15]);
	return text;
}

std::string MD5Hex(const std::string& text)
{
	md5_ctx context;
	md5_init(&context);
	md5_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
	uint8_t digest[MD5_DIGEST_SIZE];
	md5_digest(&context, sizeof(digest), digest);
	std::string hex;
	char pair[3];
	for (uint8_t byte : digest)
	{
		snprintf(pair, sizeof(pair), "%02x", byte);
		hex += pair;
	}
	return hex;
}

// A file that is missing or cannot be read gives an empty line, which DeviceIdentifier takes as
// "no id yet".
std::string FirstLine(const std::string& path)
{
	std::ifstream file(path);
	std::string line;
	std::getline(file, line);
	return line;
}

} // namespace

const char LinuxDevice::kIdentityFileName[] = "OrvaneID";

LinuxDevice::LinuxDevice(Vyr_Allocator* allocator) :
	fProfile(&LinuxDeviceProfile::Phone()),
	fActiveSources(0),
	fInputDevices(allocator)
{
	if (uname(&fSystem) != 0)
	{
		// Zeroed, the name, release and machine getters return empty strings instead of unset
		// memory.
		memset(&fSystem, 0, sizeof(fSystem));
	}
}

const char* LinuxDevice::GetName() const
{
	return fSystem.nodename;
}

const char* LinuxDevice::GetManufacturer() const
{
	return fProfile->manufacturer;
}

const char* LinuxDevice::GetModel() const
{
	return fProfile->model;
}

// The install's id, made once and kept, hashed so that the stored text is not handed out.
const char* LinuxDevice::DeviceIdentifier() const
{
	// Without an identity folder the id is null, and nothing is cached, so a folder set later
	// still takes effect.
	if (!fDeviceIdentifier.empty() || fIdentityFolder.empty())
	{
		return fDeviceIdentifier.empty() ? nullptr : fDeviceIdentifier.c_str();
	}
	std::error_code ignored;
	// The error can be ignored here: if the folder is not there, opening the file below fails and
	// is logged.
	std::filesystem::create_directories(fIdentityFolder, ignored);
	const std::string path = fIdentityFolder + "/" + kIdentityFileName;
	std::string stored = FirstLine(path);
	if (stored.empty())
	{
		stored = NewUUID();
		std::ofstream file(path, std::ios::trunc);
		file << stored << "\n";
		if (!file)
		{
			Vyr_Log("WARNING: could not keep the device id in %s: it changes with every run\n", path.c_str());
		}
	}
	// stored is empty when no random bytes came; the id then stays unset and the next call tries
	// again.
	fDeviceIdentifier = stored.empty() ? "" : MD5Hex(stored);
	return fDeviceIdentifier.empty() ? nullptr : fDeviceIdentifier.c_str();
}

const char* LinuxDevice::GetUniqueIdentifier(int kind) const
{
	switch (kind)
	{
	case 0:
	case 1:
		return DeviceIdentifier();
	default:
		return nullptr;
	}
}

int LinuxDevice::GetEnvironment() const
{
	return kDeviceEnvironment;
}

const char* LinuxDevice::GetPlatformName() const
{
	return "Linux";
}

const char* LinuxDevice::GetPlatform() const
{
	return "linux";
}

const char* LinuxDevice::GetPlatformVersion() const
{
	return fSystem.release;
}

const char* LinuxDevice::GetArchitectureInfo() const
{
	return fSystem.machine;
}

PlatformInputDeviceManager& LinuxDevice::GetInputDeviceManager()
{
	return fInputDevices;
}

// No haptics here: the haptic chosen is kept for whoever drives the run.
void LinuxDevice::Vibrate(const char* type, const char* style)
{
	const std::string kind = type != nullptr ? type : "";
	const std::string variant = style != nullptr ? style : "";
	if (kind == "impact")
	{
		// An unknown or missing style falls back to "medium": Vibrate("impact", "x") records
		// "impact medium".
		const bool known = variant == "light" || variant == "heavy" || variant == "rigid" || variant == "soft";
		fLastHaptic = "impact " + (known ? variant : std::string("medium"));
	}
	else if (kind == "selection")
	{
		fLastHaptic = "selection";
	}
	else if (kind == "notification")
	{
		fLastHaptic = "notification " + (variant == "warning" || variant == "error" ? variant : std::string("success"));
	}
	else
	{
		// A null type is how VibrateDefault asks for the plain vibration, so it brings no warning.
		if (type != nullptr)
		{
			Vyr_Log("WARNING: invalid hapticType\n");
		}
		fLastHaptic = "vibration";
	}
}

void LinuxDevice::VibrateDefault()
{
	Vibrate(nullptr, nullptr);
}

void LinuxDevice::BeginNotifications(int source)
{
	if (IsSource(source))
	{
		// One bit per source: source 3 sets 0x8. Beginning twice is the same as once, and a single
		// end clears it.
		fActiveSources |= 1u << source;
	}
}

void LinuxDevice::EndNotifications(int source)
{
	if (IsSource(source))
	{
		fActiveSources &= ~(1u << source);
	}
}

bool LinuxDevice::DoesNotify(int source) const
{
	return IsSource(source) && (fActiveSources & (1u << source)) != 0;
}

// False for every source, though DoesNotify can still be true: that one tells what was asked for,
// not what the device has.
bool LinuxDevice::HasEventSource(int source) const
{
	return false;
}

void LinuxDevice::SetAccelerometerInterval(unsigned hertz)
{
}

void LinuxDevice::SetGyroscopeInterval(unsigned hertz)
{
}

LinuxDevice::LocationAccuracy LinuxDevice::AccuracyForMetres(float metres)
{
	// Compared as floats: a NaN or a huge value has no int to become. NaN asks for nothing, so the best.
	if (!(metres >= 10.0f))
	{
		return kBestAccuracy;
	}
	// Each bound belongs to the coarser step: 99 m gives kNearestTenMetersAccuracy, 100 m gives
	// kHundredMetersAccuracy, and 3000 m gives kThreeKilometersAccuracy.
	if (metres < 100.0f)
	{
		return kNearestTenMetersAccuracy;
	}
	if (metres < 1000.0f)
	{
		return kHundredMetersAccuracy;
	}
	return metres < 3000.0f ? kKilometerAccuracy : kThreeKilometersAccuracy;
}

void LinuxDevice::SetLocationAccuracy(float metres)
{
	fLocationAccuracy = AccuracyForMetres(metres);
}

void LinuxDevice::SetLocationThreshold(float metres)
{
}

int LinuxDevice::GetOrientation() const
{
	return DeviceOrientation::kUpright;
}

} // namespace Vyr
