// The pager is the UI kit's paged scroll view, bound to the current page; its timer reads the
// latest fixed index and page count from a box the body refreshes, since the timer keeps the
// action it was started with.
#include "CarouselView.h"

#include <cstdio>

#include "Context.h"
#include "GalleryScreenRules.h"
#include "GalleryThumbnail.h"
#include "TodayRules.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr const char* displayFace = "Overlock-Black";

// Lives across body passes as a state object; until the first pass fills it, it has no fixed page
// and a count of 0.
struct TickInputs {
    std::optional<int> fixedIndex;
    std::size_t count = 0;
};

} // namespace

// Stacks the page from back to front: colour, picture if loaded, gradient, texts, close mark. The
// picture is state, so the page shows without it first and is built again once the background task
// sets it.
View CarouselItemView::body(Context& context) const
{
    auto image = context.state(std::shared_ptr<const Bitmap> {});
    const double offset = textOffset();
    std::vector<View> layers;
    layers.push_back(Fill(color).frame(size.width, size.height).id("color"));
    if (*image)
        layers.push_back(Image(*image).resizable().scaledToFill().frame(size.width, size.height).clipped().id("picture"));
    // Fades from clear at the top to the item's colour at the bottom, so the lower part of the
    // picture blends into the colour behind the texts.
    layers.push_back(LinearGradient({ { Color::clear(), 0 }, { color, 1 } }, UnitPoint::top(), UnitPoint::bottom()).frame(size.width, size.height).id("gradient"));
    // The offset counts down from the top edge because the stack is aligned to the top. With
    // height 400 and title height 40 the block starts at 400 - 120 = 280, or at 200 when compact;
    // the change slides over half a second.
    layers.push_back(VStack(StackOptions { {}, 5.0 },
        Text(item.caption).font(Font::custom(displayFace, titleHeight * 0.3)).foregroundColor(Color::whiteColor()).id("caption"),
        Text(item.title).font(Font::custom(displayFace, titleHeight * 0.8)).foregroundColor(Color::whiteColor()).id("title"))
                         .offset(0, offset)
                         .animation({ Animation::Curve::easeOut, 0.5 })
                         .id("text"));
    // The mark stays in the stack and is only made transparent when not compact. It sits 20 above
    // the text block, so it follows the same offset.
    layers.push_back(HStack(StackOptions {}, Spacer(), SystemImage("xmark.circle.fill").resizable().foregroundColor(Color::whiteColor().opacity(0.8)).frame(30.0, 30.0).padding())
                         .frame(size.width, std::nullopt)
                         .offset(0, offset - 20)
                         .opacity(isCompact ? 1 : 0)
                         .id("close"));

    // Copied out of the item, since the task may run after this view value is gone.
    const auto path = item.cloudpath;
    const auto provider = services.assets;
    Kit::MainQueue* queue = services.mainQueue;
    return ZStack(StackOptions { Alignment::top(), {} }, std::move(layers))
        .frame(size.width, size.height)
        .task([provider, path, image, queue, pool = services.pool](const std::shared_ptr<TaskHandle>& handle) {
            if (!provider)
                return;
            // Loading and decoding happen on the pool so that the main queue is not held up; the
            // lambda copies what it uses because it outlives the task callback.
            pool->post([=] {
                std::shared_ptr<const Bitmap> picture;
                try {
                    if (const auto decoded = provider->menuImage(path))
                        picture = bitmapOf(*decoded);
                } catch (const std::exception&) {
                    // A failed load is treated like a missing picture: the page keeps its plain
                    // colour.
                    picture.reset();
                }
                if (!picture)
                    return;
                queue->post([image, handle, picture] {
                    // Checked on the main queue just before the state changes, so a page whose
                    // task was cancelled while the picture loaded is left alone.
                    if (!handle->isCancelled())
                        image.set(picture);
                });
            });
        });
}

View CarouselView::body(Context& context) const
{
    auto current = context.state(0);
    auto latest = context.stateObject<TickInputs>([] { return std::make_shared<TickInputs>(); });
    const std::size_t count = carousel.items.size();
    // Refreshed on each pass before the timer is attached, so a tick after the carousel is held,
    // released or given other items goes by the new values.
    latest->fixedIndex = fixedIndex;
    latest->count = count;

    const auto chosen = select;
    // The callback is copied, and an unset one makes taps do nothing.
    const auto tap = [chosen](int index) {
        if (chosen)
            chosen(index);
    };
    std::vector<View> pages;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& item = carousel.items[i];
        const int index = static_cast<int>(i);
        CarouselItemView page { item, GalleryScreen::hexColor(item.color).value_or(Color::clear()), size, titleHeight, isCompact, services };
        // Pages are identified by position, so two equal items still count as separate pages. An
        // item whose colour cannot be read gets a clear one.
        pages.push_back(View(std::move(page)).frame(size.width, size.height).onTapGesture([tap, index] { tap(index); }).id(std::to_string(i)));
    }
    std::vector<View> layers;
    // Swipes turn the pages and move `current`; the ticks move it and the pages follow, sliding
    // unless the carousel is held, whose tick sets its page without animation.
    layers.push_back(PagedScrollView(current.binding(), std::move(pages), fixedIndex ? PageIndexDisplay::never : PageIndexDisplay::automatic, !fixedIndex)
                         .frame(size.width, size.height)
                         .id("pager"));
    if (isCompact) {
        // The nearly invisible layer lies over the pager and makes the whole compact banner one
        // target, which reports the page current at the time of the tap.
        layers.push_back(Fill(Color::whiteColor().opacity(0.001)).frame(size.width, size.height).onTapGesture([tap, current] { tap(*current); }).id("compactTap"));
    }
    const bool compact = isCompact;
    return VStack(StackOptions { {}, 0.0 },
        ZStack(StackOptions {}, std::move(layers)).onAppear([compact] { std::printf("%s\n", compact ? "true" : "false"); }))
        .onReceiveTimer(tickInterval, [current, latest] {
            // When carouselTick gives no page the state is left as it is.
            if (const auto next = Today::carouselTick(*current, latest->fixedIndex, latest->count))
                current.set(*next);
        });
}
