/*
 * Reads a nanosecond clock, or a replacement installed by the host, and converts its ticks to
 * coarser units. The precise variants forward to the ordinary functions, so both sets of names
 * give the same results.
 */
#include "Core/Vyr_Time.h"

#include <atomic>
#include <ctime>

// Ticks are nanoseconds of CLOCK_MONOTONIC, so the timebase is 1/1.
namespace
{
constexpr double kTicksPerMillisecond = 1000000.0;
constexpr double kTicksPerMicrosecond = 1000.0;
std::atomic<Vyr_AbsoluteTimeSource> sTimeSource{nullptr};
}

void Vyr_SetAbsoluteTimeSource(Vyr_AbsoluteTimeSource source)
{
	sTimeSource.store(source, std::memory_order_release);
}

uint64_t Vyr_GetAbsoluteTime()
{
	if (Vyr_AbsoluteTimeSource source = sTimeSource.load(std::memory_order_acquire))
	{
		return source();
	}
	timespec now{};
	clock_gettime(CLOCK_MONOTONIC, &now);
	// 2 seconds and 5 nanoseconds give 2000000005 ticks.
	return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

uint64_t Vyr_AbsoluteToMilliseconds(uint64_t ticks)
{
	// The cast drops the fraction, so 1999999 ticks are 1 millisecond.
	return uint64_t(double(ticks) / kTicksPerMillisecond);
}

uint64_t Vyr_AbsoluteToMicroseconds(uint64_t ticks)
{
	return uint64_t(double(ticks) / kTicksPerMicrosecond);
}

uint64_t Vyr_GetPreciseAbsoluteTime()
{
	return Vyr_GetAbsoluteTime();
}

uint64_t Vyr_PreciseAbsoluteToMilliseconds(uint64_t ticks)
{
	return Vyr_AbsoluteToMilliseconds(ticks);
}

uint64_t Vyr_PreciseAbsoluteToMicroseconds(uint64_t ticks)
{
	return Vyr_AbsoluteToMicroseconds(ticks);
}

int64_t Vyr_GetBuildTime()
{
	tm date{};
	date.tm_year = 2025 - 1900;
	// tm_mon counts from 0, so 2 is March; timegm reads the fields as UTC, whatever the local time
	// zone.
	date.tm_mon = 2;
	date.tm_mday = 7;
	return int64_t(timegm(&date));
}
