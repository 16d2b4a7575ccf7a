/*
 * Builds one calendar cell from a level, its progress and lock, and a model that publishes the
 * picture, the waiting flag and the ring step. The tile is a pile of layers whose order decides
 * what hides what, with a label above and a status below. A tap is settled in stages: the rules
 * first, then a lookup on the pool, then the outcome on the main queue. Blocking model calls go to
 * the pool, and state is set back on the main queue.
 */
#include "DayCell.h"

#include "Context.h"
#include "DailyCalendarRules.h"
#include "DayCellViewModel.h"
#include "HapticFeedback.h"
#include "MenuText.h"
#include "ProgressWheel.h"
#include "TemplateImageButton.h"
#include "Views.h"

using namespace UI;

namespace {

constexpr Color purple = Color::rgb(0.686, 0.322, 0.871);

AlertButton continueButton()
{
    return { localized("Continue"), ButtonRole::cancel, {} };
}

} // namespace

View DayCell::body(Context& context) const
{
    const MenuServices services = this->services;
    auto model = context.stateObject<DayCellViewModel>([&] {
        return std::make_shared<DayCellViewModel>(services.assets, services.thumbnails, *services.mainQueue);
    });
    // These three are the published values the build reads; each has to be observed for the cell
    // to follow its changes.
    context.observe(model->p);
    context.observe(model->image);
    context.observe(model->isWaiting);
    // The cell's fields give the alerts and the downloaded flag their starting values, so a cell
    // can be created with an alert already showing.
    auto lockedAlert = context.state(showLockedAlert);
    auto noBonusAlert = context.state(showNoBonusAlert);
    auto offlineAlert = context.state(showOfflineAlert);
    auto downloaded = context.state(isDownloaded);
    auto offline = context.state(services.network && !services.network->isConnected());
    auto focused = context.state(false);

    const Environment& environment = context.environment();
    const bool tv = environment.idiom == DeviceIdiom::tv;
    const bool pad = environment.idiom == DeviceIdiom::pad;
    const bool dark = environment.isDark();
    const double w = width;
    const double h = 0.25 * w;
    const GameLevel level = gameLevel;
    const bool locked = isLocked;
    const Color color = DailyCalendar::levelColor(level);
    const bool missingBonus = DailyCalendar::isMissingBonus(level);
    const std::string ring = model->p.get();
    // The test is for an empty text, not for zero: step "0" at the start of a download already
    // dims the tile.
    const bool dimmed = locked || !ring.empty();
    const auto picture = model->image.get();
    const bool waiting = model->isWaiting.get();

    // The star wins over a day number. A level with neither still gets a clear box of the same
    // size, which keeps its tile level with its neighbours.
    View label = [&]() -> View {
        if (DailyCalendar::showsBonusStar(level))
            return SystemImage("star.fill").resizable().scaledToFit().foregroundColor(purple).frame(tv ? 30 : w, tv ? 30 : h).offset(0, -6);
        const auto day = DailyCalendar::dayNumber(level);
        if (!day)
            return Fill(Color::clear()).frame(w, h);
        return Text(std::to_string(*day))
            .font(Font::system(DailyCalendar::dayNumberSize(environment, h), FontWeight::bold))
            .frame(w, h)
            .offset(0, -6);
    }();
    label = std::move(label).id("label");

    const auto select = this->select;
    const auto handleTap = [=] {
        // An early answer always ends the tap, also when it is neither of the two alerts; only an
        // absent one goes on to the lookup.
        if (const auto early = DailyCalendar::tapBeforeAvailability(level, locked)) {
            if (*early == DailyCalendar::DayTap::noBonusAlert)
                noBonusAlert.set(true);
            else if (*early == DailyCalendar::DayTap::lockedAlert)
                lockedAlert.set(true);
            return;
        }
        Kit::MainQueue* queue = services.mainQueue;
        services.pool->post([=] {
            // The lookup may block, so it runs on the pool, and the alerts and the selection wait
            // for the hop back to the main queue.
            const bool available = model->isAvailable(level);
            queue->post([=] {
                // The connection is asked for at this moment and not taken from the offline state,
                // which holds the reading the cell started with.
                const bool connected = services.network && services.network->isConnected();
                switch (DailyCalendar::tapAfterAvailability(available, connected)) {
                case DailyCalendar::DayTap::open:
                    playHapticImpact();
                    if (select)
                        select(level->path);
                    break;
                case DailyCalendar::DayTap::download:
                    playHapticImpact();
                    // Finishing a download does not open the day; that takes another tap, which
                    // asks for availability again.
                    services.pool->post([=] {
                        try {
                            model->download(level);
                        } catch (...) {
                        }
                        queue->post([downloaded] { downloaded.set(true); });
                    });
                    break;
                case DailyCalendar::DayTap::offlineAlert:
                    offlineAlert.set(true);
                    break;
                default:
                    break;
                }
            });
        });
    };

    const bool placeholder = level.isPlaceholder() || level.isEmptyPlaceholder();
    std::vector<View> layers;
    // The button is the lowest layer, and everything pushed later is drawn over it.
    layers.push_back(Button(handleTap, Fill(color).frame(w, w))
                         .background(dimmed ? (dark ? Color::whiteColor() : Color::black()) : DailyCalendar::lightGray())
                         .buttonStyle(ButtonStyle::plain)
                         .focused(focused.binding())
                         .cornerRadius(0.2 * w)
                         .id(level->path));
    // The waiting flag starts true and a placeholder loads no picture, so placeholders keep this
    // veil, without the wheel.
    if (waiting)
        layers.push_back(Fill(color.opacity(0.5)).frame(w, w).cornerRadius(0.2 * w).id("waiting"));
    // A day whose picture is on its way turns the wheel; a day without a level has none coming.
    if (waiting && !locked && !placeholder)
        layers.push_back(View(ProgressWheel { 0.5 * w }).frame(0.5 * w, 0.5 * w).id("wheel"));
    // A locked day still shows its picture, but blurred, as does a day being downloaded.
    if (picture)
        layers.push_back(Image(picture).resizable().scaledToFill().frame(w, w).clipped().if_(dimmed, [](View v) { return std::move(v).blur(6, true); }).cornerRadius(0.2 * w).id("thumbnail"));
    // The lock takes precedence over the ring, so a tile carries at most one of them. The ring
    // step is part of the image name: step "40" shows "progress-40".
    if (locked)
        layers.push_back(Image("calendar-lock").resizable().scaledToFit().frame(0.5 * w, 0.5 * w).id("lock"));
    else if (!ring.empty())
        layers.push_back(Image("progress-" + ring).resizable().scaledToFit().frame(0.5 * w, 0.5 * w).id("ring"));

    // The tap handler sits on the whole tile as well as on the button, which the other layers
    // cover. The hover flag is ignored; it is focus that enlarges the tile.
    View tile = View(HoverWrapper { [layers, w, focused, missingBonus, handleTap](bool) {
        return ZStack(StackOptions {}, layers)
            .frame(w, w)
            .cornerRadius(0.2 * w)
            .scaleEffect(*focused ? 1.2 : 1)
            .shadow(Color::black().opacity(0.2), 4)
            .opacity(missingBonus ? 0.5 : 1)
            .onTapGesture(handleTap);
    } }).id("tile");

    // The order of the cases is the rule: a finished day shows the mark, a started one its bar,
    // even offline. The offline marker is left for days without progress, so 0.4 gives a bar and 0
    // may give the marker. The last case keeps the space filled.
    View status = [&]() -> View {
        if (progress >= 1)
            return SystemImage("checkmark.circle.fill").resizable().scaledToFit().foregroundColor(color).frame(w, tv ? 0.8 * h : h).offset(0, tv ? -10 : 5);
        if (progress > 0)
            return ProgressView(progress, 1).tint(color).frame(0.7 * w, h).offset(0, tv ? -15 : pad ? -10
                                                                                                    : 5);
        if (!*downloaded && *offline)
            return Image("thumbnail-offline").resizable().scaledToFit().if_(!dark, [](View v) { return std::move(v).colorInvert(); }).frame(w, h).offset(0, -5);
        return Fill(Color::clear()).frame(w, h);
    }();
    status = std::move(status).id("status");

    return VStack(StackOptions { {}, 0.0 }, Spacer(), std::move(label), std::move(tile), std::move(status), Spacer())
        .frame(w, (w + 2 * h) / 2)
        .alert(localized("Weekly Bonus"), lockedAlert.binding(), { continueButton() }, localized("Complete previous 7 patterns to unlock this weekly bonus!"))
        .alert(localized("Offline"), offlineAlert.binding(), { continueButton() }, localized("This device is currently offline. Please choose a puzzle that has already downloaded."))
        .alert(localized("Weekly Bonus"), noBonusAlert.binding(), { continueButton() }, localized("Weekly bonus puzzles were added in late 2024. There is currently no bonus puzzle for this week."))
        .task([model, level, placeholder, pool = services.pool](const std::shared_ptr<TaskHandle>& handle) {
            // A placeholder has no picture to ask for.
            if (placeholder)
                return;
            pool->post([model, level, handle] {
                // Checked when the pool gets to the job, so a cell whose task was cancelled while
                // queued costs no load. A load that has begun runs to its end.
                if (!handle->isCancelled())
                    model->loadThumbnail(level);
            });
        });
}
