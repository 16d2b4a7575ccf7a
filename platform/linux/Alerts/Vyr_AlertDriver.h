// Vyr::MAlertDriver: what shows the host's alerts: drawn over the game on a windowed host, a
// recording stand-in in headless runs. It answers an alert through the alerts' Complete.
#pragma once

#include <string>
#include <vector>

namespace Vyr
{

struct AlertRequest
{
	std::string title;
	std::string message;
	std::vector<std::string> buttonLabels;
};

class MAlertDriver
{
public:
	// The alert may be answered during the call or later.
	virtual void Present(const AlertRequest& alert) = 0;
	// The script closed the open alert (its answer is given already): it leaves the screen.
	virtual void Dismiss() = 0;
	// The runtime-error alert: true when the user chose to quit during the call. A driver
	// that shows it without waiting answers false and quits, when asked to, later.
	virtual bool PresentRuntimeError(const AlertRequest& alert) = 0;
	virtual ~MAlertDriver() = default;
};

} // namespace Vyr
