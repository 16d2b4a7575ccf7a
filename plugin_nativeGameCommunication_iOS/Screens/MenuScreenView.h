// The view a menu host shows for a screen the presenter built: the gallery menu with its tabs, or
// the download screen, over the presenter's opaque background.
#pragma once

#include "GalleryTabs.h"
#include "MenuScreen.h"
#include "View.h"

UI::View menuScreenView(const MenuScreen& screen, const GalleryPages& pages);

// A presented screen over the background its hosting controller gives it: black for the gallery
// menu, the colour scheme's opaque background otherwise, so the game never shows through.
UI::View presentedScreen(UI::View screen, bool blackBackground);
