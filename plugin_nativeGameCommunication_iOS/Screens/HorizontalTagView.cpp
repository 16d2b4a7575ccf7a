/*
 * Turns each tag into a button sized from the view's height and puts the buttons in a scrolling
 * row. Only the dark flag is taken from the context; the tap handler carries its own copies of the
 * callback and the tag.
 */
#include "HorizontalTagView.h"

#include "Context.h"
#include "GalleryScreenRules.h"
#include "Views.h"

using namespace UI;

Color HorizontalTagView::tint(const TodayInfo::Tags::Tag& tag)
{
    return GalleryScreen::hexColor(tag.color).value_or(Color::black());
}

View HorizontalTagView::tagButton(const TodayInfo::Tags::Tag& tag, bool dark) const
{
    const double h = height;
    const auto chosen = select;
    View content = HStack(StackOptions {},
        Image("tag-" + tag.icon).resizable().renderingTemplate().foregroundColor(tint(tag)).frame(0.55 * h, 0.55 * h).id("icon"),
        Text(tag.title).font(Font::custom("Overlock", 0.45 * h)).foregroundColor(Color::primary(dark)).id("title"))
                       .padding(Edge::horizontal, 0.3 * h);
    // The background is shorter than the row, which leaves room for its shadow: at a height of 40
    // it is 32 high, with a 22 point icon and an 18 point title over it.
    return ZStack(StackOptions {},
        RoundedRectangle(8).fill(dark ? darkGray : Color::whiteColor()).frame(std::nullopt, 0.8 * h).shadow(Color::black().opacity(0.15), 3, 0, 2).id("background"),
        std::move(content))
        .onTapGesture([chosen, tag] {
            if (chosen)
                chosen(tag);
        });
}

View HorizontalTagView::body(Context& context) const
{
    const bool dark = context.environment().isDark();
    std::vector<View> buttons;
    for (const auto& tag : tags.buttons)
        buttons.push_back(tagButton(tag, dark).id(tag.id()));
    return ScrollView(Axis::horizontal,
        HStack(StackOptions { {}, 15.0 }, std::move(buttons)).frame(std::nullopt, height).padding(Edge::horizontal, border),
        false)
        .frame(std::nullopt, height);
}
