// The Today page's row of figures: today's weekday and date in the menu's language, then one tile
// per statistic of the document, each followed by a divider.
#pragma once

#include <string>

#include "QDFoundation.h"
#include "TodayInfo.h"
#include "View.h"

struct HorizontalStatsView {
    TodayInfo::Stats stats;
    double height = 70;
    double border = 20;
    std::string language;
    // The moment whose weekday and date the row shows.
    Date now = std::chrono::system_clock::now();

    UI::View body(UI::Context& context) const;
};
