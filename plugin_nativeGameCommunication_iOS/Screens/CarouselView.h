// The paged banner at the top of the Today page: one page per carousel item, a picture from the
// cloud store under the item's colour, caption and title. It turns a page every 3 seconds, can be
// held on one page, and in its compact form is one tap target that shows a close mark.
#pragma once

#include <functional>
#include <optional>

#include "Color.h"
#include "Geometry.h"
#include "MenuServices.h"
#include "TodayInfo.h"
#include "View.h"

struct CarouselItemView {
    TodayInfo::Carousel::CarouselItem item;
    UI::Color color;
    UI::Size size;
    double titleHeight = 40;
    bool isCompact = false;
    MenuServices services;

    // From the top edge of the page to the text block.
    double textOffset() const { return isCompact ? size.height * 0.5 : size.height - 3 * titleHeight; }
    UI::View body(UI::Context& context) const;
};

struct CarouselView {
    TodayInfo::Carousel carousel;
    UI::Size size;
    double titleHeight = 40;
    std::optional<int> fixedIndex;
    bool isCompact = false;
    // Called with a page index when the user taps.
    std::function<void(int)> select;
    MenuServices services;

    static constexpr double tickInterval = 3.0;
    UI::View body(UI::Context& context) const;
};
