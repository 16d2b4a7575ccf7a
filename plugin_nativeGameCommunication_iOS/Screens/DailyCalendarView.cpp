/*
 * Builds the calendar screen from a measured header, a lazy scroll of month views and a background
 * load of the levels. Each build reads the clock once and copies the level map, and the nested
 * closures work on those copies, so the header's count and the months agree. The load runs on the
 * pool and hands its map back on the main queue. Month ids tie the scrolling together: months
 * report themselves as they come and go, and a width change scrolls back to the last one recorded.
 * Recording pauses while a new width is being taken over.
 */
#include "DailyCalendarView.h"

#include <iostream>

#include "Context.h"
#include "DailyCalendarRules.h"
#include "MenuText.h"
#include "MonthView.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr Color purple = Color::rgb(0.686, 0.322, 0.871);
constexpr const char* displayFace = "Overlock-Black";
// An id no month carries: before any month has come into view there is nowhere to go back to.
constexpr const char* noMonth = "bottom";

using Levels = std::map<std::string, GameLevel>;

// The geometry's width at the latest build, and the width whose layout the recorded month belongs
// to: a layout for a new width shows other months at the old offset, and they are not the place to
// come back to.
struct LaidOutWidths {
    double built = 0;
    // Empty until the first layout, which settles at its own width at once. Going from 800 to 1200
    // later gives built 1200 and settled 800 until the width handler copies built over, and no
    // month is recorded meanwhile.
    std::optional<double> settled;
    // Exact comparison of doubles works here because settled is assigned the very value that built
    // holds.
    bool settledNow() const { return settled && *settled == built; }
};

} // namespace

