/*
 * Draws an icon button in a fixed frame, with the picture itself enlarged on TV, and a wrapper
 * that builds its content from a state flag starting at false.
 */
#include "TemplateImageButton.h"

#include "Context.h"
#include "Views.h"

UI::View TemplateImageButton::body(UI::Context& context) const
{
    const double scale = context.environment().idiom == UI::DeviceIdiom::tv ? 1.6 : 1.0;
    // The font size is half the width: 44 gives 22.
    UI::View label = UI::Image(image).renderingTemplate().resizable().scaledToFit().scaleEffect(scale).foregroundColor(tint).font(UI::Font::system(size.width / 2));
    return UI::Button(action, std::move(label)).buttonStyle(UI::ButtonStyle::plain).frame(size.width, size.height).padding(padding);
}

UI::View HoverWrapper::body(UI::Context& context) const
{
    auto isHovering = context.state(false);
    return content(*isHovering).onAppear([isHovering] { isHovering.set(false); });
}
