/*
 * Builds a gallery screen from the observed values of its view model: each run of body reads the
 * items, sections and online flag, then lays out the grid followed by the sections, under a
 * toolbar for most options. The view model is kept as a state object, so rebuilds reuse it. Cards
 * in the grid and in the sections come from one button builder, which sends taps to
 * GalleryScreen::itemTapped and uses the outcome to raise an alert flag. The appear handler
 * configures the model before it asks for a reload, and the model's dismiss value closes the
 * screen.
 */
#include "GalleryView.h"

#include "Context.h"
#include "GalleryCard.h"
#include "GalleryItemTap.h"
#include "GalleryScreenRules.h"
#include "GalleryToolbar.h"
#include "HapticFeedback.h"
#include "MenuText.h"
#include "SectionedGalleryView.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr auto loadScrollDelay = std::chrono::milliseconds(1000);

// Runs the job once after the delay on the view model's queue and clock.
void after(const GalleryViewModel& model, std::chrono::milliseconds delay, std::function<void()> job)
{
    const auto& environment = model.environment();
    // The shared holder lets the callback reach the timer that owns it. Holder, timer and callback
    // keep one another alive until the reset below, so the caller has nothing to store.
    auto timer = std::make_shared<std::unique_ptr<Kit::RepeatingTimer>>();
    Kit::MainQueue* queue = environment.mainQueue;
    *timer = std::make_unique<Kit::RepeatingTimer>(*queue, environment.clock, delay, [timer, queue, job = std::move(job)] {
        // An empty holder means the timer has already been released, so there is nothing left to
        // cancel or run.
        if (!*timer)
            return;
        (*timer)->cancel();
        job();
        // The timer owns the callback that is running now, so destroying it here could destroy
        // captures still in use. Posting the reset moves it out of the callback, and it also
        // breaks the ownership cycle.
        queue->post([timer] { timer->reset(); });
    });
}

} // namespace

