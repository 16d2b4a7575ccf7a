#include "MenuScreenView.h"

#include "DownloadView.h"

UI::View menuScreenView(const MenuScreen& screen, const GalleryPages& pages)
{
    if (screen.kind == MenuScreen::Kind::download)
        return UI::View(DownloadView::forScreen(screen, pages.services()));
    return UI::View(GalleryTabView(screen.json, pages));
}
