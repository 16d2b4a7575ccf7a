/*
 * Builds the download screen from the state its view model publishes. The id and language come
 * from a parsed message or a ready menu screen, together with a factory that keeps the services
 * until the first body needs a model. body observes the published values and lays out one of three
 * states: error, known level, or nothing yet. The model starts when the screen appears. The screen
 * closes either from its own buttons, which cancel first, or when the model raises dismiss.
 */
#include "DownloadView.h"

#include <algorithm>
#include <iostream>

#include "Context.h"
#include "MenuText.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr const char* displayFace = "Overlock-Black";
// The texts keep clear of the screen's edges, so a long message wraps inside the window.
constexpr double margin = 20;
// The window the sizes are given for; the error message at its full size needs about this much.
constexpr double phoneWidth = 390;
constexpr double phoneHeight = 700;

} // namespace

DownloadView DownloadView::fromJSON(const std::string& json, MenuServices services)
{
    return forScreen(MenuScreen::download(json), std::move(services));
}

// Nothing is looked up or requested here. The services move into the factory closure, and each
// call of the factory hands the model its own copy of them.
DownloadView DownloadView::forScreen(const MenuScreen& screen, MenuServices services)
{
    return { screen.levelId, screen.language, [services = std::move(services)] { return DownloadViewModel::make(services); } };
}

std::string DownloadView::progressLine(const std::string& percent)
{
    std::string line = localized("100% complete");
    // The search resumes behind the inserted text, not at its start. With "100" as the percentage,
    // a search from the same place would find its own replacement again and never end. With "42"
    // the English line becomes "42% complete".
    for (std::size_t at = line.find("100"); at != std::string::npos; at = line.find("100", at + percent.size()))
        line.replace(at, 3, percent);
    return line;
}

View DownloadView::body(Context& context) const
{
    // The context keeps the model across rebuilds of this short-lived view, so the progress and
    // the answer given to the game survive each redraw.
    auto model = context.stateObject<DownloadViewModel>(makeViewModel);
    context.observe(model->p);
    context.observe(model->gameLevel);
    context.observe(model->color);
    context.observe(model->error);
    context.observe(model->dismiss);
    const Environment& environment = context.environment();
    const auto presentation = environment.presentationMode;
    const Color color = model->color.get().value_or(environment.primary());
    const auto level = model->gameLevel.get();

    // The sizes are the phone's; a smaller window scales them down so that the whole screen, the
    // long error message in any language with it, is in view. What still does not fit scrolls.
    const auto rowsFor = [=, language = language](double scale) {
        const auto face = [scale](double size) { return Font::custom(displayFace, size * scale); };
        std::vector<View> rows;
        // An error wins over a known level. A failed lookup shows the message without a title,
        // while a failure after the level was published, such as the bridge throwing, shows it
        // with the title.
        if (model->error.get()) {
            rows.push_back(Spacer());
            if (level)
                rows.push_back(Text(localized("\"" + (*level)->title + "\"")).font(face(24)).foregroundColor(color).multilineTextAlignment(TextAlignment::center).padding(Edge::horizontal, margin).id("title"));
            rows.push_back(Text(localized("Sorry, but there has been an error downloading this pattern.  This could be due to network connectivity issues or other download interruptions.  Please return to the main menu to try again."))
                               .font(face(28))
                               .foregroundColor(color)
                               .multilineTextAlignment(TextAlignment::center)
                               .padding(Edge::horizontal, margin)
                               .id("message"));
            // Leaving through the error tells the game "menu", as a cancel does, so it does not wait on.
            rows.push_back(Button([model, presentation] {
                model->cancel();
                presentation.dismiss();
            },
                Text(localized("Return to main menu")).font(face(24)).foregroundColor(Color::whiteColor()).multilineTextAlignment(TextAlignment::center).padding(EdgeInsets { 7, 14, 7, 14 }).background(RoundedRectangle(8).fill(color)))
                               .buttonStyle(ButtonStyle::plain)
                               .padding(Edge::horizontal, margin)
                               .id("return"));
            rows.push_back(Spacer());
        } else if (level) {
            rows.push_back(Spacer());
            rows.push_back(Text("\"" + level->localizedTitle(language) + "\"").font(face(24)).foregroundColor(color).multilineTextAlignment(TextAlignment::center).padding(Edge::horizontal, margin).id("title"));
            rows.push_back(Text(localized("Play will automatically begin when the download completes."))
                               .font(face(18))
                               .foregroundColor(color)
                               .multilineTextAlignment(TextAlignment::center)
                               .padding(Edge::horizontal, margin)
                               .id("message"));
            rows.push_back(Text(progressLine(model->p.get())).font(face(16)).foregroundColor(color).id("progress"));
            rows.push_back(Button(localized("Cancel download"), [model, presentation] {
                std::cout << "cancel" << std::endl;
                // cancel marks the model as leaving before it returns and queues the rest. The
                // queued task holds the model, so the screen can close right away without cutting
                // the cancel short.
                model->cancel();
                presentation.dismiss();
            }).id("cancel"));
            rows.push_back(Spacer());
        }
        return rows;
    };
    View screen = GeometryReader([rowsFor](const GeometryProxy& geometry) {
        // The tighter side decides. A 390 by 560 window gives min(0.8, 1.0) = 0.8, so a 24 point
        // title is drawn at 19.2 and the row spacing is 24. Larger windows stay at 1, and below
        // 0.6 the text stops shrinking and the scroll view takes over.
        const double scale = std::clamp(std::min(geometry.size.height / phoneHeight, geometry.size.width / phoneWidth), 0.6, 1.0);
        return ScrollView(Axis::vertical,
            VStack(StackOptions { {}, 30.0 * scale }, rowsFor(scale)).frame(FrameSpec { geometry.size.width, std::nullopt, std::nullopt, std::nullopt, geometry.size.height, std::nullopt, {} }),
            false);
    });
    const std::string id = this->id;
    return std::move(screen)
        .onAppear([model, id] { model->start(id); })
        .onChange(model->dismiss.get(), std::function<void(const bool&)>([presentation](const bool& dismissed) {
            if (dismissed)
                presentation.dismiss();
        }))
        .id("download");
}
