// Process-wide device traits that the menu screens lay themselves out by, fixed at first use.
#pragma once

#include <functional>
#include <optional>

class Device {
public:
    // What the display layer hosting the menus reports.
    struct Traits {
        bool isPad = false;
        bool isLandscape = false;
        double screenWidth = 390;
        double screenHeight = 844;
    };

    Device() = delete;

    // Takes effect only before the first value is read.
    static void setTraitsSource(std::function<Traits()> source);

    static constexpr bool alwaysFalseFlag1 = false;
    static constexpr bool alwaysFalseFlag2 = false;
    static bool isPad();
    static bool isLandscape();
    static double screenWidth();
    static double screenHeight();

    template <class T>
    static T choose(const std::optional<T>& first, const std::optional<T>& second, const std::optional<T>& third,
        const T& fallback)
    {
        if (alwaysFalseFlag1 && first)
            return *first;
        if (alwaysFalseFlag2 && second)
            return *second;
        if (isPad() && third)
            return *third;
        return fallback;
    }

private:
    static const Traits& traits();
};
