// The chrome of a menu sheet: the content under a bar with an optional tinted icon, a title and a
// close button that clears the presenter's flag.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Binding.h"
#include "Color.h"
#include "Font.h"
#include "View.h"

struct SheetContainerSettings {
    std::optional<std::string> title;
    std::optional<std::string> icon;
    std::optional<UI::Color> color;
};

struct SheetContainer {
    SheetContainer(const std::optional<SheetContainerSettings>& settings, UI::Font titleFont, std::optional<double> height,
        UI::Binding<bool> isPresented, std::function<UI::View()> content);

    std::optional<std::string> title;
    std::optional<std::string> icon;
    std::optional<UI::Color> color;
    UI::Font titleFont;
    double height;
    UI::Binding<bool> isPresented;
    std::function<UI::View()> content;

    UI::View body(UI::Context& context) const;
};
