// Vyr::LinuxAlerts: the native alerts of the Linux host, one open at a time; their answers
// reach the script's listener as "completion" events with a 1-based index.
#pragma once

#include "linux/Alerts/Vyr_HeadlessAlertDriver.h"

#include <cstdint>
#include <memory>

namespace Vyr
{

class LuaResource;

class LinuxAlerts
{
public:
	LinuxAlerts();
	~LinuxAlerts();

	// Replaces the driver; the headless driver is the default.
	void SetDriver(MAlertDriver* driver) { fDriver = driver != nullptr ? driver : &fHeadless; }
	MAlertDriver& GetDriver() const { return *fDriver; }

	// Null while another alert is open. Takes the listener (which may be null).
	void* Show(const char* title, const char* message, const char** buttonLabels, int count, LuaResource* listener);
	// Closes the open alert as cancelled with the 0-based button index; other handles are ignored.
	void Cancel(void* alert, int buttonIndex);
	// The driver's answer: the 0-based button pressed.
	void Complete(int buttonIndex, bool cancelled);
	bool HasOpenAlert() const { return fOpen != nullptr; }
	// What the open alert shows; null when none is open.
	const AlertRequest* GetOpenAlert() const;

	// Shows the runtime-error alert; true when the user chose to quit.
	bool ShowRuntimeError(const char* title, const char* message);

private:
	struct OpenAlert;

	HeadlessAlertDriver fHeadless;
	MAlertDriver* fDriver;
	std::unique_ptr<OpenAlert> fOpen;
	uintptr_t fSerial = 0;
};

} // namespace Vyr
