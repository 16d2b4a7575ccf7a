// Values handed down the view tree: colour scheme, device traits, screen, tint and the current presentation.
#pragma once

#include "Color.h"
#include "Font.h"
#include "Geometry.h"

#include <functional>
#include <memory>

namespace UI {

enum class ColorScheme { light,
    dark };
// Raw values as the device reports them: pad is 1 and TV 2.
enum class DeviceIdiom { phone = 0,
    pad = 1,
    tv = 2 };
enum class Orientation { portrait,
    portraitUpsideDown,
    landscapeLeft,
    landscapeRight };

enum class TextAlignment { leading,
    center,
    trailing };
enum class ButtonStyle { automatic,
    plain };

inline bool isLandscape(Orientation o)
{
    return o == Orientation::landscapeLeft || o == Orientation::landscapeRight;
}

// The presentation that shows a view: dismissing it closes the sheet, cover or whole host it belongs to.
class PresentationMode {
public:
    PresentationMode() = default;
    explicit PresentationMode(std::function<void()> dismiss)
        : dismiss_(std::make_shared<std::function<void()>>(std::move(dismiss)))
    {
    }
    bool isPresented() const { return dismiss_ && *dismiss_; }
    void dismiss() const
    {
        if (dismiss_ && *dismiss_) {
            (*dismiss_)();
        }
    }

private:
    std::shared_ptr<std::function<void()>> dismiss_;
};

struct Environment {
    ColorScheme colorScheme = ColorScheme::light;
    DeviceIdiom idiom = DeviceIdiom::phone;
    double screenWidth = 390;
    double screenHeight = 844;
    Orientation orientation = Orientation::portrait;
    Color accentColor = Color::systemBlue();
    // Inherited drawing values: the foreground colour of texts and template images, and the default font.
    Color foreground = Color::black();
    bool foregroundSet = false;
    Font font = Font::body();
    // The corner radius of button borders (a rounded-rectangle border shape), 0 when automatic.
    double buttonBorderRadius = 0;
    TextAlignment textAlignment = TextAlignment::leading;
    ButtonStyle buttonStyle = ButtonStyle::automatic;
    PresentationMode presentationMode;

    bool isDark() const { return colorScheme == ColorScheme::dark; }
    Color primary() const { return foregroundSet ? foreground : Color::primary(isDark()); }
};

} // namespace UI
