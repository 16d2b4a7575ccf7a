/*
 * Turns hexadecimal text into a colour, replacing a failed parse with zero alpha.
 */
#include "MenuColor.h"

CGColor menuColor(std::string_view hex)
{
    return CGColor::hex(hex).value_or(CGColor::genericRGB(0, 0, 0, 0));
}
