// Vyr::ControllerGate: an overlay that draws nothing and keeps game-controller presses and
// motion from the game while the menu has the controllers (the menu host's interaction flag).
// Releases and connections always pass, so the game never keeps a button held or loses track
// of a controller.
#pragma once

#include "linux/SDL/Vyr_WindowOverlay.h"

#include <functional>

namespace Vyr
{

class ControllerGate : public MWindowOverlay
{
public:
	explicit ControllerGate(std::function<bool()> menuHasControllers) :
		fMenuHasControllers(std::move(menuHasControllers))
	{
	}

	bool HandleEvent(const SDL_Event& event) override
	{
		switch (event.type)
		{
		case SDL_CONTROLLERBUTTONDOWN:
		case SDL_CONTROLLERAXISMOTION:
		case SDL_JOYBUTTONDOWN:
		case SDL_JOYAXISMOTION:
		case SDL_JOYHATMOTION:
		case SDL_JOYBALLMOTION:
			return fMenuHasControllers && fMenuHasControllers();
		default:
			return false;
		}
	}
	bool NeedsRedraw() const override { return false; }
	void Draw(int, int) override {}

private:
	std::function<bool()> fMenuHasControllers;
};

} // namespace Vyr