View GalleryView::body(Context& context) const
{
    auto model = context.stateObject<GalleryViewModel>(makeViewModel);
    context.observe(model->galleryItems);
    context.observe(model->sectionedGalleryItems);
    context.observe(model->dismiss);
    context.observe(model->online);
    context.observe(model->galleryActive);
    auto showLockedAlert = context.state(false);
    auto showOfflineAlert = context.state(false);
    auto soonAlert = context.state(false);
    auto showSettings = context.state(false);
    // Bumped at each rotation, so the grid is rebuilt with the columns of the new orientation.
    auto rotations = context.state(0);
    // Empty on the first build. The scroll view's appear handler fills it, and the toolbar has no
    // proxy to scroll with until a later build passes it on.
    auto proxy = context.state(std::optional<ScrollProxy> {});
    const Environment& environment = context.environment();
    const int columnCount = GalleryScreen::columnCount(environment);
    const auto thumbnails = context.stateObject<GalleryThumbnailProvider>([&] {
        return makeThumbnails ? makeThumbnails(*model) : std::make_shared<GalleryThumbnailProvider>(model->environment().gameLevelAssetsProvider);
    });

    const GalleryOption option = galleryOption;
    const Settings settings = this->settings;
    const auto sort = model->sortOption();
    const auto items = model->galleryItems.get();
    const auto sections = model->sectionedGalleryItems.get();
    const bool online = model->online.get();

    // Captures by value because the sections receive copies of it and the tap handlers run after
    // body has returned.
    const auto button = [=](const GalleryItem& item) {
        GalleryCard card { item, option.value == GalleryOption::dailyPatterns, settings.language, GalleryScreen::progress(settings, item.id),
            GalleryScreen::lockIcon(option, settings, item.id), online, false, [thumbnails, model] {
                return std::make_shared<GalleryThumbnailModel>(thumbnails, *model->environment().mainQueue, model->environment().pool);
            } };
        return View(GalleryItemButton { std::move(card), [model, settings, item, showLockedAlert, showOfflineAlert] {
                                           // Read at tap time, not at build time, so a card built
                                           // while the gallery was active still ignores taps once
                                           // it is inactive.
                                           if (!model->galleryActive.get())
                                               return;
                                           // Played before the outcome is known, so a tap that
                                           // ends in a lock or offline alert gives the impact too.
                                           playHapticImpact();
                                           switch (GalleryScreen::itemTapped(*model, settings, item)) {
                                           case GalleryScreen::TapOutcome::lockedAlert:
                                               showLockedAlert.set(true);
                                               break;
                                           case GalleryScreen::TapOutcome::offlineAlert:
                                               showOfflineAlert.set(true);
                                               break;
                                           case GalleryScreen::TapOutcome::ignored:
                                           case GalleryScreen::TapOutcome::opened:
                                               break;
                                           }
                                       } });
    };

    std::vector<View> cells;
    for (const auto& item : items)
        cells.push_back(button(item).id(item.id));
    std::vector<View> content;
    // The vector holds one flexible item per column, so a columnCount of 3 gives three. The count
    // must not be negative, since the cast would turn it into a huge size.
    content.push_back(LazyVGrid(std::vector<GridItem>(static_cast<std::size_t>(columnCount), GridItem::flexible(100)), std::move(cells), 0.0)
                          .frame(FrameSpec { {}, {}, {}, 1500.0, {}, {}, {} })
                          .id("grid"));
    const auto labels = model->sectionTitles();
    // The order comes from sectionTitles, not from the map. A title without an entry still gets a
    // section, with no items. The label is part of the section's id, so labels need to be
    // distinct.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto found = sections.find(labels[i]);
        content.push_back(View(SectionedGalleryView { labels[i], static_cast<std::int64_t>(i), columnCount,
                                   found == sections.end() ? std::vector<GalleryItem> {} : found->second, environment.colorScheme, button })
                              .id("section-" + labels[i]));
    }

    const auto showLoad = this->showLoad;
    const auto scrollToLoaded = [showLoad, settings, model](const ScrollProxy& reader) {
        if (showLoad.get() || settings.load.empty())
            return;
        // Set before the delay starts, so a second appearance within that second does not schedule
        // another scroll.
        showLoad.set(true);
        // The target is compared with view ids, and the grid cells carry their item ids for this.
        // The string is copied because the job runs after this handler has returned.
        after(*model, loadScrollDelay, [reader, target = settings.load] { reader.scrollTo(target, UnitPoint::center()); });
    };

    View scroll = ScrollViewReader([content = Group(std::move(content)), proxy, scrollToLoaded, insets = edgeInsets](const ScrollProxy& reader) {
        // The row of zero height carries topId above the padded content, so there is a top to
        // scroll to even when the gallery has no items.
        View inner = VStack(StackOptions { {}, 0.0 }, Fill(Color::clear()).frame(std::nullopt, 0.0).id(GalleryScreen::topId),
            VStack(content).padding(insets).onAppear([scrollToLoaded, reader] { scrollToLoaded(reader); }));
        return ScrollView(Axis::vertical, std::move(inner), false).onAppear([proxy, reader] { proxy.set(reader); });
    });

    std::vector<View> column;
    // The search and list galleries get no header. For the others the caption receives two counts,
    // the items in the current list and the model's own itemCount.
    if (option.value != GalleryOption::search && option.value != GalleryOption::list) {
        const std::string title = GalleryScreen::title(option, sort);
        const std::string caption = GalleryScreen::caption(option, sort, { items.size(), model->itemCount() });
        column.push_back(View(GalleryToolbar { settings, title, caption, option, *proxy, model, documents }).id("toolbar").zIndex(1));
    }
    column.push_back(std::move(scroll));
    View stack = VStack(StackOptions { {}, 0.0 }, std::move(column));
    if (showsSearchField())
        stack = std::move(stack).searchable(searchText, localized("Artist Names, Pattern Titles, Tags"));

    // A local copy, so the appear handler holds the binding itself and not a pointer to this view.
    const auto searchText = this->searchText;
    return NavigationStack(std::move(stack).hideNavigationBar(!showsSearchField()))
        .background(environment.isDark() ? Color::black() : Color::whiteColor())
        .onChange(searchText.get(), std::function<void(const std::string&)>([model](const std::string& text) { model->setSearchText(text); }))
        .onChange(model->dismiss.get(), std::function<void(const bool&)>([presentation = environment.presentationMode](const bool& dismissed) {
            // Only a change to true closes the screen; a change back to false does nothing.
            if (dismissed)
                presentation.dismiss();
        }))
        .sheet(showSettings.binding(), [] { return EmptyView(); })
        .alert(localized("Coming Soon"), soonAlert.binding(), { AlertButton { localized("Ok, thanks!"), ButtonRole::cancel, {} } })
        .alert(localized(GalleryScreen::lockedAlertTitle(option)), showLockedAlert.binding(), { AlertButton { localized("Continue"), ButtonRole::cancel, {} } }, localized(GalleryScreen::lockedAlertMessage(option)))
        .alert(localized("Offline"), showOfflineAlert.binding(), { AlertButton { localized("Continue"), ButtonRole::cancel, {} } }, localized("This device is currently offline. Please choose a puzzle that has already downloaded."))
        .onAppear([model, option, settings, searchText] {
            // Option, settings and any search text already present are handed over before reload,
            // so it starts with all of them in place. An empty text is not passed on.
            model->setGalleryOption(option);
            model->setSettings(settings);
            const auto text = searchText.get();
            if (!text.empty())
                model->setSearchText(text);
            model->reload();
        })
        .onRotate([rotations] { rotations.set(*rotations + 1); })
        .id("gallery");
}
