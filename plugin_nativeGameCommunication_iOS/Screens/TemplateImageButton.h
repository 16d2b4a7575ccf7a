// An icon button: one picture drawn as a template in a tint, fitted into a fixed frame with padding.
#pragma once

#include <functional>
#include <string>

#include "Color.h"
#include "Geometry.h"
#include "View.h"

struct TemplateImageButton {
    std::string image;
    UI::Color tint;
    UI::Size size;
    double padding;
    std::function<void()> action;

    UI::View body(UI::Context& context) const;
};

// Hands a hover flag to its content; nothing sets it, so the content is built with false.
struct HoverWrapper {
    std::function<UI::View(bool)> content;

    UI::View body(UI::Context& context) const;
};
