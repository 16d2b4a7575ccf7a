/*
 * Draws one gallery card and wraps it in a button. The button fixes the cell size, the card
 * measures that size and derives its parts from it, mostly as fractions of width and height. The
 * thumbnail model supplies picture, opacity and waiting state, and the card's task asks it to
 * load. Lock, download status and progress then decide which layers are stacked over the accent
 * colour.
 */
#include "GalleryCard.h"

#include "Context.h"
#include "GalleryScreenRules.h"
#include "GameLevel.h"
#include "ProgressWheel.h"
#include "TemplateImageButton.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr const char* displayFace = "Overlock Black";

Color accentOf(const GameLevel& level)
{
    // A colour text that gives no colour falls back to black, so the card has an accent in every
    // case.
    return GalleryScreen::hexColor(level->accentColor).value_or(Color::black());
}

Color withAlpha(Color color, double alpha)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 with a factor of 0.8
    // becomes 0.4.
    color.alpha *= alpha;
    return color;
}

} // namespace

View GalleryCard::body(Context& context) const
{
    auto model = context.stateObject<GalleryThumbnailModel>(makeModel);
    context.observe(model->thumbnail);
    context.observe(model->thumbnailOpacity);
    context.observe(model->isWaiting);
    const Environment& environment = context.environment();
    const bool tv = environment.idiom == DeviceIdiom::tv;
    const bool locked = !lock.empty();
    const Color accent = accentOf(item.gameLevel);
    const bool busy = GalleryScreen::isBusy(item.status);
    const bool idle = GalleryScreen::isIdle(item.status);
    const std::string icon = GalleryScreen::statusIconName(item.status, online);
    const auto picture = model->thumbnail.get();
    const double opacity = model->thumbnailOpacity.get();
    const bool waiting = model->isWaiting.get();
    const GameLevel level = item.gameLevel;
    const std::string title = level.localizedTitle(language);
    const std::string dailyDate = showDaily ? level.displayDate(language) : std::string {};
    const double progress = this->progress;
    const bool showDaily = this->showDaily;
    const Color primary = environment.primary();

    return GeometryReader([=](const GeometryProxy& geometry) {
        const double w = geometry.size.width;
        const double h = geometry.size.height;
        // The order of the pushes is the drawing order, later layers covering earlier ones. The
        // busy cover therefore has to come after the picture, the wheel and the daily label.
        std::vector<View> layers;
        layers.push_back(Fill(withAlpha(accent, 0.5)).frame(w, h));
        // Until a picture arrives only the accent fill shows, without lock image or gradient. A
        // locked picture is blurred and carries the lock. An unlocked one fades into the accent
        // colour from its centre down.
        if (picture) {
            layers.push_back(Image(picture).resizable().scaledToFill().frame(w, h).clipped().opacity(opacity).animation(Animation::easeInOut(0.5)).if_(locked, [](View v) { return std::move(v).blur(7); }).id(level->path));
            if (locked)
                layers.push_back(Image(lock).resizable().scaledToFill().frame(0.3 * w, 0.3 * w).offset(0, -40).id("lock"));
            else
                layers.push_back(LinearGradient({ { Color::clear(), 0 }, { accent, 1 } }, UnitPoint::center(), UnitPoint::bottom()).frame(w, h));
        }
        if (waiting && !locked)
            layers.push_back(View(ProgressWheel { 0.33 * w }).frame(0.33 * w, 0.33 * w).offset(0, -0.25 * w).id("wheel"));
        if (showDaily)
            layers.push_back(Text(dailyDate).font(Font::custom("Overlock-Black", 14)).foregroundColor(Color::black()).frame(0.88 * w, 24.0).background(Color::whiteColor()).cornerRadius(12).offset(0, -98).shadow(Color::rgb(0, 0, 0, 0.12), 4).id("daily"));
        if (busy) {
            layers.push_back(Fill(withAlpha(accent, 0.8)).frame(w, h).id("busy"));
            layers.push_back(Image(icon).resizable().scaledToFit().frame(0.15 * w, 0.15 * h).offset(0, -36).id("status"));
        }
        std::vector<View> row;
        // An empty view of the icon's size holds the leading place when no icon is drawn there, so
        // the row keeps its height. A busy card shows its icon in the layer above instead, and a
        // locked one shows none. A status that is neither busy nor idle leaves the place out.
        if (busy || locked) {
            row.push_back(EmptyView().frame(0.15 * w, 0.15 * h).padding(Edge::leading, 12).id("placeholder"));
        } else if (idle) {
            row.push_back(Image(icon).resizable().scaledToFit().frame(0.15 * w, 0.15 * h).padding(Edge::leading, 12).offset(0, -1).id("status"));
            // Only a started, unfinished pattern has a bar. Its value is scaled by 0.9, so 0.5
            // fills 0.45 and even 0.99 fills about 0.89, and an unfinished pattern never looks
            // complete.
            if (progress > 0 && progress < 1)
                row.push_back(ProgressView(progress * 0.9, 1).tint(accent).frame(0.6 * w, 8.0).background(Color::whiteColor()).cornerRadius(10).padding(Edge::leading, tv ? -50 : 0).id("bar"));
        }
        row.push_back(Spacer());
        // Needs exactly 1, the value at which the bar above disappears, so bar and badge never
        // show together. It does not depend on lock or status.
        if (progress == 1)
            row.push_back(Image("thumbnail-complete").resizable().scaledToFit().frame(1.1 * 0.15 * w, 1.1 * 0.15 * h).padding(Edge::trailing, 10).offset(0, -1).id("complete"));
        layers.push_back(HStack(StackOptions {}, std::move(row)).offset(0, 20));

        // The layers are laid out at the full cell height and then cut to a square from the top.
        // In a 160 by 220 cell the lowest 60 points are clipped, and the artist and title stand
        // below the square. Offsets of the layers have to be judged against the full height, not
        // the square.
        View card = ZStack(StackOptions {}, std::move(layers)).frame(w, h).frame(w, w, Alignment::top()).clipped().cornerRadius(20).shadow(Color::rgb(0, 0, 0, 0.2), 4);
        return VStack(StackOptions { {}, 2.0 },
            std::move(card).padding(Edge::bottom, 8).id("card"),
            Text(level->artist).font(Font::custom(displayFace, tv ? 14 : 12)).foregroundColor(withAlpha(primary, 0.5)).frame(w, std::nullopt, Alignment::bottom()).id("artist"),
            Text(title).font(Font::custom(displayFace, tv ? 20 : 14)).foregroundColor(primary).multilineTextAlignment(TextAlignment::center).frame(w, std::nullopt, Alignment::bottom()).id("title"));
    })
        .task([model, level](const std::shared_ptr<TaskHandle>& handle) {
            // A task cancelled before it gets to run loads nothing.
            if (!handle->isCancelled())
                model->loadThumbnail(level);
        });
}

View GalleryItemButton::body(Context& context) const
{
    // Taken from the screen width outside the hover callback, so hovering does not change the
    // size. The card's geometry reader receives this size as its width and height.
    const auto size = GalleryScreen::cellSize(context.environment().screenWidth);
    const GalleryCard card = this->card;
    const auto tapped = this->tapped;
    return HoverWrapper { [card, tapped, size](bool hovering) {
        // The captured card is constant, so each hover change works on a fresh copy.
        GalleryCard shown = card;
        shown.isHovering = hovering;
        return Button(tapped, View(std::move(shown)).frame(size.width, size.height)).roundedButtonBorder().buttonStyle(ButtonStyle::plain);
    } };
}
