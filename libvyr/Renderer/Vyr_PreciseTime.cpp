/*
 * Reads the monotonic clock as a nanosecond count and converts such counts to coarser units.
 */
#include "Renderer/Vyr_PreciseTime.h"

#include <ctime>

// Ticks are nanoseconds of the monotonic clock, so the timebase is fixed.
static constexpr unsigned long long kTicksPerMillisecond = 1000000ULL;
static constexpr unsigned long long kTicksPerMicrosecond = 1000ULL;

unsigned long long
Vyr_GetPreciseAbsoluteTime()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (unsigned long long)now.tv_sec * 1000000000ULL + (unsigned long long)now.tv_nsec;
}

float Vyr_PreciseAbsoluteToMilliseconds(unsigned long long ticks)
{
	// The division is done in integers, so the fraction is dropped: 1999999 ticks give 1.
	return (float)(ticks / kTicksPerMillisecond);
}

float Vyr_PreciseAbsoluteToMicroseconds(unsigned long long ticks)
{
	return (float)(ticks / kTicksPerMicrosecond);
}
