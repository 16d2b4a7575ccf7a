// The menu's busy indicator: nine frames of a turning wheel, one every tenth of a second while shown.
#pragma once

#include "View.h"

struct ProgressWheel {
    double size;

    static std::string frameName(int p) { return "progress-continual-" + std::to_string(p) + "0"; }
    static int next(int p) { return p < 9 ? p + 1 : 1; }
    UI::View body(UI::Context& context) const;
};
