// Vyr::NativeViewsOverlay: the native views drawn over the game's window, and the window's
// input for them: a click on a text object gives it the keyboard, SDL's text input and the
// editing keys go to it; a plug-in's view hears the pointer over its frame and, when it took
// the focus, the keys and text; a click on a web page (the popup's or a web view's) gives it
// the mouse, the wheel and the keys until a click elsewhere or Escape; Escape closes the
// full-screen video player.
#pragma once

#include "linux/SDL/Vyr_OverlayTexture.h"
#include "linux/SDL/Vyr_WindowOverlay.h"

#include <cstdint>
#include <vector>

namespace Vyr
{

class LinuxPlatform;

class NativeViewsOverlay : public MWindowOverlay
{
public:
	explicit NativeViewsOverlay(LinuxPlatform& platform);

	bool HandleEvent(const SDL_Event& event) override;
	bool NeedsRedraw() const override;
	void Draw(int pixelWidth, int pixelHeight) override;

	// Window points to the views' pixels (the drawable may be larger than the window).
	void SetPixelsPerPoint(float scale) { fPixelsPerPoint = scale > 0.0f ? scale : 1.0f; }

private:
	bool HandleKey(const SDL_KeyboardEvent& key);
	// The pointer moved to screen pixels (x, y): to the view that took the press, else heard by
	// the view under it; true when the game must not see it.
	bool HandleMotion(float x, float y);
	// The window's input for the web pages; true when a page took it.
	bool HandleWebEvent(const SDL_Event& event);

	LinuxPlatform& fPlatform;
	OverlayTexture fTexture;
	std::vector<uint8_t> fPixels;
	unsigned fDrawnGeneration = ~0u;
	unsigned fDrawnVideoSerial = ~0u;
	// The Escape that gave the keys back from a page: its release is the page's too.
	bool fEscapeFromPage = false;
	bool fShowing = false;
	float fPixelsPerPoint = 1.0f;
};

} // namespace Vyr
