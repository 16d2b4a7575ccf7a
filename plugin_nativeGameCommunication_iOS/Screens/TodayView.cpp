// The page: a geometry reader over a scroll view holding the carousel and, layered over each
// other, the rows and the inline gallery of gallery mode; the full-screen gallery is a cover over
// it. The handlers of the rows and the carousel live here, the gallery-mode state in the model.
#include "TodayView.h"

#include <cstdio>

#include "CarouselView.h"
#include "Context.h"
#include "GalleryScreenRules.h"
#include "HorizontalListView.h"
#include "HorizontalStatsView.h"
#include "HorizontalTagView.h"
#include "HorizontalWeekView.h"
#include "MenuColor.h"
#include "SheetContainer.h"
#include "TodayRules.h"
#include "TodayViewModel.h"
#include "Views.h"

using namespace UI;

namespace {

// A binding that reads false and drops whatever is written to it, for the galleries built here.
Binding<bool> neverLoading()
{
    return Binding<bool>([] { return false; }, [](bool) {});
}

Color colorOf(const std::string& hex)
{
    const auto rgba = menuColor(hex).rgba();
    return rgba ? Color::rgb(rgba->red, rgba->green, rgba->blue, rgba->alpha) : Color::clear();
}

} // namespace

// Sends the chosen path to the game and then closes the menu, both in one main-queue task that
// holds its own copies of what it needs. If postMenuSelection throws a std::exception, the task
// returns early and does not dismiss the menu; with no bridge nothing is sent and the menu is
// still dismissed.
void TodayView::selectLevel(const MenuServices& services, const PresentationMode& presentation, const std::string& path)
{
    services.mainQueue->post([bridge = services.bridge, presentation, path] {
        try {
            if (bridge)
                bridge->postMenuSelection(path);
        } catch (const std::exception&) {
            return;
        }
        presentation.dismiss();
    });
}

