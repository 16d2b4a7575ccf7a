/*
 * Handles a tap on a pattern: it is played when it is on the device, otherwise its download is
 * requested. The checks and the request run as pool tasks that keep the view model alive, while
 * changes to published values go through onMain. Status reports of a download come back through
 * apply, which updates the shown items.
 */
#include <iostream>

#include "GalleryViewModel.h"

namespace {

// Rethrowing is the way to reach the exception behind the pointer; one not derived from
// std::exception has no text to give.
std::string describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

// Reads the published lists and writes them back whole, so another write in between would be lost;
// running on the main queue prevents that. Both lists are updated, whichever one the current
// gallery fills.
void GalleryViewModel::apply(const Status& status)
{
    setGalleryItems(GalleryItem::applyingStatus(status, galleryItems.get()));
    Sections sections;
    for (const auto& [title, items] : sectionedGalleryItems.get())
        sections.emplace(title, GalleryItem::applyingStatus(status, items));
    setSectionedGalleryItems(std::move(sections));
}

bool GalleryViewModel::isPatternAvailable(const std::string& folder)
{
    return environment_.gameLevelAssetsProvider->isPatternAvailable(folder);
}

bool GalleryViewModel::needsDownload(const std::string& folder)
{
    return !isPatternAvailable(folder);
}

GalleryViewModel::Status::State GalleryViewModel::downloadState(const std::string& folder)
{
    return statusOf(folder).state;
}

void GalleryViewModel::play(const std::string& folder)
{
    // Comes first on purpose: if it throws, dismiss is not set and the menu stays open.
    environment_.bridge->postMenuSelection(folder);
    onMain([](GalleryViewModel& model) { model.setDismiss(true); });
}

bool GalleryViewModel::isBlockedOffline(const GalleryItem& item)
{
    // Online nothing is blocked, and the check for the pattern is spared.
    if (!environment_.networkAvailability->isOffline())
        return false;
    try {
        return needsDownload(item.gameLevel.levelFolder());
    } catch (...) {
        // A check that fails counts as "not on the device", so the item is blocked.
        return true;
    }
}

void GalleryViewModel::open(const GalleryItem& item)
{
    environment_.pool->post([self = shared_from_this(), item] {
        const std::string folder = item.gameLevel.levelFolder();
        std::cout << folder << std::endl;
        bool available = false;
        try {
            available = self->isPatternAvailable(folder);
        } catch (...) {
            // Without an answer the tap does nothing: neither playing nor downloading would be
            // justified.
            return;
        }
        if (available) {
            try {
                self->play(folder);
            } catch (...) {
                // The menu stays open; the user can tap again.
            }
            return;
        }
        // A finished download whose pattern is gone again (damaged, removed) is fetched again
        // rather than played: the game would get nothing while the menu closed as if it had.
        switch (self->downloadState(folder).value) {
        case Status::State::none:
        case Status::State::canceled:
        case Status::State::error:
        case Status::State::complete:
        case Status::State::available:
            self->requestDownload(folder);
            return;
        // A download is already under way, so a second tap must not request it again.
        case Status::State::waiting:
        case Status::State::downloading:
            return;
        }
    });
}

void GalleryViewModel::requestDownload(const std::string& folder)
{
    environment_.pool->post([self = shared_from_this(), folder] {
        std::cout << folder << std::endl;
        // The callback holds the view model strongly, so it lives at least as long as the provider
        // keeps the callback.
        const auto report = [self](const Status& status) {
            self->environment_.pool->post([self, status] {
                // Status and progress change in one main-queue call, so no other main-queue work
                // runs between them.
                self->onMain([status](GalleryViewModel& model) {
                    model.apply(status);
                    model.setP(status.progress);
                });
            });
        };
        try {
            self->environment_.gameLevelAssetsProvider->requestLevelAssets(
                folder, report, GameLevelAssetsProvider::defaultPriority, GameLevelAssetsProvider::defaultPriority);
        } catch (...) {
            std::cout << describe(std::current_exception()) << std::endl;
            try {
                // The request failed, so the items are rebuilt with fresh statuses. This can throw
                // too, hence the inner catch: nothing may escape the task.
                self->refresh(true);
            } catch (...) {
                // The gallery keeps what it shows.
            }
        }
    });
}
