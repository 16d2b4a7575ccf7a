/*
 * Scales raw axis readings by the axis's range, which is -1 to 1 until the setters change it.
 */
#include "Input/Vyr_PlatformInputAxis.h"

namespace Vyr
{

PlatformInputAxis::PlatformInputAxis(const InputAxisDescriptor& descriptor) :
	fDescriptor(descriptor),
	fMinimum(-1),
	fMaximum(1),
	fAccuracy(0),
	fIsAbsolute(true)
{
}

float PlatformInputAxis::GetNormalizedValue(float raw) const
{
	float a = fMinimum;
	float b = fMaximum;
	if (a >= b)
	{
		return 0;
	}
	if (raw >= b)
	{
		return b > 0 ? 1 : 0;
	}
	if (raw <= a)
	{
		return a < 0 ? -1 : 0;
	}
	// A range on one side of zero maps to 0..1: for 0..200, a raw 50 gives 0.25.
	if (b <= 0 || a >= 0)
	{
		return (raw - a) / (b - a);
	}
	// Each side of zero is scaled by its own limit: for -100..50, 25 gives 0.5 and -25 gives
	// -0.25.
	return raw >= 0 ? raw / b : -(raw / a);
}

} // namespace Vyr
