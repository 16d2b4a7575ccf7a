// The Today page's rules as pure functions, so the rows and their tests read one rule: a list
// cell's download step and tap outcome, the carousel's tick, the week row's keys, cell width,
// date range and future days, and what a list row's call-to-action opens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "GalleryOption.h"
#include "GameLevel.h"
#include "QDFoundation.h"
#include "TodayInfo.h"

namespace Today {

// "" when there is no fraction, it is 1 or more or not a number; else "0" up to "90".
std::string listStep(std::optional<double> fraction);

enum class CellTap { nothing,
    lockedAlert,
    select,
    download,
    haptic,
    offlineAlert };
// What a tap on a locked cell does; none when the cell is open and availability is to be asked.
std::optional<CellTap> lockedTap(bool locked, bool weeklyBonus);
// What a tap on an open cell does. A placeholder has no assets to fetch: its folder would be the
// empty one, which names every level.
CellTap openTap(bool downloaded, bool connected, bool placeholder);

// The page the carousel's tick shows; none when the tick changes nothing (no items).
std::optional<int> carouselTick(int current, std::optional<int> fixedIndex, std::size_t count);

// The week of `now` in the user's region: seven "yyyy-MM-dd" keys and the bonus key of the day
// after, "yyyy-MM-dd-bonus"; none when the calendar cannot give the week.
std::vector<std::string> weekDayKeys(Date now);
double weekCellWidth(double width, double border);
// "MMM dd - MMM dd" of the week's first and seventh day in the language.
std::string weekRangeText(Date now, const std::string& language);
bool isFuture(const GameLevel& level, Date now);

// What the full-screen gallery shows when a list row's call-to-action opens it.
struct PresentedGallery {
    GalleryOption option;
    std::string title;
    // Set for a search gallery.
    std::optional<std::string> searchText;
};
// None when the list has neither a search nor level ids.
std::optional<PresentedGallery> listCallToAction(const TodayInfo::List& list);

} // namespace Today
