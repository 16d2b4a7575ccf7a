// The Today page's row of tag buttons: a horizontally scrolling line of rounded buttons, each a
// tinted tag picture and a title; a tap hands the whole tag to the page.
#pragma once

#include <functional>

#include "Color.h"
#include "TodayInfo.h"
#include "View.h"

struct HorizontalTagView {
    TodayInfo::Tags tags;
    double height = 40;
    double border = 20;
    std::function<void(const TodayInfo::Tags::Tag&)> select;

    static constexpr UI::Color darkGray = UI::Color::rgb(0.15, 0.15, 0.15);
    // The tint of a tag's picture: its hexadecimal colour, opaque black when that reads as none.
    static UI::Color tint(const TodayInfo::Tags::Tag& tag);

    UI::View tagButton(const TodayInfo::Tags::Tag& tag, bool dark) const;
    UI::View body(UI::Context& context) const;
};
