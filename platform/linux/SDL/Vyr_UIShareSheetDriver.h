// Vyr::UIShareSheetDriver: the share sheet drawn over the game's window by the declarative UI
// kit, as the alerts are: the open sheet's activities and Cancel, at the bottom of the window
// (a tablet's sheet beside the point it was anchored to). Nothing waits for it: the choice is
// handed to the sheet on the next frame's turn, and the game draws on meanwhile.
#pragma once

#include <memory>

struct SDL_Window;

namespace Vyr
{

class MWindowOverlay;

class UIShareSheetDriver
{
public:
	UIShareSheetDriver();
	~UIShareSheetDriver();

	UIShareSheetDriver(const UIShareSheetDriver&) = delete;
	UIShareSheetDriver& operator=(const UIShareSheetDriver&) = delete;

	// On each frame's turn: hands on the choice made since the last turn, updates the views.
	void RunFrame();
	// What draws the sheet over the window; it lives no longer than the driver.
	std::unique_ptr<MWindowOverlay> MakeOverlay(SDL_Window* window);

private:
	struct Views;
	std::shared_ptr<Views> fViews;
};

} // namespace Vyr
