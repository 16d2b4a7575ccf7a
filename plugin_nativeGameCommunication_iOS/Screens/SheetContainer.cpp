/*
 * Draws a sheet's content with a bar over its top edge. The constructor flattens the optional
 * settings into members, and body builds the bar from its leading to its trailing end and lays it
 * over whatever content() returns. The close button only clears isPresented, so taking the sheet
 * down is left to the owner of that binding.
 */
#include "SheetContainer.h"

#include "Context.h"
#include "Views.h"

using namespace UI;

SheetContainer::SheetContainer(const std::optional<SheetContainerSettings>& settings, Font titleFont, std::optional<double> height,
    Binding<bool> isPresented, std::function<View()> content)
    : title(settings ? settings->title : std::nullopt)
    , icon(settings ? settings->icon : std::nullopt)
    , color(settings ? settings->color : std::nullopt)
    , titleFont(std::move(titleFont))
    , height(height.value_or(44))
    , isPresented(std::move(isPresented))
    , content(std::move(content))
{
}

View SheetContainer::body(Context& context) const
{
    std::vector<View> bar;
    // As wide as the close button, so the icon and title sit centred between the two spacers.
    bar.push_back(Fill(Color::clear()).frame(height, height).id("sheet-leading"));
    bar.push_back(Spacer());
    if (icon) {
        View image = Image(*icon).resizable().renderingTemplate();
        if (color)
            image = std::move(image).foregroundColor(*color);
        bar.push_back(std::move(image).frame(0.6 * height, 0.6 * height).id("sheet-icon"));
    }
    bar.push_back(Text(title.value_or(std::string {})).font(titleFont).foregroundColor(context.environment().primary()).id("sheet-title"));
    bar.push_back(Spacer());
    // The button keeps its own copy of the binding, as its action runs after body has returned.
    const auto flag = isPresented;
    bar.push_back(Button([flag] { flag.set(false); }, SystemImage("xmark").font(Font::body().weighted(FontWeight::semibold)).padding(8))
                      .buttonStyle(ButtonStyle::plain)
                      .frame(height, height)
                      .id("sheet-close"));
    return ZStack(StackOptions { Alignment::topLeading(), {} }, content(),
        HStack(StackOptions {}, std::move(bar)).frame(std::nullopt, height).background(ThinMaterial().ignoresSafeArea()).id("sheet-bar"));
}
