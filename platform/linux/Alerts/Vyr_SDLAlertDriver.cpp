/*
 * Shows each alert as one blocking SDL message box through Run and turns the chosen button into
 * the answer its caller needs. Present passes it to the alerts' Complete, while
 * PresentRuntimeError reduces it to a yes or no.
 */
#include "linux/Alerts/Vyr_SDLAlertDriver.h"

#include "Core/Vyr_Log.h"
#include "linux/Alerts/Vyr_LinuxAlerts.h"

#include <SDL.h>

#include <vector>

namespace Vyr
{

SDLAlertDriver::SDLAlertDriver(LinuxAlerts& alerts, SDL_Window* window) :
	fAlerts(alerts),
	fWindow(window)
{
}

int SDLAlertDriver::Run(const AlertRequest& alert, unsigned flags) const
{
	std::vector<SDL_MessageBoxButtonData> buttons;
	for (size_t i = 0; i < alert.buttonLabels.size(); ++i)
	{
		// The button's id is its label's position, so the chosen id is already the index Complete
		// expects. The text pointers borrow from the alert, which outlives the blocking call.
		buttons.push_back({0, int(i), alert.buttonLabels[i].c_str()});
	}
	const SDL_MessageBoxData box = {flags, fWindow, alert.title.c_str(), alert.message.c_str(), int(buttons.size()),
		buttons.data(), nullptr};
	int chosen = -1;
	if (SDL_ShowMessageBox(&box, &chosen) != 0)
	{
		Vyr_Log("WARNING: could not show the alert '%s': %s\n", alert.title.c_str(), SDL_GetError());
		// A box that could not be shown counts as closed, so Present still completes the alert, as
		// cancelled.
		return -1;
	}
	return chosen;
}

void SDLAlertDriver::Present(const AlertRequest& alert)
{
	const int chosen = Run(alert, SDL_MESSAGEBOX_INFORMATION);
	// Closing the box without a button cancels it, as if its first button were pressed.
	fAlerts.Complete(chosen < 0 ? 0 : chosen, chosen < 0);
}

bool SDLAlertDriver::PresentRuntimeError(const AlertRequest& alert)
{
	// Pressing a button means quit; closing the box does not.
	return Run(alert, SDL_MESSAGEBOX_ERROR) >= 0;
}

} // namespace Vyr
