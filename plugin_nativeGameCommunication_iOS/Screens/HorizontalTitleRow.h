// The heading above a horizontal row of the Today page: the title with an optional smaller line
// above it, and a call-to-action link at the trailing end. Callers pass translated texts.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "View.h"

struct HorizontalTitleRow {
    std::string title;
    std::optional<std::string> superTitle;
    std::string cta;
    double titleFontSize = 18;
    std::function<void()> ctaSelect;

    // The link's text: the label and " ❯".
    static std::string ctaText(const std::string& cta);
    UI::View body(UI::Context& context) const;
};
