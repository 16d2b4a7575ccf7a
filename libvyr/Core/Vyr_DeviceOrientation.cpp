/*
 * Converts orientation codes to and from names and angles. The arithmetic relies on the four
 * upright codes being consecutive, 1 to 4, a quarter turn apart.
 */
#include "Core/Vyr_DeviceOrientation.h"

#include <strings.h>

namespace Vyr
{

namespace
{
// Indexed by Type, so the order must follow the enum.
const char* const kNames[] = {
	"unknown",
	"portrait",
	"landscapeRight",
	"portraitUpsideDown",
	"landscapeLeft",
	"faceUp",
	"faceDown",
};
}

const char* DeviceOrientation::StringForType(int type)
{
	return type >= kUpright && type <= kFaceDown ? kNames[type] : kNames[kUnknown];
}

DeviceOrientation::Type DeviceOrientation::TypeForString(const char* text)
{
	if (text == nullptr)
	{
		return kUnknown;
	}
	for (int type = kUpright; type <= kFaceDown; ++type)
	{
		if (strcasecmp(text, kNames[type]) == 0)
		{
			return static_cast<Type>(type);
		}
	}
	// The alias has no entry in the table and is tried after the full names.
	return strcasecmp(text, "landscape") == 0 ? kSidewaysRight : kUnknown;
}

int DeviceOrientation::CalculateRotation(int from, int to)
{
	if (!IsUpright(from) || !IsUpright(to))
	{
		return 0;
	}
	// Differences of 3 wrap around: from 4 to 1 is -3, a single quarter turn of 90.
	switch (to - from)
	{
	case 1:
	case -3:
		return 90;
	case 2:
		return 180;
	case -2:
		return -180;
	case 3:
	case -1:
		return -90;
	default:
		return 0;
	}
}

DeviceOrientation::Type DeviceOrientation::OrientationForAngle(int degrees)
{
	switch (degrees)
	{
	case 90:
	case -270:
		return kSidewaysRight;
	case 270:
	case -90:
		return kSidewaysLeft;
	case 180:
	case -180:
		return kUpsideDown;
	default:
		return kUpright;
	}
}

DeviceOrientation::Type DeviceOrientation::GetRelativeOrientation(int a, int b)
{
	if (!IsUpright(a) || !IsUpright(b))
	{
		return kUpright;
	}
	// C++ remainders keep the sign, so 4 is added: a = 4, b = 1 gives -3, then 1, hence
	// kSidewaysRight.
	return static_cast<Type>(kUpright + (((b - a) % 4) + 4) % 4);
}

} // namespace Vyr