// Gathers state and settings into locals, defines the handlers over them, then nests the page: a
// geometry reader gives the width, a scroll reader gives the proxy, and inside them come the
// carousel and the layered rows and gallery. Choosing a level ends in selectLevel; other taps
// change the search text, the model or the presented flag, or go to the page's own action.
View TodayView::body(Context& context) const
{
    const MenuServices services = pages.services();
    auto model = context.stateObject<TodayViewModel>([&] { return std::make_shared<TodayViewModel>(*services.mainQueue, services.pool); });
    // These three are read below, so body observes them to be redrawn when they change. The
    // presented option and settings are not observed; the cover reads them when it is built.
    context.observe(model->galleryMode);
    context.observe(model->selectedCarouselIndex);
    context.observe(model->galleryOption);
    auto presented = context.state(presentGallery);
    auto search = context.state(searchText);

    const Environment& environment = context.environment();
    const bool pad = GalleryScreen::isPad(environment);
    const Color primary = environment.primary();
    const PresentationMode presentation = environment.presentationMode;
    const bool galleryMode = model->galleryMode.get();
    const GalleryOption galleryOption = model->galleryOption.get();
    const auto selectedIndex = model->selectedCarouselIndex.get();
    // Handlers run after body has returned, so they capture these copies.
    const TodayInfo info = todayInfo;
    const Settings settings = this->settings;
    const GalleryPages pages = this->pages;
    const auto action = this->action;
    // The page's action may be empty, and calling an empty std::function throws.
    const auto tell = [action](Action told) {
        if (action)
            action(told);
    };
    const auto choose = [services, presentation](const std::string& path) { selectLevel(services, presentation, path); };

    // Builds both the inline gallery and the one in the cover, so the two share one search text.
    const auto gallery = [pages, settings, search](GalleryOption option, EdgeInsets insets, bool hideSearchBar) {
        return View(GalleryView { std::move(option), settings, neverLoading(), search.binding(), hideSearchBar, insets, pages.makeViewModel, pages.makeThumbnails, pages.documents });
    };
    // The option and look go into the model before the flag is set, because the cover reads them
    // from there once the flag presents it.
    const auto openGallery = [model, presented](GalleryOption option, SheetContainerSettings look) {
        model->presentedGalleryOption = std::move(option);
        model->presentedGallerySettings = std::move(look);
        presented.set(true);
    };
    const auto tagSelected = [search, openGallery](const TodayInfo::Tags::Tag& tag) {
        std::printf("%s\n", nlohmann::json(tag).dump().c_str());
        setAnimationsEnabled(true);
        // The query is in place before the gallery opens on it.
        search.set(tag.search);
        openGallery(GalleryOption::search, { tag.title, "tag-" + tag.icon, colorOf(tag.color) });
    };
    const auto listActed = [choose, search, openGallery, primary](const HorizontalListView::Action& acted) {
        if (acted.value == HorizontalListView::Action::Case::select) {
            choose(acted.path);
            return;
        }
        // Anything but a select is the row's call to action. A list of ids leaves the search text
        // as it was, and a list with neither search nor ids opens nothing.
        const auto opened = Today::listCallToAction(acted.list);
        if (!opened)
            return;
        if (opened->searchText)
            search.set(*opened->searchText);
        openGallery(opened->option, { opened->title, std::nullopt, primary });
    };
    // Unlike an ordinary list, the call to action here goes to the page's action instead of
    // opening a gallery.
    const auto aroundTheWorldActed = [choose, tell](const HorizontalListView::Action& acted) {
        if (acted.value == HorizontalListView::Action::Case::select)
            choose(acted.path);
        else
            tell({ Action::Case::aroundTheWorld, {} });
    };
    const auto weekActed = [choose, tell](const HorizontalWeekView::Action& acted) {
        if (acted.value == HorizontalWeekView::Action::Case::select)
            choose(acted.path);
        else
            tell({ Action::Case::dailyPatterns, {} });
    };

    const auto componentView = [=](const TodayComponent& component, double w) -> View {
        // A width of 400 gives square cells of 80, or 40 on a pad.
        const Size cell { pad ? w * 0.1 : w * 0.2, pad ? w * 0.1 : w * 0.2 };
        switch (component.kind()) {
        // The carousel is drawn above the rows, so it adds nothing as a row.
        case TodayComponent::Kind::carousel:
            return EmptyView();
        case TodayComponent::Kind::tags:
            return View(HorizontalTagView { std::get<TodayInfo::Tags>(component.value), 40, border, tagSelected });
        case TodayComponent::Kind::stats:
            return View(HorizontalStatsView { std::get<TodayInfo::Stats>(component.value), 70, border, settings.language, services.clock->now() });
        case TodayComponent::Kind::list:
            return View(HorizontalListView(std::get<TodayInfo::List>(component.value), 12, border, cell, settings, listActed, services));
        case TodayComponent::Kind::calendar:
            return View(HorizontalWeekView { w, border, settings, weekActed, {}, services });
        case TodayComponent::Kind::aroundTheWorld:
            // This list comes from the settings, not from the component, and may be absent.
            if (!settings.aroundTheWorld)
                return EmptyView();
            return View(HorizontalListView(*settings.aroundTheWorld, 12, border, cell, settings, aroundTheWorldActed, services));
        }
        return EmptyView();
    };

    // Scrolls to the top first, whatever the index, then acts on the item: one with a path is
    // chosen like a list cell, while another sets the search text, empty if it has none, before
    // the model takes the item.
    const auto carouselSelected = [model, search, choose, items = info.carousel.items](const ScrollProxy& proxy, int index) {
        proxy.scrollTo(topId, UnitPoint::top());
        if (index < 0 || static_cast<std::size_t>(index) >= items.size())
            return;
        const auto& item = items[static_cast<std::size_t>(index)];
        if (item.path) {
            choose(*item.path);
            return;
        }
        search.set(item.search.value_or(std::string {}));
        std::printf("%s\n", search->c_str());
        model->selectCarouselItem(item, index);
    };

    const auto fade = Animation::easeInOut(0.5);
    View page = GeometryReader([=](const GeometryProxy& geometry) {
        const double w = geometry.size.width;
        View scroll = ScrollViewReader([=](const ScrollProxy& proxy) {
            std::vector<View> rows;
            for (const auto& component : info.components) {
                rows.push_back(VStack(StackOptions { {}, 20.0 }, componentView(component, w),
                    Fill(primary.opacity(0.15)).frame(std::nullopt, 1.0).padding(Edge::horizontal, border).id("divider"))
                                   .id(component.id()));
            }
            // The rows stay in the tree at opacity 0 in gallery mode, so they can fade out and
            // back instead of being removed.
            View stack = VStack(StackOptions { {}, 20.0 }, std::move(rows))
                             .padding(EdgeInsets { 20, 0, 100, 0 })
                             .opacity(galleryMode ? 0 : 1)
                             .animation(fade)
                             .id("rows");
            std::vector<View> layers;
            layers.push_back(std::move(stack));
            // Only these two options have an inline gallery. It lies over the rows and can be
            // present but transparent while gallery mode is off.
            if (galleryOption.value == GalleryOption::list || galleryOption.value == GalleryOption::search) {
                const bool searching = galleryOption.value == GalleryOption::search;
                // A search gallery hides its search bar, as its text comes from the shared search
                // state.
                layers.push_back(gallery(searching ? GalleryOption(GalleryOption::search) : galleryOption, { 20, 20, 40, 20 }, searching)
                                     .padding(Edge::bottom, pad ? 250 : 600)
                                     .opacity(galleryMode ? 1 : 0)
                                     .animation(fade)
                                     .id("inlineGallery"));
            }
            // Gallery mode cuts the frame from 400 to 150, and the clip hides what extends past
            // it. The id is the target that carouselSelected scrolls to.
            View carousel = View(CarouselView { info.carousel, { w, 400 }, 40, selectedIndex, galleryMode,
                                     [carouselSelected, proxy](int index) { carouselSelected(proxy, index); }, services })
                                .frame(w, galleryMode ? 150.0 : 400.0)
                                .clipped()
                                .animation(fade)
                                .id(topId);
            // In gallery mode the page itself does not scroll, so carouselSelected has to bring it
            // to the top before it tells the model.
            return ScrollView(Axis::vertical,
                VStack(StackOptions { {}, 0.0 }, std::move(carousel), ZStack(StackOptions {}, std::move(layers)).id("content")),
                false)
                .scrollDisabled(galleryMode)
                .id("page");
        });
        return VStack(StackOptions { {}, 0.0 }, std::move(scroll));
    });

    // Reads the look and option from the model when it runs, so it shows what openGallery stored
    // last. The first inset, 64, is the bar's 44 plus the 20 that the inline gallery uses, which
    // leaves room for the bar lying over the content.
    const auto cover = [model, presented, gallery] {
        return View(SheetContainer(model->presentedGallerySettings, Font::custom("Overlock-Black", 20), 44, presented.binding(),
                        [gallery, option = model->presentedGalleryOption] { return gallery(option, { 64, 20, 40, 20 }, true); }))
            .ignoresSafeArea()
            .id("presentedGallery");
    };
    return std::move(page)
        .fullScreenCover(presented.binding(), cover)
        .background(environment.isDark() ? Color::black() : Color::whiteColor())
        .id("today");
}
