// The system symbols the menus use, drawn as filled paths into a square.
#pragma once

#include "Geometry.h"

#include <string>

typedef struct _cairo cairo_t;

namespace UI {

bool isSymbol(const std::string& name);
// Fills the symbol into `box` with the current source; false when the name is no known symbol.
bool drawSymbol(cairo_t* cr, const std::string& name, const Rect& box);

} // namespace UI
