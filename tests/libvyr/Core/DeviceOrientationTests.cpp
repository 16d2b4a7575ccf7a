/*
 * Pins down the integer orientation codes 0 to 6: their names, the signed rotation between two of
 * them, and the code that belongs to an angle. Codes 1 to 4 are the upright positions that can be
 * rotated between; the others give a rotation of 0.
 */
#include "Core/Vyr_DeviceOrientation.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Vyr::DeviceOrientation;

TEST(DeviceOrientationTest, NamesAndCodes)
{
	const char* names[] = {"unknown", "portrait", "landscapeRight", "portraitUpsideDown", "landscapeLeft", "faceUp",
		"faceDown"};
	for (int code = 0; code <= 6; ++code)
	{
		EXPECT_STREQ(DeviceOrientation::StringForType(code), names[code]);
		EXPECT_EQ(DeviceOrientation::TypeForString(names[code]), code);
	}
	EXPECT_STREQ(DeviceOrientation::StringForType(7), "unknown");
	EXPECT_STREQ(DeviceOrientation::StringForType(-1), "unknown");

	// Lookup ignores case, and the bare word is accepted as another name for code 2. Unmatched,
	// empty and null names all map to 0.
	EXPECT_EQ(DeviceOrientation::TypeForString("LANDSCAPE"), 2);
	EXPECT_EQ(DeviceOrientation::TypeForString("landscapeleft"), 4);
	EXPECT_EQ(DeviceOrientation::TypeForString("FACEDOWN"), 6);
	EXPECT_EQ(DeviceOrientation::TypeForString("sideways"), 0);
	EXPECT_EQ(DeviceOrientation::TypeForString(""), 0);
	EXPECT_EQ(DeviceOrientation::TypeForString(nullptr), 0);
}

TEST(DeviceOrientationTest, CalculateRotationTable)
{
	// expected[from - 1][to - 1] for the upright codes
	const int expected[4][4] = {
		{0, 90, 180, -90},
		{-90, 0, 90, 180},
		{-180, -90, 0, 90},
		{90, -180, -90, 0},
	};
	for (int from = 1; from <= 4; ++from)
	{
		for (int to = 1; to <= 4; ++to)
		{
			EXPECT_EQ(DeviceOrientation::CalculateRotation(from, to), expected[from - 1][to - 1]) << from << "->" << to;
		}
	}
	EXPECT_EQ(DeviceOrientation::CalculateRotation(5, 1), 0);
	EXPECT_EQ(DeviceOrientation::CalculateRotation(1, 0), 0);
	EXPECT_EQ(DeviceOrientation::CalculateRotation(6, 5), 0);
}

TEST(DeviceOrientationTest, OrientationForAngle)
{
	struct Case
	{
		int degrees;
		int code;
	};
	// Angles a full turn apart share a code, such as 90 and -270. An angle between quarter turns,
	// like 45, falls back to 1.
	for (Case c : {Case{0, 1}, Case{45, 1}, Case{90, 2}, Case{-270, 2}, Case{270, 4}, Case{-90, 4}, Case{180, 3},
			 Case{-180, 3}, Case{360, 1}})
	{
		EXPECT_EQ(DeviceOrientation::OrientationForAngle(c.degrees), c.code) << c.degrees;
	}
}

TEST(DeviceOrientationTest, RelativeOrientation)
{
	// The results match feeding CalculateRotation into OrientationForAngle: 4 to 1 is 90 degrees,
	// which is code 2. A code that is not upright gives 0 degrees and hence 1.
	EXPECT_EQ(DeviceOrientation::GetRelativeOrientation(4, 1), 2);
	EXPECT_EQ(DeviceOrientation::GetRelativeOrientation(2, 2), 1);
	EXPECT_EQ(DeviceOrientation::GetRelativeOrientation(0, 3), 1);
	EXPECT_EQ(DeviceOrientation::GetRelativeOrientation(1, 4), 4);
	EXPECT_EQ(DeviceOrientation::GetRelativeOrientation(1, 3), 3);
	EXPECT_EQ(DeviceOrientation::GetRelativeOrientation(3, 5), 1);
}

} // namespace
