/*
 * Draws one level tile with its title and decides what a tap does. The view model supplies the
 * progress step, the picture and the waiting flag, and the tile is stacked from layers according
 * to these and the lock. Work that may take time, such as the availability check, the download and
 * the thumbnail load, runs on the pool, while alerts and the select callback run on the main
 * queue.
 */
#include "ListCell.h"

#include "Context.h"
#include "DailyCalendarRules.h"
#include "GalleryScreenRules.h"
#include "HapticFeedback.h"
#include "MenuText.h"
#include "ProgressWheel.h"
#include "TodayRules.h"
#include "Views.h"

using namespace UI;

namespace {

AlertButton continueButton()
{
    return { localized("Continue"), ButtonRole::cancel, {} };
}

} // namespace

std::shared_ptr<ListCellViewModel> ListCell::makeViewModel(const MenuServices& services)
{
    return std::make_shared<ListCellViewModel>(services.assets, services.thumbnails, *services.mainQueue, &Today::listStep);
}

Color ListCell::tileColor(const GameLevel& level)
{
    // Checked first, so a placeholder gets the neutral grey and its accent colour is not read. For
    // other levels a colour that cannot be read becomes black.
    if (level.isPlaceholder())
        return DailyCalendar::lightGray();
    return GalleryScreen::hexColor(level->accentColor).value_or(Color::black());
}

View ListCell::body(Context& context) const
{
    const MenuServices services = this->services;
    auto model = context.stateObject<ListCellViewModel>([&] { return makeViewModel(services); });
    context.observe(model->p);
    context.observe(model->image);
    context.observe(model->isWaiting);
    auto lockedAlert = context.state(false);
    auto offlineAlert = context.state(false);
    auto focused = context.state(false);

    const bool dark = context.environment().isDark();
    const double w = width;
    const GameLevel level = gameLevel;
    const bool locked = isLocked;
    const Color color = tileColor(level);
    const std::string step = model->p.get();
    // A locked tile and one with a progress step look alike here: both get the contrasting
    // background and a blurred picture, so the icon on top stands out.
    const bool dimmed = locked || !step.empty();
    const auto picture = model->image.get();
    const bool waiting = model->isWaiting.get();
    const bool placeholder = level.isPlaceholder() || level.isEmptyPlaceholder();

    const auto select = this->select;
    // Holds copies of everything it uses, because its later stages run after body has returned.
    const auto handleTap = [=] {
        // Any value from lockedTap ends the tap here, but only lockedAlert shows something; the
        // rest are swallowed. An empty result lets the tap go on.
        if (const auto early = Today::lockedTap(locked, level.isWeeklyBonus())) {
            if (*early == Today::CellTap::lockedAlert)
                lockedAlert.set(true);
            return;
        }
        Kit::MainQueue* queue = services.mainQueue;
        // The tap goes to the pool for the availability check and returns to the main queue with
        // the answer. The connection is read only then, so the decision uses its state after the
        // check.
        services.pool->post([=] {
            const bool downloaded = model->isAvailable(level);
            queue->post([=] {
                // Without a network service the device counts as offline.
                const bool connected = services.network && services.network->isConnected();
                const auto tap = Today::openTap(downloaded, connected, placeholder);
                if (tap == Today::CellTap::offlineAlert) {
                    offlineAlert.set(true);
                    return;
                }
                // Reached only after the locked and offline cases have returned, so neither of
                // them gives an impact.
                playHapticImpact();
                if (tap == Today::CellTap::select && select)
                    select(level->path);
                if (tap == Today::CellTap::download) {
                    // The download goes back to the pool, and a failure that throws a standard
                    // exception is dropped here, so the tap itself reports nothing.
                    services.pool->post([model, level] {
                        try {
                            model->download(level);
                        } catch (const std::exception&) {
                        }
                    });
                }
            });
        });
    };

    // The order matters, since later layers cover earlier ones: colour, waiting veil, wheel,
    // picture, then the lock or step icon.
    std::vector<View> layers;
    layers.push_back(Button(handleTap, Fill(color).frame(w, w))
                         .background(dimmed ? (dark ? Color::whiteColor() : Color::black()) : DailyCalendar::lightGray())
                         .buttonStyle(ButtonStyle::plain)
                         .focused(focused.binding())
                         .cornerRadius(0.2 * w)
                         .scaleEffect(*focused ? 1.2 : 1)
                         .id(level->path));
    if (waiting)
        layers.push_back(Fill(color.opacity(0.5)).frame(w, w).cornerRadius(0.2 * w).id("waiting"));
    // A locked tile keeps the veil but shows no wheel, as the lock icon takes the same centre spot
    // at the same size.
    if (waiting && !locked)
        layers.push_back(View(ProgressWheel { 0.5 * w }).frame(0.5 * w, 0.5 * w).id("wheel"));
    if (picture)
        layers.push_back(Image(picture).resizable().scaledToFill().frame(w, w).clipped().if_(dimmed, [](View v) { return std::move(v).blur(6, true); }).cornerRadius(0.2 * w).id("thumbnail"));
    // The lock wins over the progress step, so a locked level that has been started shows only the
    // lock.
    if (locked)
        layers.push_back(Image("calendar-lock").resizable().scaledToFit().frame(0.5 * w, 0.5 * w).id("lock"));
    else if (!step.empty())
        layers.push_back(Image("progress-" + step).resizable().scaledToFit().frame(0.5 * w, 0.5 * w).id("step"));

    View tile = ZStack(StackOptions {}, std::move(layers))
                    .frame(w, w)
                    .cornerRadius(0.2 * w)
                    .shadow(Color::black().opacity(0.2), 4)
                    .onTapGesture(handleTap)
                    .id("tile");
    return VStack(StackOptions { {}, 5.0 }, Spacer(), std::move(tile),
        Text(level->title).font(Font::custom("Overlock", 0.15 * w)).foregroundColor(context.environment().primary()).id("title"), Spacer())
        .alert(localized("Weekly Bonus"), lockedAlert.binding(), { continueButton() }, localized("Complete previous 7 patterns to unlock this weekly bonus!"))
        .alert(localized("Offline"), offlineAlert.binding(), { continueButton() }, localized("This device is currently offline. Please choose a puzzle that has already downloaded."))
        .frame(w, w * 1.5 * 0.5)
        .task([model, level, placeholder, pool = services.pool](const std::shared_ptr<TaskHandle>& handle) {
            // A placeholder has no level behind it, so no thumbnail is requested.
            if (placeholder)
                return;
            pool->post([model, level, handle] {
                // Checked once, when the pool gets to the job: a task cancelled while queued loads
                // nothing, but a load already begun is not stopped here.
                if (!handle->isCancelled())
                    model->loadThumbnail(level);
            });
        });
}
