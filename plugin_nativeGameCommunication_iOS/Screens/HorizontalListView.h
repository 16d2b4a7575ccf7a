// The Today page's row for one list of levels: a title row with a call-to-action over a
// horizontally scrolling strip of level tiles. It shows placeholders at once, then the levels the
// list names, in catalogue order, up to a limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GameLevel.h"
#include "Geometry.h"
#include "MenuServices.h"
#include "Settings.h"
#include "TodayInfo.h"
#include "View.h"

struct HorizontalListView {
    struct Action {
        enum class Case { select,
            cta };
        Case value;
        std::string path; // select
        TodayInfo::List list; // cta

        static Action select(std::string path) { return { Case::select, std::move(path), {} }; }
        static Action cta(TodayInfo::List list) { return { Case::cta, {}, std::move(list) }; }
    };

    HorizontalListView(TodayInfo::List list, int max, double border, UI::Size cellSize, Settings settings,
        std::function<void(const Action&)> action, MenuServices services);

    TodayInfo::List list;
    int max = 12;
    double border = 20;
    UI::Size cellSize;
    Settings settings;
    std::function<void(const Action&)> action;
    MenuServices services;
    // Stand-ins until the catalogue answers; each has an identity of its own.
    std::vector<GameLevel> levels;

    UI::View body(UI::Context& context) const;
};
