// The model behind one day of the calendar: it loads the day's calendar preview, answers whether
// the day's pattern is on the device, and downloads the day's assets while publishing the ring step.
// Its published values change on the main queue; its operations block the calling task, so the
// cell runs them on the pool. The Today page's list cells share it with a step rule of their own.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "Bitmap.h"
#include "GalleryThumbnail.h"
#include "GameLevelAssetsProvider.h"
#include "MainQueue.h"
#include "Published.h"

class DayCellViewModel : public std::enable_shared_from_this<DayCellViewModel> {
public:
    // The ring step of a download fraction.
    using StepRule = std::string (*)(std::optional<double>);

    DayCellViewModel(std::shared_ptr<GameLevelAssetsProvider> assets, std::shared_ptr<GalleryThumbnailProvider> thumbnails,
        Kit::MainQueue& queue, StepRule step = nullptr);

    // The ring image's step: "" for none, else "0" up to "80".
    Kit::Published<std::string> p;
    Kit::Published<bool> error;
    Kit::Published<std::shared_ptr<const UI::Bitmap>> image;
    Kit::Published<double> imageOpacity;
    // Until the preview has arrived.
    Kit::Published<bool> isWaiting;

    bool isDownloading() const { return isDownloading_.load(); }

    // On the main queue.
    void setImage(std::shared_ptr<const UI::Bitmap> picture) { image.set(std::move(picture)); }
    void setWaiting(bool waiting) { isWaiting.set(waiting); }
    void setImageOpacity(double opacity) { imageOpacity.set(opacity); }
    void setProgress(std::optional<double> fraction);

    // Whether the level's pattern is on the device; a failed lookup counts as no.
    bool isAvailable(const GameLevel& level);
    // Downloads the level's assets unless a download of this model runs; the store's failure propagates.
    void download(const GameLevel& level);
    // The calendar preview; a level without one leaves the model waiting.
    void loadThumbnail(const GameLevel& level);

private:
    // Runs the call on the main queue while the model lives.
    template <class Call>
    void onMain(Call call)
    {
        queue_.post([weak = weak_from_this(), call = std::move(call)] {
            if (const auto self = weak.lock())
                call(*self);
        });
    }

    std::shared_ptr<GameLevelAssetsProvider> gameLevelAssetsProvider_;
    std::shared_ptr<GalleryThumbnailProvider> thumbnailProvider_;
    Kit::MainQueue& queue_;
    StepRule step_;
    std::atomic<bool> isDownloading_ { false };
};
