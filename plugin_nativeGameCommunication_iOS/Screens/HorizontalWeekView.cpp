/*
 * Draws the week from a table of levels by day key. The state starts with the levels the caller
 * gave, and the task replaces it with the catalogue's dated levels, fetched on the pool and stored
 * from the main queue. Each build looks up every day key again, so days gain their levels when the
 * load ends.
 */
#include "HorizontalWeekView.h"

#include <cstdio>

#include "Context.h"
#include "DailyCalendarRules.h"
#include "DayCell.h"
#include "HorizontalTitleRow.h"
#include "MenuText.h"
#include "TodayRules.h"
#include "Views.h"

using namespace UI;

using Levels = std::map<std::string, GameLevel>;

// The stand-by level takes the day key as its identity, so several days without a level still have
// distinct ids in the row.
GameLevel HorizontalWeekView::levelOf(const Levels& levels, const std::string& key)
{
    const auto found = levels.find(key);
    if (found != levels.end())
        return found->second;
    return GameLevel(GameLevel::Empty::placeholder, key, "", false);
}

View HorizontalWeekView::body(Context& context) const
{
    auto loaded = context.state(levels);
    // Read once per build, so the day keys, the locks and the week range in the title all refer to
    // the same moment.
    const Date now = services.clock->now();
    const auto keys = Today::weekDayKeys(now);
    const double c = Today::weekCellWidth(width, border);
    const auto action = this->action;
    const auto tell = [action](Action told) {
        if (action)
            action(told);
    };

    std::vector<View> days;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const GameLevel level = levelOf(*loaded, keys[i]);
        const bool locked = DailyCalendar::isLocked(settings, level, now);
        DayCell cell;
        cell.gameLevel = level;
        cell.progress = DailyCalendar::progress(settings, level);
        cell.width = c;
        cell.isLocked = locked;
        cell.select = [tell](const std::string& path) {
            std::printf("%s\n", path.c_str());
            tell(Action::select(path));
        };
        cell.services = services;
        days.push_back(View(std::move(cell)).frame(c, 2 * c).id(level->path));
        // Spacers go only between cells, so the first and last cells sit at the row's edges.
        if (i + 1 < keys.size())
            days.push_back(Spacer(0.0));
    }

    // The row's width without its two borders: a width of 390 and a border of 20 leave 350. The
    // padding below adds the borders back.
    const double inner = width - 2 * border;
    auto catalogue = services.catalogue;
    Kit::MainQueue* queue = services.mainQueue;
    return VStack(StackOptions { Alignment::leading(), 0.0 },
        View(HorizontalTitleRow { localized("This Week's Patterns"), Today::weekRangeText(now, settings.language), localized("View Full Calendar"), 18,
                 [tell] { tell(Action::viewFullCalendar()); } })
            .id("titleRow"),
        HStack(StackOptions { {}, 0.0 }, std::move(days)).frame(inner, std::nullopt).id("days"))
        .frame(inner, std::nullopt)
        .padding(Edge::horizontal, border)
        .task([catalogue, queue, pool = services.pool, loaded](const std::shared_ptr<TaskHandle>& handle) {
            pool->post([=] {
                Levels found;
                try {
                    if (catalogue)
                        found = catalogue->dailyLevels(std::nullopt, std::nullopt).get();
                } catch (const std::exception&) {
                    // A failed load yields an empty table, which also replaces any levels the
                    // caller supplied, so every day falls back to a stand-by cell.
                    found.clear();
                }
                queue->post([loaded, handle, found = std::move(found)] {
                    // Checked on the main queue right before the write, so a load cancelled in the
                    // meantime leaves the row as it was.
                    if (!handle->isCancelled())
                        loaded.set(found);
                });
            });
        });
}
