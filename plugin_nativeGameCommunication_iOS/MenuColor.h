// Interface colours from hexadecimal text; unreadable text gives the fully transparent colour.
#pragma once

#include <string_view>

#include "QDColor.h"

CGColor menuColor(std::string_view hex);
