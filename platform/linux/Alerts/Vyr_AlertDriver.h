// Vyr::MAlertDriver: what shows the host's alerts: message boxes on a windowed host, a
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
	// The runtime-error alert: true when the user chose to quit.
	virtual bool PresentRuntimeError(const AlertRequest& alert) = 0;
	virtual ~MAlertDriver() = default;
};

} // namespace Vyr
