// The Today page's state beside its view: gallery mode, the carousel item that opened it, what the
// inline gallery shows, and the look and content of the full-screen gallery. Its published values
// change on the main queue.
#pragma once

#include <memory>
#include <optional>

#include "GalleryOption.h"
#include "MainQueue.h"
#include "Published.h"
#include "SheetContainer.h"
#include "TaskPool.h"
#include "TodayInfo.h"

class TodayViewModel : public std::enable_shared_from_this<TodayViewModel> {
public:
    TodayViewModel(Kit::MainQueue& queue, std::shared_ptr<Kit::TaskPool> pool);

    Kit::Published<bool> galleryMode;
    Kit::Published<std::optional<int>> selectedCarouselIndex;
    Kit::Published<GalleryOption> galleryOption;
    std::optional<SheetContainerSettings> presentedGallerySettings;
    GalleryOption presentedGalleryOption = GalleryOption::search;

    // On the main queue.
    void setGalleryMode(bool mode) { galleryMode.set(mode); }
    void setSelectedCarouselIndex(std::optional<int> index) { selectedCarouselIndex.set(index); }
    void setGalleryOption(GalleryOption option) { galleryOption.set(std::move(option)); }

    // Returns at once. Later, one main-queue step per change: out of gallery mode when an item
    // opened it (whichever item this is), else into the gallery of the item's list or search.
    void selectCarouselItem(const TodayInfo::Carousel::CarouselItem& item, int index);

private:
    Kit::MainQueue& queue_;
    std::shared_ptr<Kit::TaskPool> pool_;
};
