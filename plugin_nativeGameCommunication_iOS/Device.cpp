/*
 * Holds the display traits for the whole process, read through a source function that the host
 * installs.
 */
#include "Device.h"

#include <mutex>

namespace {

std::function<Device::Traits()>& traitsSource()
{
    static std::function<Device::Traits()> source;
    return source;
}

} // namespace

void Device::setTraitsSource(std::function<Traits()> source)
{
    traitsSource() = std::move(source);
}

const Device::Traits& Device::traits()
{
    // The source runs once, during this initialisation; with none installed, the defaults of
    // Traits (390 by 844) stay for good.
    static const Traits fixed = [] { return traitsSource() ? traitsSource()() : Traits {}; }();
    return fixed;
}

bool Device::isPad()
{
    return traits().isPad;
}
bool Device::isLandscape()
{
    return traits().isLandscape;
}
double Device::screenWidth()
{
    return traits().screenWidth;
}
double Device::screenHeight()
{
    return traits().screenHeight;
}
