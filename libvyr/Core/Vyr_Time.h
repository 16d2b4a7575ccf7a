// The engine's monotonic clock in raw ticks, its conversions, and the build time.
#pragma once

#include <cstdint>

uint64_t Vyr_GetAbsoluteTime();

// A host that steps frames faster than real time (the headless player) gives the
// engine a clock of its own, so timers and transitions see the time of the frames
// they ran. Null restores the monotonic clock.
using Vyr_AbsoluteTimeSource = uint64_t (*)();
void Vyr_SetAbsoluteTimeSource(Vyr_AbsoluteTimeSource source);
uint64_t Vyr_AbsoluteToMilliseconds(uint64_t ticks);
uint64_t Vyr_AbsoluteToMicroseconds(uint64_t ticks);

// Exported names of the same clock.
uint64_t Vyr_GetPreciseAbsoluteTime();
uint64_t Vyr_PreciseAbsoluteToMilliseconds(uint64_t ticks);
uint64_t Vyr_PreciseAbsoluteToMicroseconds(uint64_t ticks);

// Seconds since the epoch of the engine's build date, 2025-03-07 00:00:00 UTC.
int64_t Vyr_GetBuildTime();
