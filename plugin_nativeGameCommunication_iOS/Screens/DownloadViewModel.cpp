/*
 * Runs one level request from start to the answer the game gets. start moves the work to the pool,
 * where an available pattern goes straight to play and another goes through download first.
 * Blocking calls stay on the pool, and published values change only in calls posted to the main
 * queue. The atomic answer_ settles the race between play and a cancel: whichever claims it first
 * speaks to the game, and the other stays silent.
 */
#include "DownloadViewModel.h"

#include <cmath>
#include <iostream>

#include "GalleryScreenRules.h"
#include "MenuText.h"

std::shared_ptr<DownloadViewModel> DownloadViewModel::make(MenuServices services)
{
    return std::shared_ptr<DownloadViewModel>(new DownloadViewModel(std::move(services)));
}

// The published members are declared before services_ and so are initialised first, while the
// parameter is still whole. Declaring services_ above them would make them read the main queue
// from a moved-from object.
DownloadViewModel::DownloadViewModel(MenuServices services)
    : p(*services.mainQueue)
    , gameLevel(*services.mainQueue)
    , color(*services.mainQueue, UI::Color::gray())
    , error(*services.mainQueue, false)
    , dismiss(*services.mainQueue, false)
    , services_(std::move(services))
{
}

std::string DownloadViewModel::folder() const
{
    std::lock_guard lock(folderMutex_);
    return folder_;
}

std::string DownloadViewModel::percentText(double progress)
{
    // Truncation keeps "100" back until the share is really complete: 0.426 gives "42" and 0.999
    // gives "99".
    const double percent = std::trunc(progress * 100);
    // A value with no whole number to write is held at the nearer end of the range.
    if (!std::isfinite(percent) || std::abs(percent) >= 9e18)
        return std::isnan(percent) || percent < 0 ? "0" : "100";
    return std::to_string(static_cast<long long>(percent));
}

void DownloadViewModel::updateProgress(double progress)
{
    std::cout << progress << std::endl;
    p.set(percentText(progress));
}

void DownloadViewModel::start(const std::string& id)
{
    // The task owns a reference to the model, so closing the screen cannot destroy it midway.
    // Failures thrown by play or download end in the catch below and show the error layout.
    services_.pool->post([self = shared_from_this(), id] {
        try {
            if (self->services_.assets && self->services_.assets->isPatternAvailable(lastPathComponent(id))) {
                std::cout << id << " already available" << std::endl;
                self->play(id);
            } else {
                std::cout << "download " << id << std::endl;
                self->download(id);
            }
        } catch (...) {
            self->onMain([](DownloadViewModel& model) { model.setError(true); });
        }
    });
}

void DownloadViewModel::download(const std::string& id)
{
    // Waits for the lookup on the pool thread. Absent services and an unknown level take the same
    // way out, as an error.
    const auto level = services_.catalogue && services_.assets ? services_.catalogue->level(id).get() : std::nullopt;
    if (!level) {
        onMain([](DownloadViewModel& model) { model.setError(true); });
        return;
    }
    onMain([accent = GalleryScreen::hexColor((*level)->accentColor)](DownloadViewModel& model) { model.setColor(accent); });
    {
        // Stored before the request is made, because cancel reads the folder from another pool
        // task to name what it stops. The mutex covers that cross-thread read.
        std::lock_guard lock(folderMutex_);
        folder_ = level->levelFolder();
    }
    onMain([level](DownloadViewModel& model) { model.setGameLevel(level); });
    // A screen already left starts no request the game would never hear the end of.
    if (leaving_)
        return;
    // The status callback holds the model weakly, so a request that outlives the screen does not
    // keep it alive. Reports that come after its end are dropped.
    const std::weak_ptr<DownloadViewModel> weak = weak_from_this();
    services_.assets->requestLevelAssets(
        folder(), [weak](const GameLevelAssetsStatus& status) {
            if (const auto self = weak.lock())
                self->onStatus(status);
        },
        GameLevelAssetsProvider::defaultPriority, GameLevelAssetsProvider::defaultPriority);
    if (isCancelled_)
        return;
    std::optional<CGImage> image;
    try {
        // The image is only logged. A failure to get it is treated as no image, and play still
        // runs.
        image = services_.assets->patternImage(id, {}, GameLevelAssetsProvider::defaultPriority);
    } catch (...) {
        image.reset();
    }
    std::cout << "======IMAGE======" << std::endl;
    if (image)
        std::cout << "<image " << image->width << " x " << image->height << ">" << std::endl;
    else
        std::cout << "nil" << std::endl;
    std::cout << "=================" << std::endl;
    play(id);
}

void DownloadViewModel::onStatus(const GameLevelAssetsStatus& status)
{
    services_.pool->post([self = shared_from_this(), status] {
        if (status.state.isCanceled()) {
            std::cout << "CANCLED" << std::endl;
            // Set before anything else, so that a download still on its way to play finds it and
            // sends no selection.
            self->isCancelled_ = true;
            self->sendMenuMessage();
            self->onMain([](DownloadViewModel& model) { model.setDismiss(true); });
            return;
        }
        self->onMain([progress = status.progress](DownloadViewModel& model) { model.updateProgress(progress); });
    });
}

void DownloadViewModel::play(const std::string& id)
{
    Answer none = Answer::none;
    // The exchange succeeds only while no answer was given, so the check and the claim are one
    // step. If "menu" was first, the screen just closes.
    if (isCancelled_ || leaving_ || !answer_.compare_exchange_strong(none, Answer::selection)) {
        onMain([](DownloadViewModel& model) { model.setDismiss(true); });
        return;
    }
    try {
        if (services_.bridge)
            services_.bridge->postMenuSelection(id);
    } catch (...) {
        // The game heard nothing, so the claim is given back. The error layout's button can then
        // still send "menu" through cancel.
        answer_ = Answer::none;
        throw;
    }
    onMain([](DownloadViewModel& model) { model.setDismiss(true); });
}

void DownloadViewModel::sendMenuMessage()
{
    Answer none = Answer::none;
    // Both cancel and a cancelled status lead here. The second caller finds the answer taken and
    // returns.
    if (!answer_.compare_exchange_strong(none, Answer::menu))
        return;
    if (services_.post)
        services_.post("", "menu");
}

void DownloadViewModel::cancel()
{
    // Set on the calling thread, ahead of the pool task, so a play that has not yet made its check
    // gives way even if the pool is busy.
    leaving_ = true;
    services_.pool->post([self = shared_from_this()] {
        std::cout << "will cancel" << std::endl;
        try {
            if (self->services_.assets)
                self->services_.assets->cancelLevelAssets(self->folder());
        } catch (...) {
        }
        self->sendMenuMessage();
    });
}
