// Vyr::MWindowOverlay: something the windowed host draws over the engine's frame (a UI
// painted into an RGBA texture) and that hears the window's input before the engine.
#pragma once

#include <SDL.h>

namespace Vyr
{

class MWindowOverlay
{
public:
	// True when the overlay consumed the event; the engine then does not hear it.
	virtual bool HandleEvent(const SDL_Event& event) = 0;
	// True when the overlay changed, so the engine's frame is drawn again under it.
	virtual bool NeedsRedraw() const = 0;
	// Called with the window's context current, after the engine drew its frame and
	// before it is presented; the size is the drawable's, in pixels.
	virtual void Draw(int pixelWidth, int pixelHeight) = 0;
	virtual ~MWindowOverlay() = default;
};

} // namespace Vyr
