// What a tap on a gallery card does: a lock alert, an offline alert, or the view model's open,
// which plays the pattern through the bridge or downloads it first.
#pragma once

#include "GalleryViewModel.h"

namespace GalleryScreen {

enum class TapOutcome { ignored,
    lockedAlert,
    offlineAlert,
    opened };

// Taps count only once the view model has activated the gallery.
TapOutcome itemTapped(GalleryViewModel& model, const Settings& settings, const GalleryItem& item);

} // namespace GalleryScreen
