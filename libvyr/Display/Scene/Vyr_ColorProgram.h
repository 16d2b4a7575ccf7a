// The program of untextured fills: vertex colours, clipped by up to three masks.
// Stands in for the effect factory's "color" effect until that lands.
#pragma once

#include "Core/Vyr_Allocator.h"

namespace Vyr
{

class Program;

Program* NewColorProgram(Vyr_Allocator* allocator);

} // namespace Vyr
