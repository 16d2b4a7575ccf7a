// The view a menu host shows for a screen the presenter built: the gallery menu with its tabs, or
// the download screen.
#pragma once

#include "GalleryTabs.h"
#include "MenuScreen.h"
#include "View.h"

UI::View menuScreenView(const MenuScreen& screen, const GalleryPages& pages);
