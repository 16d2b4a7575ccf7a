/*
 * Turns the sort orders and the filter tags into menu rows and puts them behind an icon. The item
 * lists are plain view vectors built from the current selection, and a tap hands the chosen value
 * to the owner's action. The structs change no selection themselves, so the owner has to store the
 * choice and build them again.
 */
#include "GalleryMenus.h"

#include "Context.h"
#include "GalleryScreenRules.h"
#include "Views.h"

using namespace UI;

namespace {

View row(const std::string& title, const std::string& icon, double iconShift)
{
    // The spacer takes the free width and pushes the icon to the far end. The shift then moves the
    // icon sideways without moving the title.
    return HStack(Text(title).font(Font::system(17, FontWeight::semibold)), Spacer(), Image(icon).renderingTemplate().offset(iconShift, 0))
        .frame(FrameSpec { {}, {}, {}, 300.0, {}, 50.0, Alignment::leading() });
}

} // namespace

std::vector<GallerySortOption> SortMenuOptionsView::sortOptions()
{
    using S = GallerySortOption;
    return { S::progressDecrease, S::progressIncrease, S::newest, S::oldest, S::titleIncrease, S::titleDecrease, S::random,
        S::favorites, S::downloaded, S::completedIncrease, S::completedDecrease };
}

bool SortMenuOptionsView::isDisabled(const GallerySortOption& option) const
{
    // The two completion orders are off unless completedEnabled is set, whether or not one of them
    // is selected.
    if ((option == GallerySortOption::completedIncrease || option == GallerySortOption::completedDecrease) && !completedEnabled)
        return true;
    // selectedItem is compared with the option's title here, while the tag menu compares with the
    // tag's name. A caller passing the name would leave the current order enabled wherever the two
    // differ.
    return selectedItem && *selectedItem == option.title();
}

std::vector<View> SortMenuOptionsView::items() const
{
    std::vector<View> rows;
    const auto options = sortOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const auto option = options[i];
        const auto action = this->action;
        // One icon needs a larger shift than the others, and it is picked out by its name.
        const double shift = option.iconName() == "thumbnail-downloaded" ? 8 : 3;
        rows.push_back(Button([action, option] { action(option); }, row(option.title(), option.iconName(), shift))
                           .disabled(isDisabled(option))
                           .padding(Edge::bottom, i + 1 < options.size() ? -3 : 0)
                           .id(option.name()));
    }
    return rows;
}

std::vector<GalleryTag> TagMenuOptionsView::menuOrder()
{
    using T = GalleryTag;
    // none has to stay first, because items drops the first entry and offers it separately as the
    // row that clears the filter.
    return { T::none, T::spring, T::summer, T::autumn, T::winter, T::holiday, T::kids, T::fun, T::fantasy, T::people,
        T::animals, T::bugs, T::birds, T::fishes, T::flowers, T::activities, T::food, T::maps, T::places, T::houses,
        T::sky, T::night, T::beach, T::space, T::lettering, T::watercolor, T::artistic, T::abstract, T::geometric,
        T::vintage, T::shapes, T::realism };
}

std::vector<View> TagMenuOptionsView::items() const
{
    std::vector<View> entries;
    const auto action = this->action;
    // The clearing row appears only when there is a filter to clear.
    if (isTagApplied)
        entries.push_back(Button([action] { action(GalleryTag::none, std::string {}); }, row(GalleryScreen::tagTitle(GalleryTag::none), "filter-cancel", 3)).id("none"));

    std::vector<View> artists;
    // An absent list means the artists are still loading and shows a text that cannot be tapped. A
    // list that is present but empty gives an empty submenu.
    if (!artistList) {
        artists.push_back(Text("Loading Artists..."));
    } else {
        for (const auto& name : *artistList) {
            artists.push_back(Button([action, name] { action(GalleryTag::artistSelected, name); }, Text(name))
                                  .disabled(selectedArtist && *selectedArtist == name)
                                  .id("artist-" + name));
        }
    }
    entries.push_back(Menu(Text("Artist"), std::move(artists)));

    std::vector<View> tags;
    auto order = menuOrder();
    // Removes none, which leaves 31 of the 32 entries for the submenu.
    order.erase(order.begin());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const GalleryTag tag = order[i];
        tags.push_back(Button([action, tag] { action(tag, std::string {}); }, row(GalleryScreen::tagTitle(tag), GalleryScreen::tagIcon(tag), 3))
                           .disabled(selectedItem && *selectedItem == tag.name())
                           .padding(Edge::bottom, i + 1 < order.size() ? -12 : 0)
                           .id(tag.name()));
    }
    entries.push_back(Menu(Text("Tags"), std::move(tags)));
    return entries;
}

View MenuDropDown::body(Context& context) const
{
    const Color tint = context.environment().isDark() ? Color::whiteColor() : Color::primary(false);
    // The menu control takes the tap that opens it, so its label draws the icon button's look
    // (32 by 32 with 6 points around) without a button of its own.
    View label = Image(image).renderingTemplate().resizable().scaledToFit().foregroundColor(tint).frame(32.0, 32.0).padding(6);
    // content runs each time the body is built, so the rows follow the state of that moment. It
    // must be set, since calling an empty std::function throws.
    return Menu(std::move(label), content())
        .tint(tint)
        .foregroundColor(tint)
        .offset(0, -10)
        .padding(Edge::trailing, 10)
        .padding(EdgeInsets { 5, 0, 5, 0 });
}
