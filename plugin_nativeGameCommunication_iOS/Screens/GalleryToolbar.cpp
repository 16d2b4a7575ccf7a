/*
 * Draws the gallery's header, with title, caption and, in the All gallery, the filter and sort
 * menus, and carries out what is picked there. Both menus schedule a scroll to the top and then
 * set the new choice on the view model, from which body reads tag, artist and sort. The artist
 * names for the filter menu are gathered on the pool when the toolbar appears and handed back on
 * the main queue. The menu and timer closures hold copies of the toolbar, because they run after
 * the call that made them has returned.
 */
#include "GalleryToolbar.h"

#include <algorithm>

#include "Context.h"
#include "GalleryMenus.h"
#include "GalleryScreenRules.h"
#include "MenuDocuments.h"
#include "TemplateImageButton.h"

using namespace UI;

namespace {

constexpr const char* displayFace = "Overlock-Black";
constexpr auto scrollDelay = std::chrono::milliseconds(300);
// How far a long title or caption shrinks to stay on its one line before it is shortened.
constexpr double titleFloor = 0.7;

} // namespace

// Waits for the catalogue in task.get(), so it belongs off the main queue; body calls it from the
// pool. An exception gives an empty list, even when some names were already collected.
std::vector<std::string> GalleryToolbar::artistNames(GameLevelProvider& catalogue)
{
    std::vector<std::string> names;
    try {
        auto task = catalogue.nonDailyLevels(false);
        for (const auto& level : task.get())
            names.push_back(level->artist);
    } catch (...) {
        return {};
    }
    // unique drops only neighbouring duplicates, so the sort has to come first: B, A, B becomes A,
    // B, B and then A, B.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void GalleryToolbar::scrollToTop() const
{
    if (proxy)
        proxy->scrollTo(GalleryScreen::topId, UnitPoint::top());
}

// Callers schedule first and set their option right after, so the delay lets the change go in
// before the scroll. Each call makes its own timer, so two quick picks scroll twice.
void GalleryToolbar::scheduleScrollToTop() const
{
    const auto& environment = viewModel->environment();
    // One firing: the timer cancels itself and is released by a later job, not from inside its own firing.
    auto timer = std::make_shared<std::unique_ptr<Kit::RepeatingTimer>>();
    // The timer's closure holds the pointer that owns the timer, a cycle that keeps both alive
    // until the posted reset breaks it; without that reset they would never be freed.
    const GalleryToolbar copy = *this;
    Kit::MainQueue* queue = environment.mainQueue;
    *timer = std::make_unique<Kit::RepeatingTimer>(*queue, environment.clock, scrollDelay, [timer, copy, queue] {
        if (!*timer)
            return;
        (*timer)->cancel();
        copy.scrollToTop();
        queue->post([timer] { timer->reset(); });
    });
}

void GalleryToolbar::tagChosen(GalleryTag tag, const std::optional<std::string>& artist) const
{
    scheduleScrollToTop();
    // The artist goes in before the tag, so toolbarTitle finds the right name once the tag is
    // artistSelected. A choice without an artist clears the earlier one.
    viewModel->setArtistOption(artist.value_or(std::string {}));
    viewModel->setTagOption(tag);
}

void GalleryToolbar::sortChosen(GallerySortOption option) const
{
    scheduleScrollToTop();
    viewModel->setSortOption(option);
    if (option == GallerySortOption::progressDecrease)
        markCompletedAlert();
}

// Leaves a marker file when the user sorts by falling progress and at least one pattern is
// finished. Finished means exactly 1.0, so 0.99 does not count. Once the file exists nothing more
// happens; a write that throws is ignored, and the next such sort tries again if there is still no
// file.
void GalleryToolbar::markCompletedAlert() const
{
    if (!fileManager || fileManager->fileExists("completed-alert"))
        return;
    const auto& progress = settings.progress;
    if (std::none_of(progress.begin(), progress.end(), [](const auto& entry) { return entry.second == 1.0; }))
        return;
    try {
        fileManager->write("completed-alert", std::string("completed-alert"), false);
    } catch (...) {
    }
}

View GalleryToolbar::body(Context& context) const
{
    // No value means the names have not arrived yet; an empty list means the search ended without
    // any.
    auto artistList = context.state(std::optional<std::vector<std::string>> {});
    const Environment& environment = context.environment();
    const bool dark = environment.isDark();
    const auto metrics = GalleryScreen::toolbarMetrics(environment);
    const auto sort = viewModel->sortOption();
    const auto tag = viewModel->tagOption();
    const bool all = galleryOption.value == GalleryOption::allPatterns;
    const GalleryToolbar self = *this;

    std::vector<View> bar;
    if (all) {
        TagMenuOptionsView tags { tag != GalleryTag::none, tag.name(), viewModel->artistOption(), *artistList,
            [self](GalleryTag chosen, std::optional<std::string> artist) { self.tagChosen(chosen, artist); } };
        // Where the filter does not apply it is made almost invisible instead of being left out,
        // so it keeps its place in the bar beside the title.
        bar.push_back(View(HoverWrapper { [tag, tags](bool) {
            return View(MenuDropDown { GalleryScreen::filterIcon(tag), [tags] { return tags.items(); } });
        } }).opacity(GalleryScreen::showsFilter(galleryOption, sort) ? 1 : 0.01)
                          .id("filter"));
    }
    // On a phone the title starts at 24 and may shrink to 24 * 0.7 = 16.8 before it is cut.
    bar.push_back(VStack(Text(GalleryScreen::toolbarTitle(galleryOption, sort, tag, viewModel->artistOption(), title))
                             .font(Font::custom(displayFace, metrics.titleSize))
                             .lineLimit(1)
                             .minimumScaleFactor(titleFloor)
                             .multilineTextAlignment(TextAlignment::center)
                             .foregroundColor(dark ? Color::whiteColor() : Color::black())
                             .id("title"))
                      .frame(FrameSpec { {}, {}, {}, infinity, 40.0, {}, {} })
                      .offset(0, -7));
    if (all) {
        SortMenuOptionsView sorts { viewModel->completedCount() > 0, sort.title(), [self](GallerySortOption chosen) { self.sortChosen(chosen); } };
        bar.push_back(View(HoverWrapper { [sort, sorts](bool) {
            return View(MenuDropDown { sort.iconName(), [sorts] { return sorts.items(); } });
        } }).id("sort"));
    }
    const Color divider = dark ? Color::whiteColor().opacity(0.2) : Color::gray().opacity(0.3);
    // The header and its caption are opaque, so the gallery scrolls under them, not through them.
    const Color backdrop = dark ? Color::black() : Color::whiteColor();
    View header = HStack(StackOptions {}, std::move(bar))
                      .frame(std::nullopt, metrics.barHeight)
                      .overlay(Rectangle().fill(divider).frame(std::nullopt, 1.0).offset(0, 1).ignoresSafeArea().id("divider"), Alignment::bottom())
                      .padding(Edge::bottom, metrics.bottomPadding);
    // Header and caption share one ZStack, so captionOffset is what moves the caption down, by 23
    // on a phone and 28 on a tablet.
    View captionText = Text(caption)
                           .font(Font::custom(displayFace, metrics.captionSize))
                           .lineLimit(1)
                           .minimumScaleFactor(titleFloor)
                           .opacity(0.8)
                           .multilineTextAlignment(TextAlignment::center)
                           .foregroundColor(dark ? Color::gray() : Color::black().opacity(0.6))
                           .frame(FrameSpec { {}, {}, {}, infinity, {}, {}, {} })
                           .background(backdrop)
                           .offset(0, metrics.captionOffset)
                           .id("caption");
    // Taken out as locals, so the pool job needs neither the toolbar nor the view model. Without a
    // catalogue the list is empty, and the state is set on the main queue, not on the pool's
    // thread.
    auto catalogue = viewModel->environment().catalogue;
    auto pool = viewModel->environment().pool;
    auto* queue = viewModel->environment().mainQueue;
    return ZStack(std::move(header), std::move(captionText)).background(Fill(backdrop).ignoresSafeArea()).onAppear([artistList, catalogue, pool, queue] {
        pool->post([artistList, catalogue, queue] {
            auto names = catalogue ? artistNames(*catalogue) : std::vector<std::string> {};
            queue->post([artistList, names = std::move(names)] { artistList.set(names); });
        });
    });
}
