// Vyr::UIWindowOverlay: a declarative UI host drawn over the game's window. While the kit
// shows something (its `active` test answers true) it takes the pointer, wheel, keys and text,
// so the game below hears none of them; otherwise it draws nothing and lets every event
// through. A press the game heard begin ends in the game, even if the kit came up meanwhile.
#pragma once

#include "linux/SDL/Vyr_OverlayTexture.h"
#include "linux/SDL/Vyr_WindowOverlay.h"

#include <functional>

namespace UI
{
class Host;
}

namespace Vyr
{

class UIWindowOverlay : public MWindowOverlay
{
public:
	// The host and the window outlive the overlay; null `active` means always shown.
	UIWindowOverlay(UI::Host& host, SDL_Window* window, std::function<bool()> active = nullptr);

	bool HandleEvent(const SDL_Event& event) override;
	bool NeedsRedraw() const override;
	void Draw(int pixelWidth, int pixelHeight) override;

	bool IsShown() const { return fShown; }
	// The host changed outside the overlay's input (its owner updated it): draw again.
	void MarkStale() { fStale = true; }

private:
	bool IsActive() const { return !fActive || fActive(); }
	// Drawable pixels per window point.
	double PixelScale() const;

	UI::Host& fHost;
	SDL_Window* fWindow;
	std::function<bool()> fActive;
	OverlayTexture fTexture;
	bool fShown = false;
	bool fStale = false;
	bool fPressInKit = false;
	bool fPressInGame = false;
	int fWidth = 0;
	int fHeight = 0;
};

} // namespace Vyr
