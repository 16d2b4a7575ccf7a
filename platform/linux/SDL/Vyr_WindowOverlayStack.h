// Vyr::WindowOverlayStack: several overlays over one window. The last added is on top: it
// hears events first and draws last.
#pragma once

#include "linux/SDL/Vyr_WindowOverlay.h"

#include <vector>

namespace Vyr
{

class WindowOverlayStack : public MWindowOverlay
{
public:
	// Not owned; each must outlive the stack's use.
	void Add(MWindowOverlay& overlay) { fOverlays.push_back(&overlay); }

	bool HandleEvent(const SDL_Event& event) override
	{
		for (auto it = fOverlays.rbegin(); it != fOverlays.rend(); ++it)
		{
			if ((*it)->HandleEvent(event))
			{
				return true;
			}
		}
		return false;
	}
	bool NeedsRedraw() const override
	{
		for (const MWindowOverlay* overlay : fOverlays)
		{
			if (overlay->NeedsRedraw())
			{
				return true;
			}
		}
		return false;
	}
	void Draw(int pixelWidth, int pixelHeight) override
	{
		for (MWindowOverlay* overlay : fOverlays)
		{
			overlay->Draw(pixelWidth, pixelHeight);
		}
	}

private:
	std::vector<MWindowOverlay*> fOverlays;
};

} // namespace Vyr
