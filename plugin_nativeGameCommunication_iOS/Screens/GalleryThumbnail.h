// Finds a level's preview picture (shipped with the app, else from the cloud store) and holds one
// card's preview as it loads, for the card to fade it in.
#pragma once

#include <memory>
#include <string>

#include "Bitmap.h"
#include "Bundle.h"
#include "GameLevelAssetsProvider.h"
#include "MainQueue.h"
#include "Published.h"
#include "TaskPool.h"

// A decoded picture as the UI kit draws it; none when it holds no pixels.
std::shared_ptr<const UI::Bitmap> bitmapOf(const CGImage& image);

class GalleryThumbnailProvider {
public:
    explicit GalleryThumbnailProvider(std::shared_ptr<GameLevelAssetsProvider> assets, Bundle bundle = Bundle::main());
    virtual ~GalleryThumbnailProvider() = default;

    // Never fails: a preview that cannot be found, read or decoded is none.
    virtual std::shared_ptr<const UI::Bitmap> thumbnail(const GameLevel& level, bool calendar = false);
    bool hasShippedThumbnail(const std::string& folder, bool calendar = false) const;
    std::optional<std::filesystem::path> thumbnailPath(const std::string& folder, bool calendar = false) const;
    std::shared_ptr<const UI::Bitmap> image(const std::string& folder, bool calendar = false) const;

private:
    std::shared_ptr<GameLevelAssetsProvider> assets_;
    Bundle bundle_;
};

// The card's preview: waiting until it arrives, then shown and faded in.
class GalleryThumbnailModel : public std::enable_shared_from_this<GalleryThumbnailModel> {
public:
    // The preview is looked for on the pool, never on the main queue.
    GalleryThumbnailModel(std::shared_ptr<GalleryThumbnailProvider> provider, Kit::MainQueue& queue, std::shared_ptr<Kit::TaskPool> pool);

    Kit::Published<std::shared_ptr<const UI::Bitmap>> thumbnail;
    Kit::Published<double> thumbnailOpacity;
    Kit::Published<bool> isWaiting;

    // Publishes the picture, then the end of waiting, then the full opacity, each as its own step on
    // the main queue; a missing picture publishes nothing.
    void loadThumbnail(const GameLevel& level);

private:
    std::shared_ptr<GalleryThumbnailProvider> provider_;
    Kit::MainQueue& queue_;
    std::shared_ptr<Kit::TaskPool> pool_;
};
