/*
 * Shows the current frame and moves it on by timer, 9 wrapping to 1.
 */
#include "ProgressWheel.h"

#include "Context.h"
#include "Views.h"

UI::View ProgressWheel::body(UI::Context& context) const
{
    auto p = context.state(1);
    return UI::Image(frameName(*p)).resizable().scaledToFit().frame(size, size).onReceiveTimer(0.1, [p] { p.set(next(*p)); });
}
