/*
 * Decides what the Today page shows and opens from the values passed in, with no state of its own.
 * A tap is settled in two steps: lockedTap first, then openTap only when that returns none.
 * weekDayKeys and weekRangeText both count from MenuDate::startOfCurrentWeek, so for one date they
 * describe the same week.
 */
#include "TodayRules.h"

#include <algorithm>

#include "GalleryScreenRules.h"
#include "MenuDate.h"

namespace Today {

std::string listStep(std::optional<double> fraction)
{
    // Written as !(x < 1) so that NaN, which is not less than 1, also ends here.
    if (!fraction || !(*fraction < 1))
        return {};
    return GalleryScreen::downloadRingName(*fraction).substr(std::string_view("progress-").size());
}

std::optional<CellTap> lockedTap(bool locked, bool weeklyBonus)
{
    if (!locked)
        return std::nullopt;
    return weeklyBonus ? CellTap::lockedAlert : CellTap::nothing;
}

CellTap openTap(bool downloaded, bool connected, bool placeholder)
{
    if (downloaded)
        return CellTap::select;
    if (!connected)
        return CellTap::offlineAlert;
    return placeholder ? CellTap::haptic : CellTap::download;
}

std::optional<int> carouselTick(int current, std::optional<int> fixedIndex, std::size_t count)
{
    if (count == 0)
        return std::nullopt;
    if (fixedIndex)
        return *fixedIndex;
    // With 5 items, page 3 gives 4 and page 4 wraps to 0; a negative current counts as 0 and gives
    // 1.
    return static_cast<int>((static_cast<std::size_t>(std::max(current, 0)) + 1) % count);
}

std::vector<std::string> weekDayKeys(Date now)
{
    const auto start = MenuDate::startOfCurrentWeek(now);
    if (!start)
        return {};
    std::vector<std::string> keys;
    for (int n = 0; n < 7; ++n) {
        if (const auto day = MenuDate::addingDays(*start, n))
            keys.push_back(MenuDate::dayKey(*day));
    }
    // If the week starts on the 1st, the plain keys run from the 1st to the 7th and the bonus is
    // the 8th's.
    const auto bonus = MenuDate::addingDays(*start, 7);
    if (!bonus)
        return {};
    keys.push_back(MenuDate::dayKey(*bonus) + "-bonus");
    return keys;
}

double weekCellWidth(double width, double border)
{
    // Seven days and the bonus make 8 slots: width 400 with border 20 gives 45 each, of which the
    // cell takes 85%, 38.25.
    return (width - 2 * border) / 8 * 0.85;
}

std::string weekRangeText(Date now, const std::string& language)
{
    const auto start = MenuDate::startOfCurrentWeek(now);
    const auto end = start ? MenuDate::addingDays(*start, 6) : std::nullopt;
    const std::string first = start ? MenuDate::format(*start, "MMM dd", language) : std::string {};
    const std::string last = end ? MenuDate::format(*end, "MMM dd", language) : std::string {};
    return first + " - " + last;
}

bool isFuture(const GameLevel& level, Date now)
{
    const auto date = level.dailyPuzzleDate();
    return date && *date > now;
}

std::optional<PresentedGallery> listCallToAction(const TodayInfo::List& list)
{
    // A search wins when the list has both, and its text doubles as the title.
    if (!list.search.empty())
        return PresentedGallery { GalleryOption::search, list.search, list.search };
    if (!list.list.empty())
        return PresentedGallery { GalleryOption::listOf(list.list), list.title, std::nullopt };
    return std::nullopt;
}

} // namespace Today
