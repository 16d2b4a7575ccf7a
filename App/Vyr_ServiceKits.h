// The service plug-ins' kits joined to this host: the share sheet's activities open links with
// the platform's opener, save images into its photo folder and copy text to the clipboard the
// host gives (a headless run only records it); a tablet profile shows the sheet as a popover.
// Resource packs are the game folder's (or those of the folder ORVANE_RESOURCE_PACKS names),
// copied into the app's support folder.
#pragma once

#include <functional>
#include <string>

namespace Vyr
{

class LinuxPlatform;
class MPlatform;
class Runtime;
struct LinuxDeviceProfile;

void ConnectServiceKits(LinuxPlatform& platform, const LinuxDeviceProfile& profile,
	std::function<bool(const std::string& text)> clipboard = nullptr);
// The packs' copies go on in the background from now on (tests step them themselves).
void StartResourcePackCopies();
// Before the run loop: opens the notification schedule in the app's support folder, then puts
// what the application delegates answer for the launch options into the launch arguments.
void PushDelegateLaunchArguments(Runtime& runtime, MPlatform& platform);
// The application delegates hear of the main chunk and of the runtime's end.
void DelegatesDidLoadMain(const Runtime& runtime);
void DelegatesWillDestroy();
// While it lives, a desktop notification the user clicks first runs `foreground` (which brings
// the game's window forward), then reaches the game.
class NotificationForeground
{
public:
	explicit NotificationForeground(std::function<void()> foreground);
	~NotificationForeground();
	NotificationForeground(const NotificationForeground&) = delete;
	NotificationForeground& operator=(const NotificationForeground&) = delete;
};
// Headless: a share sheet still open on the frame's turn after it came up is cancelled, as the log says.
void AnswerOpenShareSheet();

} // namespace Vyr
