#include "Vyr_PatternsMenu.h"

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
		return DownloadPage().id(id);
	}
	return UI::View(*fGallery).id(id);
}

UI::View PatternsMenu::DownloadPage() const
{
	const std::string level = fShown->levelId;
	const auto post = fPages.post;
	std::weak_ptr<const PatternsMenu> weak = weak_from_this();
	return UI::VStack(UI::Text("Level " + level).id("download-title"),
		UI::Button("Home",
			[post, weak]
			{
				post("", "home");
				if (auto self = std::const_pointer_cast<PatternsMenu>(weak.lock()))
				{
					self->Dismissed();
				}
			})
			.id("download-home"))
		.padding()
		.maxFrame()
		.background(fShown->blackBackground ? UI::Color::black() : UI::Color::whiteColor());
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
