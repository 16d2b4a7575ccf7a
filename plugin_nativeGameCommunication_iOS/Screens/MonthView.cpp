/*
 * Lays a month out once, in the constructor, and draws it from the stored weeks in body.
 * DailyCalendar supplies the layout, the sizes and each level's progress and lock, so this code
 * only arranges the results. body turns each week into a row of day cells or blanks, then stacks
 * title, divider and rows in a frame whose height follows the number of weeks.
 */
#include "MonthView.h"

#include "Context.h"
#include "DayCell.h"
#include "Views.h"

using namespace UI;

MonthView::MonthView(int month, int year, Date today, Settings settings, const std::map<std::string, GameLevel>& levels,
    std::function<void(const std::string&)> selection, double width, MenuServices services)
    : month(month)
    , year(year)
    , today(today)
    , settings(std::move(settings))
    , width(width)
    , selection(std::move(selection))
    , services(std::move(services))
{
    // The settings parameter has been moved from by now, so the language is read from the member.
    // monthLayout takes the year before the month, the reverse of this constructor.
    auto layout = DailyCalendar::monthLayout(year, month, this->settings.language, levels);
    daysInMonth = layout.daysInMonth;
    offsetDays = layout.offsetDays;
    monthString = std::move(layout.monthString);
    levelsByWeek = std::move(layout.levelsByWeek);
}

View MonthView::body(Context& context) const
{
    const auto metrics = DailyCalendar::monthMetrics(context.environment(), width);
    const double c = metrics.cell;
    const std::string rowId = "HS-" + std::to_string(year) + "-" + std::to_string(month);
    std::vector<View> rows;
    // Each week must hold at least one level, since the row's id is taken from week.front().
    for (const auto& week : levelsByWeek) {
        std::vector<View> cells;
        for (const auto& level : week) {
            if (level.isEmptyPlaceholder()) {
                // A blank of the cell's width keeps the days after it in their columns.
                cells.push_back(Fill(Color::clear()).frame(c, metrics.row).id(level->path));
                continue;
            }
            cells.push_back(View(DayCell { level, DailyCalendar::progress(settings, level), c,
                                     DailyCalendar::isLocked(settings, level, today), selection, services })
                                .id(level->path));
        }
        // Every row of a month carries one id; the cells' own paths keep them apart.
        rows.push_back(HStack(StackOptions { {}, metrics.spacing }, std::move(cells)).frame(width, metrics.rowHeight).id(rowId + "/" + week.front()->path));
    }
    return VStack(StackOptions { {}, 0.0 }, Spacer(),
        HStack(StackOptions { {}, 0.0 }, Text(monthString).font(Font::custom("Overlock-Black", metrics.titleSize)).padding(Edge::bottom, c * 0.06).padding(Edge::leading, c * 0.3).id("title"), Spacer()),
        Fill(Color::gray().opacity(0.3)).frame(width * 0.95, 1.0).padding(Edge::bottom, c * 0.06).id("divider"),
        Group(std::move(rows)), Spacer())
        .frame(width, metrics.height(levelsByWeek.size()));
}
