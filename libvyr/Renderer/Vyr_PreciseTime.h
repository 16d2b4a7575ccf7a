#pragma once

// The monotonic clock the renderer times its frames with.

extern "C"
{
	unsigned long long Vyr_GetPreciseAbsoluteTime();
	float Vyr_PreciseAbsoluteToMilliseconds(unsigned long long ticks);
	float Vyr_PreciseAbsoluteToMicroseconds(unsigned long long ticks);
}
