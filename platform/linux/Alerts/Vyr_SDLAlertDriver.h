// Vyr::SDLAlertDriver: alerts as SDL message boxes for the windowed host. A message box
// blocks until it is answered, so the answer reaches the alerts before Present returns.
#pragma once

#include "linux/Alerts/Vyr_AlertDriver.h"

struct SDL_Window;

namespace Vyr
{

class LinuxAlerts;

class SDLAlertDriver : public MAlertDriver
{
public:
	// The window is the boxes' parent; null shows them on their own.
	SDLAlertDriver(LinuxAlerts& alerts, SDL_Window* window);

	void Present(const AlertRequest& alert) override;
	bool PresentRuntimeError(const AlertRequest& alert) override;

private:
	// The 0-based button chosen, -1 when the box was closed without one.
	int Run(const AlertRequest& alert, unsigned flags) const;

	LinuxAlerts& fAlerts;
	SDL_Window* fWindow;
};

} // namespace Vyr