View DailyCalendarView::body(Context& context) const
{
    const MenuServices services = this->services();
    const Environment& environment = context.environment();
    auto levels = context.state(Levels {});
    auto lastScrolledMonth = context.state(std::optional<std::string> {});
    auto screenWidth = context.state(environment.screenWidth);
    auto oldScreenWidth = context.state(environment.screenWidth);
    // The pair is changed through the shared pointer and not through the state's set, so the
    // geometry closure can note widths without writing state in the middle of a build.
    auto widths = context.state(std::make_shared<LaidOutWidths>());
    const Date today = services.clock->now();
    const auto yearMonths = DailyCalendar::yearMonths(today);
    const Settings settings = this->settings;
    const auto showLoad = this->showLoad;
    const bool dark = environment.isDark();
    const bool tv = environment.idiom == DeviceIdiom::tv;
    const auto presentation = environment.presentationMode;

    // The game gets the path before the menu closes. Without a bridge the menu still closes, but a
    // post that throws skips the dismiss and leaves the menu open.
    const auto choose = [services, presentation](const std::string& path) {
        try {
            if (services.bridge)
                services.bridge->postMenuSelection(path);
            presentation.dismiss();
        } catch (const std::exception&) {
        }
    };

    const Levels shown = *levels;
    const double width = *screenWidth;
    const std::shared_ptr<LaidOutWidths> laidOut = *widths;
    View reader = GeometryReader([=](const GeometryProxy& geometry) {
        laidOut->built = geometry.size.width;
        if (!laidOut->settled)
            laidOut->settled = geometry.size.width;
        const auto metrics = DailyCalendar::headerMetrics(environment, geometry.size.width);
        const double c = metrics.column;
        std::vector<View> weekdays;
        for (int n = 1; n <= 7; ++n)
            weekdays.push_back(Text(DailyCalendar::weekdayLabel(n, settings.language)).font(Font::custom(displayFace, metrics.labelSize)).frame(c, std::nullopt).id("weekday-" + std::to_string(n)));
        // The bonus is the eighth column, after the seven weekdays. With gaps of a fifth of a
        // column the row takes 8c + 7 * 0.2c = 9.4c, so a column of 50 makes it 470 wide.
        weekdays.push_back(Text(localized("Bonus")).font(Font::system(metrics.labelSize, FontWeight::bold)).foregroundColor(purple).frame(c, std::nullopt).id("bonus"));
        const Color primary = environment.primary();
        // The inner frame keeps the content within the capped metrics width, and the outer one
        // spans the full geometry so that the background reaches both edges. The header comes
        // before the scroll view in the stack, so it needs the raised zIndex to stay above months
        // passing under it.
        View header = VStack(StackOptions { {}, 0.0 }, Spacer(),
            Text(localized("Daily Patterns")).font(Font::custom(displayFace, metrics.titleSize)).foregroundColor(primary).id("title"),
            Text(std::to_string(shown.size()) + " " + localized("puzzles sorted by date")).font(Font::custom(displayFace, metrics.countSize)).foregroundColor(primary).opacity(0.5).padding(Edge::bottom, 10).id("count"),
            HStack(StackOptions { {}, c * 0.2 }, std::move(weekdays)).padding(Edge::bottom, 4).padding(Edge::top, tv ? 15 : 0).id("weekdays"),
            Fill(dark ? Color::whiteColor().opacity(0.2) : Color::gray().opacity(0.3)).frame(width, 1.0).ignoresSafeArea().id("divider"))
                          .frame(metrics.width, metrics.height)
                          .frame(geometry.size.width, metrics.height)
                          .background(Fill(dark ? Color::black() : Color::whiteColor()).ignoresSafeArea())
                          .padding(Edge::bottom, metrics.bottomPadding)
                          .zIndex(1)
                          .id("header");

        View content = ScrollViewReader([=](const ScrollProxy& proxy) {
            std::vector<View> months;
            // The scroll view lies under the header in the same stack, so this clear strip holds
            // the newest month down from the top edge.
            months.push_back(Fill(Color::clear()).frame(std::nullopt, 80.0));
            for (const auto& yearMonth : yearMonths) {
                const std::string id = yearMonth.id();
                // The month to come back to is the one in the middle of the screen, looked at whenever
                // a month comes or goes: the one that just came in at an edge is barely on view.
                const auto record = [screenWidth, oldScreenWidth, lastScrolledMonth, laidOut, proxy](std::optional<std::string> fallback) {
                    // Both checks guard a width change at different stages: the second fails as
                    // soon as the new geometry is built, the first from the moment screenWidth is
                    // updated until the handler below has caught up. Without them the months
                    // passing at the old offset would replace the one to return to.
                    if (*screenWidth != *oldScreenWidth || !laidOut->settledNow())
                        return;
                    // A month that appears offers its own id in case nothing is found at the
                    // centre; one that disappears offers none, so the earlier record stays.
                    if (auto middle = proxy.idAt(UnitPoint::center()))
                        lastScrolledMonth.set(std::move(middle));
                    else if (fallback)
                        lastScrolledMonth.set(std::move(fallback));
                };
                months.push_back(View(MonthView(static_cast<int>(yearMonth.month), static_cast<int>(yearMonth.year), today, settings, shown, choose, metrics.width, services))
                                     .id(id)
                                     .onAppear([record, id] { record(id); })
                                     .onDisappear([record] { record(std::nullopt); }));
            }
            Kit::MainQueue* queue = services.mainQueue;
            View scroll = ScrollView(Axis::vertical, LazyVStack(StackOptions { {}, 5.0 }, std::move(months)), true)
                              .onAppear([=] {
                                  lastScrolledMonth.set(std::string(noMonth));
                                  const auto requested = DailyCalendar::requestedMonthId(settings.load);
                                  // The jump is made once per request: showLoad turns true with
                                  // it, and the next appearance finds it true, does not jump and
                                  // resets it. A load of "202401" asks for the month with id
                                  // "2024-1".
                                  if (!showLoad.get() && requested && !settings.load.empty()) {
                                      showLoad.set(true);
                                      queue->post([proxy, target = *requested] { proxy.scrollTo(target, UnitPoint::center()); });
                                  } else {
                                      showLoad.set(false);
                                  }
                              })
                              .onChange(width, std::function<void(const double&)>([=](const double& changed) {
                                  // Ends the pause in recording: both width pairs are equal again,
                                  // and the month recorded before the change is brought back to
                                  // the centre. The scroll is posted, so it runs after this
                                  // handler has returned.
                                  oldScreenWidth.set(changed);
                                  laidOut->settled = laidOut->built;
                                  if (const auto target = *lastScrolledMonth)
                                      queue->post([proxy, target = *target] { proxy.scrollTo(target, UnitPoint::center()); });
                              }))
                              .id("months");
            return ZStack(StackOptions { Alignment::topLeading(), {} }, std::move(header), std::move(scroll));
        });
        // Feeds the measured width into state; the next build passes it to the scroll view's own
        // width handler, which does the catching up.
        return std::move(content).onChange(geometry.size.width, std::function<void(const double&)>([screenWidth](const double& changed) { screenWidth.set(changed); }));
    });

    auto catalogue = services.catalogue;
    Kit::MainQueue* queue = services.mainQueue;
    return ZStack(Fill(Color::black()).ignoresSafeArea(),
        std::move(reader)
            .task([catalogue, levels, queue, pool = services.pool](const std::shared_ptr<TaskHandle>& handle) {
                // The catalogue's get blocks, so it must stay off the main queue. A missing
                // catalogue or a failed load delivers an empty map, and the count then reads 0.
                pool->post([catalogue, levels, queue, handle] {
                    Levels found;
                    try {
                        if (catalogue)
                            found = catalogue->dailyLevels(std::nullopt, std::nullopt).get();
                    } catch (const std::exception&) {
                        found.clear();
                    }
                    queue->post([levels, handle, found = std::move(found)] {
                        // Cancellation is checked on the main queue at delivery, so a result that
                        // arrives after the task was cancelled leaves the levels as they were.
                        if (!handle->isCancelled())
                            levels.set(found);
                    });
                });
            })
            .background(dark ? Color::black() : Color::whiteColor())
            .ignoresSafeArea())
        .id("daily-calendar");
}
