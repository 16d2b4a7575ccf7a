/*
 * Does the blocking work behind a day cell on the calling thread and posts each change of a
 * published value to the main queue. The posts hold the model weakly, so it must be owned by a
 * shared_ptr, and changes are dropped once it is gone.
 */
#include "DayCellViewModel.h"

#include "DailyCalendarRules.h"
#include "MenuText.h"

DayCellViewModel::DayCellViewModel(std::shared_ptr<GameLevelAssetsProvider> assets,
    std::shared_ptr<GalleryThumbnailProvider> thumbnails, Kit::MainQueue& queue, StepRule step)
    : p(queue)
    , error(queue, false)
    , image(queue)
    , imageOpacity(queue, 1.0)
    , isWaiting(queue, true)
    , gameLevelAssetsProvider_(std::move(assets))
    , thumbnailProvider_(std::move(thumbnails))
    , queue_(queue)
    , step_(step ? step : &DailyCalendar::ringStep)
{
}

void DayCellViewModel::setProgress(std::optional<double> fraction)
{
    p.set(step_(fraction));
}

bool DayCellViewModel::isAvailable(const GameLevel& level)
{
    if (!gameLevelAssetsProvider_)
        return false;
    try {
        return gameLevelAssetsProvider_->isPatternAvailable(lastPathComponent(level->path));
    } catch (...) {
        return false;
    }
}

void DayCellViewModel::download(const GameLevel& level)
{
    // One step, before anything waits: a second tap while this runs starts nothing.
    if (!gameLevelAssetsProvider_ || isDownloading_.exchange(true))
        return;
    // Shows the ring before the first report arrives: with the default rule a fraction of 0 gives
    // "0", while no fraction gives "".
    onMain([](DayCellViewModel& self) { self.setProgress(0.0); });
    const auto update = [weak = weak_from_this(), queue = &queue_](const GameLevelAssetsStatus& status) {
        // The fraction is copied out of the status, which is only a reference for the length of
        // this call.
        queue->post([weak, progress = status.progress] {
            if (const auto self = weak.lock())
                self->setProgress(progress);
        });
    };
    try {
        gameLevelAssetsProvider_->requestLevelAssets(level.levelFolder(), update, GameLevelAssetsProvider::defaultPriority,
            GameLevelAssetsProvider::defaultPriority);
    } catch (...) {
        // The flag must be cleared before the throw, or every later download of this model would
        // return at once.
        isDownloading_ = false;
        onMain([](DayCellViewModel& self) { self.setProgress(std::nullopt); });
        throw;
    }
    isDownloading_ = false;
    onMain([](DayCellViewModel& self) { self.setProgress(std::nullopt); });
}

void DayCellViewModel::loadThumbnail(const GameLevel& level)
{
    onMain([](DayCellViewModel& self) { self.setWaiting(true); });
    const auto picture = thumbnailProvider_ ? thumbnailProvider_->thumbnail(level, true) : nullptr;
    if (!picture)
        return;
    onMain([picture](DayCellViewModel& self) {
        self.setImage(picture);
        self.setWaiting(false);
    });
}
