// A stopwatch that measures running time across pauses.
#pragma once

#include <optional>

#include "QDFoundation.h"

class Stopwatch {
public:
    virtual ~Stopwatch() = default;

    virtual bool isRunning() const;
    virtual bool isPaused() const;
    // Seconds.
    virtual double elapsedTime() const;
    virtual void start();
    virtual void stop();
    virtual void pause();
    virtual void resume();

    std::optional<Date> startTime;
    double accumulatedTime = 0;
};
