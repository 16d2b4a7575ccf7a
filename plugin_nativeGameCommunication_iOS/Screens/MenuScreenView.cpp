/*
 * Puts a screen over a full background: menuScreenView picks the download or gallery view by kind,
 * and presentedScreen wraps it in PresentedScreen, which chooses and paints the background when it
 * is drawn.
 */
#include "MenuScreenView.h"

#include "Context.h"
#include "DownloadView.h"
#include "Views.h"

namespace {

struct PresentedScreen {
    UI::View screen;
    bool blackBackground = false;

    UI::View body(UI::Context& context) const
    {
        const bool dark = context.environment().isDark();
        // The condition groups as (blackBackground || dark), so a light scheme still gets black
        // when the screen asks for it.
        const UI::Color background = blackBackground || dark ? UI::Color::black() : UI::Color::whiteColor();
        return UI::ZStack(UI::Fill(background).ignoresSafeArea().id("presenter-background"), UI::View(screen).maxFrame());
    }
};

} // namespace

UI::View presentedScreen(UI::View screen, bool blackBackground)
{
    return UI::View(PresentedScreen { std::move(screen), blackBackground });
}

UI::View menuScreenView(const MenuScreen& screen, const GalleryPages& pages)
{
    if (screen.kind == MenuScreen::Kind::download)
        return presentedScreen(UI::View(DownloadView::forScreen(screen, pages.services())), screen.blackBackground);
    return presentedScreen(UI::View(GalleryTabView(screen.json, pages)), screen.blackBackground);
}
