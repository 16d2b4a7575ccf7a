/*
 * Builds a section by stacking a header, whose picture is named by headerImageName, on a grid of
 * cards made by the galleryItemButton callback. Negative paddings and offsets pull the picture,
 * title and grid upwards, so their numbers depend on one another. The section at index 0 is pulled
 * up less than the others.
 */
#include "SectionedGalleryView.h"

#include "Context.h"
#include "GalleryScreenRules.h"
#include "MenuText.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr std::int64_t headerPictures = 30;

} // namespace

std::string SectionedGalleryView::headerImageName(std::int64_t index, ColorScheme scheme)
{
    // Indices 0, 29 and 30 give pictures 1, 30 and 1; a negative index also gives 1.
    const std::int64_t number = (index < 0 ? 0 : index % headerPictures) + 1;
    return std::string(scheme == ColorScheme::dark ? "aow-background-dark-" : "aow-background-") + std::to_string(number);
}

View SectionedGalleryView::body(Context& context) const
{
    const Environment& environment = context.environment();
    const bool pad = GalleryScreen::isPad(environment);
    const bool first = index == 0;
    View header = VStack(ZStack(
        Image(headerImageName(index, systemColorScheme)).resizable().scaledToFit().frame(std::nullopt, 200.0).scaleEffect(pad ? 1.6 : 1.0).padding(Edge::top, first ? -50 : -160).id("header-picture"),
        Fill(Color::clear()).frame(std::nullopt, 100.0).offset(0, -150),
        Text(localized(label)).font(Font::custom("Overlock-Black", 30)).padding(Edge::bottom, 10).padding(Edge::top, first ? -60 : -145).foregroundColor(environment.primary()).id("header-title")));
    std::vector<View> cells;
    // The callback must be set when there are items, as calling an empty std::function throws.
    for (const auto& item : items)
        cells.push_back(galleryItemButton(item).id(item.id));
    // columns must not be negative: the cast would turn it into a huge count.
    View grid = LazyVGrid(std::vector<GridItem>(static_cast<std::size_t>(columns), GridItem::flexible(100)), std::move(cells), 0.0)
                    .frame(FrameSpec { {}, {}, {}, 1500.0, {}, {}, {} })
                    .padding(Edge::bottom, pad ? 130 : 50)
                    .frame(environment.screenWidth - 40, std::nullopt)
                    .offset(0, -75);
    return VStack(std::move(header), std::move(grid));
}
