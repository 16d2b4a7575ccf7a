// Vyr::DeviceOrientation: the engine's codes for device and content orientation,
// their Lua names and the rotation arithmetic between them.
#pragma once

namespace Vyr
{

class DeviceOrientation
{
public:
	enum Type
	{
		kUnknown = 0,
		kUpright = 1, // portrait
		kSidewaysRight = 2, // landscapeRight
		kUpsideDown = 3, // portraitUpsideDown
		kSidewaysLeft = 4, // landscapeLeft
		kFaceUp = 5,
		kFaceDown = 6,
	};

	static bool IsUpright(int type) { return type >= kUpright && type <= kSidewaysLeft; }

	static const char* StringForType(int type);
	// Case-insensitive; "landscape" means landscapeRight; anything else (or null) is unknown.
	static Type TypeForString(const char* text);
	// Signed degrees from one upright orientation to another; 0 unless both are upright.
	static int CalculateRotation(int from, int to);
	static Type OrientationForAngle(int degrees);
	// The orientation of b seen from a; portrait unless both are upright.
	static Type GetRelativeOrientation(int a, int b);
};

} // namespace Vyr
