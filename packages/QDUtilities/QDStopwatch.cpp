/*
 * Measures elapsed time as a stored total plus the span since startTime, which is set only while
 * the watch runs.
 */
#include "QDStopwatch.h"

namespace {

Date now()
{
    return std::chrono::system_clock::now();
}

} // namespace

bool Stopwatch::isRunning() const
{
    return startTime.has_value();
}

bool Stopwatch::isPaused() const
{
    return accumulatedTime > 0 && !startTime;
}

double Stopwatch::elapsedTime() const
{
    if (!startTime)
        return accumulatedTime;
    return accumulatedTime + std::chrono::duration<double>(now() - *startTime).count();
}

void Stopwatch::start()
{
    accumulatedTime = 0;
    startTime = now();
}

void Stopwatch::stop()
{
    // The total must be taken before startTime is cleared, or the current span would be lost.
    accumulatedTime = elapsedTime();
    startTime.reset();
}

void Stopwatch::pause()
{
    stop();
}

void Stopwatch::resume()
{
    startTime = now();
}
