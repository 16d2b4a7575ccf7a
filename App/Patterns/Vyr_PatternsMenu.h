// Vyr::PatternsMenu: the app's menu host. The presenter puts its screens up here: the gallery
// menu is the menu's own tab view; a level's download screen is a one-page stand-in until that
// screen is built. The views are drawn over the game by the UI kit's host.
#pragma once

#include "GalleryTabs.h"
#include "MenuHost.h"
#include "View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Vyr
{

class PatternsMenu : public MenuHost, public std::enable_shared_from_this<PatternsMenu>
{
public:
	explicit PatternsMenu(GalleryPages pages);

	// The root view for the UI host: nothing while no screen is up.
	UI::View Body();
	bool IsShown() const { return fShown != nullptr; }
	const std::shared_ptr<const MenuScreen>& Shown() const { return fShown; }
	// Called whenever the shown screen changes, so that the window paints again.
	void SetChangeHandler(std::function<void()> changed) { fChanged = std::move(changed); }
	// The screen dismissed itself (Home, or a pattern chosen for play).
	void Dismissed();

	void present(std::shared_ptr<const MenuScreen> screen) override;
	void dismiss(const std::shared_ptr<const MenuScreen>& screen) override;
	std::optional<bool> controllerUserInteractionEnabled() const override { return fControllerFlag; }
	void setControllerUserInteractionEnabled(bool enabled) override { fControllerFlag = enabled; }
	// Whether the game's container takes controller input at all (absent: it takes none).
	void SetControllerFlag(std::optional<bool> flag) { fControllerFlag = flag; }

private:
	UI::View DownloadPage() const;
	void Changed();

	GalleryPages fPages;
	std::shared_ptr<const MenuScreen> fShown;
	std::optional<GalleryTabView> fGallery;
	// Each presentation starts with fresh view state.
	std::uint64_t fPresentations = 0;
	std::optional<bool> fControllerFlag;
	std::function<void()> fChanged;
};

} // namespace Vyr
