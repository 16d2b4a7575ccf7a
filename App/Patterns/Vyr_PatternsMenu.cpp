/*
 * Holds at most one screen and turns it into the view drawn over the game. Presenting replaces the
 * screen, builds a gallery only for the gallery kind and raises the counter that Body puts in the
 * view's id, giving each presentation its own identity. Presenting and dismissing both end in the
 * change handler, if one is set.
 */
#include "Vyr_PatternsMenu.h"

#include "DownloadView.h"
#include "MenuScreenView.h"
#include "Views.h"

namespace Vyr
{

PatternsMenu::PatternsMenu(GalleryPages pages) :
	fPages(std::move(pages))
{
}

UI::View PatternsMenu::Body()
{
	if (!fShown)
	{
		return UI::EmptyView();
	}
	const std::string id = "menu-" + std::to_string(fPresentations);
	if (fShown->kind == MenuScreen::Kind::download)
	{
		return presentedScreen(UI::View(DownloadView::forScreen(*fShown, fPages.services())), fShown->blackBackground).id(id);
	}
	return presentedScreen(UI::View(*fGallery), fShown->blackBackground).id(id);
}

void PatternsMenu::present(std::shared_ptr<const MenuScreen> screen)
{
	fShown = std::move(screen);
	fGallery.reset();
	if (fShown && fShown->kind == MenuScreen::Kind::gallery)
	{
		fGallery.emplace(fShown->json, fPages);
	}
	++fPresentations;
	Changed();
}

void PatternsMenu::dismiss(const std::shared_ptr<const MenuScreen>& screen)
{
	// A late dismissal of a screen already replaced must not close the newer one.
	if (screen != fShown)
	{
		return;
	}
	fShown.reset();
	fGallery.reset();
	Changed();
}

void PatternsMenu::Dismissed()
{
	if (!fShown)
	{
		return;
	}
	fShown.reset();
	fGallery.reset();
	Changed();
}

void PatternsMenu::Changed()
{
	if (fChanged)
	{
		fChanged();
	}
}

} // namespace Vyr
