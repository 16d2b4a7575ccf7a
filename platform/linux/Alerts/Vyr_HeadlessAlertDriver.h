// Vyr::HeadlessAlertDriver: the alerts of a run without a window: it records what it was
// asked to show and leaves the answer to whoever drives the run (a test).
#pragma once

#include "linux/Alerts/Vyr_AlertDriver.h"

namespace Vyr
{

class HeadlessAlertDriver : public MAlertDriver
{
public:
	void Present(const AlertRequest& alert) override { presented.push_back(alert); }
	void Dismiss() override {}
	bool PresentRuntimeError(const AlertRequest& alert) override
	{
		runtimeErrors.push_back(alert);
		return quitOnRuntimeError;
	}

	std::vector<AlertRequest> presented;
	std::vector<AlertRequest> runtimeErrors;
	bool quitOnRuntimeError = false;
};

} // namespace Vyr
