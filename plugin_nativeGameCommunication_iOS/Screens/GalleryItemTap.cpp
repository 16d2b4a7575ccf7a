/*
 * Sorts a tap into one outcome by checks in a fixed order, so a locked item that is also blocked
 * offline reports the lock, and only an item passing all checks is opened.
 */
#include "GalleryItemTap.h"

#include "GalleryScreenRules.h"

namespace GalleryScreen {

TapOutcome itemTapped(GalleryViewModel& model, const Settings& settings, const GalleryItem& item)
{
    if (!model.galleryActive.get())
        return TapOutcome::ignored;
    if (isLocked(settings, item.id))
        return TapOutcome::lockedAlert;
    if (model.isBlockedOffline(item))
        return TapOutcome::offlineAlert;
    model.open(item);
    return TapOutcome::opened;
}

} // namespace GalleryScreen
