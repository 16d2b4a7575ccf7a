/*
 * Turns a picked carousel item into state changes for the Today page. The choice is made on the
 * task pool and its changes go back to the main queue one by one, each through a weak reference,
 * so a model that is gone by then is skipped. The model must be owned by a shared_ptr, or
 * weak_from_this yields nothing and the pick has no effect.
 */
#include "TodayViewModel.h"

#include <cstdio>
#include <functional>
#include <vector>

TodayViewModel::TodayViewModel(Kit::MainQueue& queue, std::shared_ptr<Kit::TaskPool> pool)
    : galleryMode(queue, false)
    , selectedCarouselIndex(queue)
    , galleryOption(queue, GalleryOption::allPatterns)
    , queue_(queue)
    , pool_(std::move(pool))
{
}

void TodayViewModel::selectCarouselItem(const TodayInfo::Carousel::CarouselItem& item, int index)
{
    pool_->post([weak = weak_from_this(), item, index, queue = &queue_] {
        const auto self = weak.lock();
        if (!self)
            return;
        using Change = std::function<void(TodayViewModel&)>;
        std::vector<Change> changes;
        if (self->selectedCarouselIndex.get()) {
            changes.push_back([](TodayViewModel& model) { model.setSelectedCarouselIndex(std::nullopt); });
            changes.push_back([](TodayViewModel& model) { model.setGalleryMode(false); });
            changes.push_back([](TodayViewModel& model) { model.setGalleryOption(GalleryOption::allPatterns); });
        } else {
            // An item with both a search and a list ends on the list, since that change is queued
            // later; with neither, the option stays as it was.
            if (item.search) {
                std::printf("search\n");
                changes.push_back([](TodayViewModel& model) { model.setGalleryOption(GalleryOption::search); });
            }
            if (item.list)
                changes.push_back([ids = *item.list](TodayViewModel& model) { model.setGalleryOption(GalleryOption::listOf(ids)); });
            changes.push_back([index](TodayViewModel& model) { model.setSelectedCarouselIndex(index); });
            changes.push_back([](TodayViewModel& model) { model.setGalleryMode(true); });
        }
        // One main-queue step per change, in order.
        for (auto& change : changes) {
            queue->post([weak, change = std::move(change)] {
                if (const auto model = weak.lock())
                    change(*model);
            });
        }
    });
}
