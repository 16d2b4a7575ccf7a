// The Linux device: location accuracy buckets, haptic choices, sensor observer sets and the
// names of keys by HID usage.
#include "linux/Vyr_HIDKeyNames.h"
#include "linux/Vyr_LinuxDevice.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{

using Vyr::LinuxDevice;

// Each bucket includes its lower bound: 9.9 is still best accuracy, 10 already the next. Negative
// numbers and NaN fall back to the best, and infinity lands in the coarsest.
TEST(LinuxDevice, LocationAccuracyBuckets)
{
	const struct
	{
		float metres;
		LinuxDevice::LocationAccuracy accuracy;
	} kCases[] = {
		{-1.0f, LinuxDevice::kBestAccuracy},
		{9.9f, LinuxDevice::kBestAccuracy},
		{10.0f, LinuxDevice::kNearestTenMetersAccuracy},
		{99.9f, LinuxDevice::kNearestTenMetersAccuracy},
		{100.0f, LinuxDevice::kHundredMetersAccuracy},
		{1000.0f, LinuxDevice::kKilometerAccuracy},
		{2999.0f, LinuxDevice::kKilometerAccuracy},
		{3000.0f, LinuxDevice::kThreeKilometersAccuracy},
		{std::numeric_limits<float>::infinity(), LinuxDevice::kThreeKilometersAccuracy},
		{std::numeric_limits<float>::quiet_NaN(), LinuxDevice::kBestAccuracy},
	};
	for (const auto& testCase : kCases)
	{
		EXPECT_EQ(testCase.accuracy, LinuxDevice::AccuracyForMetres(testCase.metres)) << testCase.metres;
	}
}

TEST(LinuxDevice, HapticsAndIdentity)
{
	// The inner block destroys the device before the allocator it was given.
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	{
		LinuxDevice device(allocator);
		// An unknown or absent impact style means medium, an absent notification style means
		// success, and selection ignores its style. An unknown or null type becomes a plain
		// vibration.
		const struct
		{
			const char* type;
			const char* style;
			const char* haptic;
		} kCases[] = {
			{"impact", nullptr, "impact medium"},
			{"impact", "heavy", "impact heavy"},
			{"impact", "wobbly", "impact medium"},
			{"selection", "heavy", "selection"},
			{"notification", "error", "notification error"},
			{"notification", nullptr, "notification success"},
			{"buzz", nullptr, "vibration"},
			{nullptr, nullptr, "vibration"},
		};
		for (const auto& testCase : kCases)
		{
			device.Vibrate(testCase.type, testCase.style);
			EXPECT_EQ(testCase.haptic, device.GetLastHaptic());
		}
		EXPECT_STREQ("Linux Phone", device.GetModel());
		for (int kind : {2, 3, 4, 5, 6, 7})
		{
			EXPECT_EQ(nullptr, device.GetUniqueIdentifier(kind)) << kind;
		}
		device.SetLocationAccuracy(9.9f);
		EXPECT_EQ(LinuxDevice::kBestAccuracy, device.GetLocationAccuracy());
		device.SetLocationAccuracy(10.0f);
		EXPECT_EQ(LinuxDevice::kNearestTenMetersAccuracy, device.GetLocationAccuracy());
	}
	Vyr_AllocatorDestroy(allocator);
}

// Add returns true only for a sensor's first observer and Remove only for its last, which tells
// the caller when to start and stop the sensor. Adding b twice counts once, so the total is 2, and
// removing a twice leaves b in place.
TEST(SensorObservers, TheFirstStartsAndTheLastStops)
{
	Vyr::SensorObservers observers;
	int a = 0, b = 0;
	EXPECT_TRUE(observers.Add("Location", &a));
	EXPECT_FALSE(observers.Add("Location", &b));
	EXPECT_FALSE(observers.Add("Location", &b));
	EXPECT_EQ(2, observers.GetCount("Location"));
	EXPECT_FALSE(observers.Add("Compass", &a)) << "no such sensor";
	EXPECT_FALSE(observers.Remove("Location", &a));
	EXPECT_FALSE(observers.Remove("Location", &a));
	EXPECT_TRUE(observers.Remove("Location", &b));
	EXPECT_EQ(0, observers.GetCount("Location"));
}

TEST(HIDKeyNames, NamesByUsage)
{
	// Pins the size of the table, so adding or dropping a key name means changing this number too.
	EXPECT_EQ(116, Vyr::HIDKeyNames::GetCount());
	// HID usages put 0 after 9, on the main row (30 to 39) and on the number pad (89 to 98) alike.
	// Usages without a name, negative ones included, give an empty string and not null.
	const struct
	{
		int usage;
		const char* name;
	} kCases[] = {
		{4, "a"},
		{29, "z"},
		{30, "1"},
		{39, "0"},
		{40, "enter"},
		{44, "space"},
		{49, "\\"},
		{57, "capsLock"},
		{58, "f1"},
		{69, "f12"},
		{88, "numPadEnter"},
		{89, "numPad1"},
		{98, "numPad0"},
		{104, "f13"},
		{111, "f20"},
		{133, "numPad,"},
		{158, "back"},
		{225, "leftShift"},
		{231, "rightCommand"},
		{669, "function"},
		{0, ""},
		{-1, ""},
		{3, ""},
		{1000, ""},
	};
	for (const auto& testCase : kCases)
	{
		EXPECT_STREQ(testCase.name, Vyr::HIDKeyNames::GetNameForKey(testCase.usage)) << testCase.usage;
	}
}

} // namespace
