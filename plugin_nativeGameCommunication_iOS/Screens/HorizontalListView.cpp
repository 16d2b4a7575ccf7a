/*
 * Shows a strip of placeholder tiles first and replaces them when the catalogue answers. The
 * constructor prepares the placeholders, body seeds its state with them, and the task fetches on
 * the pool and stores the result from the main queue. Tile taps and the title row's link both
 * reach the owner through the one action callback, which may be empty.
 */
#include "HorizontalListView.h"

#include <algorithm>

#include "Context.h"
#include "HorizontalTitleRow.h"
#include "ListCell.h"
#include "MenuText.h"
#include "Views.h"

using namespace UI;

HorizontalListView::HorizontalListView(TodayInfo::List list, int max, double border, Size cellSize, Settings settings,
    std::function<void(const Action&)> action, MenuServices services)
    : list(std::move(list))
    , max(max)
    , border(border)
    , cellSize(cellSize)
    , settings(std::move(settings))
    , action(std::move(action))
    , services(std::move(services))
{
    // The smaller of max and the list's length, with a negative max counted as zero: max 12 and 3
    // ids give 3 placeholders, max -1 gives none. The member is read through this because the
    // parameter of the same name has been moved from.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(max, 0)), this->list.list.size());
    for (std::size_t i = 0; i < count; ++i)
        levels.emplace_back(GameLevel::Empty::placeholder, std::to_string(i), "", false);
}

View HorizontalListView::body(Context& context) const
{
    auto shown = context.state(levels);
    const auto action = this->action;
    const TodayInfo::List list = this->list;

    std::vector<View> strip;
    strip.push_back(Fill(Color::clear()).frame(border - 10, 0.0).id("lead"));
    for (const auto& level : *shown) {
        strip.push_back(View(ListCell { level, cellSize.width, false,
                                 [action](const std::string& path) {
                                     if (action)
                                         action(Action::select(path));
                                 },
                                 services })
                            .frame(std::nullopt, 1.5 * cellSize.height)
                            .id(level->path));
    }

    const std::size_t limit = static_cast<std::size_t>(std::max(max, 0));
    auto catalogue = services.catalogue;
    Kit::MainQueue* queue = services.mainQueue;
    return VStack(StackOptions { Alignment::leading(), 5.0 },
        View(HorizontalTitleRow { localized(list.title), std::nullopt, localized(list.cta), 18,
                 [action, list] {
                     if (action)
                         action(Action::cta(list));
                 } })
            .padding(Edge::horizontal, border)
            .id("titleRow"),
        ScrollView(Axis::horizontal, HStack(StackOptions { {}, 0.2 * cellSize.width }, std::move(strip)), false)
            .frame(std::nullopt, 1.5 * cellSize.height)
            .id("strip"))
        .task([catalogue, queue, pool = services.pool, ids = list.list, limit, shown](const std::shared_ptr<TaskHandle>& handle) {
            // Waiting on the catalogue's future blocks, so it happens on a pool thread and not on
            // the main queue.
            pool->post([=] {
                std::vector<GameLevel> found;
                try {
                    if (catalogue)
                        found = catalogue->levels(ids).get();
                } catch (const std::exception&) {
                    // A failed load counts as an empty one, so the placeholders disappear and the
                    // strip is left without tiles.
                    found.clear();
                }
                // The request names every id of the list, so the limit has to be applied to the
                // answer.
                if (found.size() > limit)
                    found.resize(limit);
                // State is set from the main queue, and cancellation is checked there, just before
                // the write, so a load cancelled while it was waiting changes nothing.
                queue->post([shown, handle, found = std::move(found)] {
                    if (!handle->isCancelled())
                        shown.set(found);
                });
            });
        });
}
