// Vyr::UIAlertDriver: the windowed host's alerts and runtime-error reports, drawn over the
// game by the declarative UI kit. Nothing waits for them: a button pressed is handed to the
// alerts on the next frame's turn, so the script's listener runs after the call that showed
// the alert returned, and the game draws on meanwhile. The error report shows the message
// and the traceback wrapped to the window (long words too), scrolled with a line that says
// so when they are longer than it; its button ends the game.
#pragma once

#include "linux/Alerts/Vyr_AlertDriver.h"

#include <functional>
#include <memory>

struct SDL_Window;

namespace Vyr
{

class LinuxAlerts;
class MWindowOverlay;

class UIAlertDriver : public MAlertDriver
{
public:
	explicit UIAlertDriver(LinuxAlerts& alerts);
	~UIAlertDriver() override;

	UIAlertDriver(const UIAlertDriver&) = delete;
	UIAlertDriver& operator=(const UIAlertDriver&) = delete;

	void Present(const AlertRequest& alert) override;
	void Dismiss() override;
	bool PresentRuntimeError(const AlertRequest& alert) override;

	// Runs once when a report first comes up, on the frame's turn after the error (the host
	// suspends the game there, outside the script that failed).
	void SetReportHandler(std::function<void()> shown) { fReportShown = std::move(shown); }
	// The report's button: the game ends.
	void SetQuitHandler(std::function<void()> quit) { fQuit = std::move(quit); }

	// On each frame's turn: hands on the answer given since the last turn and brings the
	// views up to date.
	void RunFrame();
	// What draws the alerts over the window; it lives no longer than the driver.
	std::unique_ptr<MWindowOverlay> MakeOverlay(SDL_Window* window);

	bool HasReportedError() const;

private:
	struct Views;

	LinuxAlerts& fAlerts;
	// Shared with the overlay, which may outlive the driver's use of it.
	std::shared_ptr<Views> fViews;
	std::function<void()> fReportShown;
	std::function<void()> fQuit;
};

} // namespace Vyr
