/*
 * Finds the preview picture for a level and feeds it to a card. The provider looks for a PNG in
 * the bundle first and asks the cloud assets when that gives no bitmap; the model runs this search
 * on a pool and brings the result back to the main queue. A missing picture is a null bitmap,
 * which callers test for.
 */
#include "GalleryThumbnail.h"

#include <vector>

#include "GalleryScreenRules.h"

std::shared_ptr<const UI::Bitmap> bitmapOf(const CGImage& image)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0)
        return nullptr;
    // Widened before multiplying, so large dimensions do not overflow an int. The buffer is
    // checked against this count because fromRGBA is given only a pointer and the dimensions.
    const auto count = static_cast<std::size_t>(image.width) * image.height;
    if (image.bytesPerPixel() == 4)
        return image.pixels->size() >= count * 4 ? UI::Bitmap::fromRGBA(image.pixels->data(), image.width, image.height) : nullptr;
    if (image.pixels->size() < count)
        return nullptr;
    // Anything without four bytes per pixel is read as one gray byte each and expanded: 128
    // becomes 128, 128, 128, 255.
    std::vector<std::uint8_t> rgba(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const auto gray = (*image.pixels)[i];
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = gray;
        rgba[i * 4 + 3] = 255;
    }
    return UI::Bitmap::fromRGBA(rgba.data(), image.width, image.height);
}

GalleryThumbnailProvider::GalleryThumbnailProvider(std::shared_ptr<GameLevelAssetsProvider> assets, Bundle bundle)
    : assets_(std::move(assets))
    , bundle_(std::move(bundle))
{
}

std::optional<std::filesystem::path> GalleryThumbnailProvider::thumbnailPath(const std::string& folder, bool calendar) const
{
    const auto name = GalleryScreen::thumbnailResource(folder, calendar);
    if (!name)
        return std::nullopt;
    return bundle_.url(*name, "png");
}

bool GalleryThumbnailProvider::hasShippedThumbnail(const std::string& folder, bool calendar) const
{
    return thumbnailPath(folder, calendar).has_value();
}

std::shared_ptr<const UI::Bitmap> GalleryThumbnailProvider::image(const std::string& folder, bool calendar) const
{
    const auto path = thumbnailPath(folder, calendar);
    if (!path)
        return nullptr;
    return UI::Bitmap::fromPNG(path->string());
}

std::shared_ptr<const UI::Bitmap> GalleryThumbnailProvider::thumbnail(const GameLevel& level, bool calendar)
{
    const std::string folder = level.levelFolder();
    if (auto shipped = image(folder, calendar))
        return shipped;
    // A folder that thumbnailResource refuses is not looked up in the cloud either. The cloud
    // request does not pass calendar on.
    if (!assets_ || !GalleryScreen::thumbnailResource(folder, false))
        return nullptr;
    try {
        const auto cloud = assets_->thumbnailImage(level.id());
        return cloud ? bitmapOf(*cloud) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

GalleryThumbnailModel::GalleryThumbnailModel(std::shared_ptr<GalleryThumbnailProvider> provider, Kit::MainQueue& queue, std::shared_ptr<Kit::TaskPool> pool)
    : thumbnail(queue)
    , thumbnailOpacity(queue, 0)
    , isWaiting(queue, true)
    , provider_(std::move(provider))
    , queue_(queue)
    , pool_(std::move(pool))
{
}

void GalleryThumbnailModel::loadThumbnail(const GameLevel& level)
{
    // The model must be owned by a shared_ptr, or this pointer is empty and nothing is published.
    // If the card goes away during the search, the result is dropped; the queue is held by plain
    // pointer and must outlive the job.
    const std::weak_ptr<GalleryThumbnailModel> weak = weak_from_this();
    pool_->post([weak, level, provider = provider_, queue = &queue_] {
        auto picture = provider ? provider->thumbnail(level) : nullptr;
        if (!picture)
            return;
        queue->post([weak, picture] {
            if (const auto self = weak.lock())
                self->thumbnail.set(picture);
        });
        queue->post([weak] {
            if (const auto self = weak.lock())
                self->isWaiting.set(false);
        });
        queue->post([weak] {
            if (const auto self = weak.lock())
                self->thumbnailOpacity.set(1);
        });
    });
}
