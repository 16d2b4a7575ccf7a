// The URL the player was started with (--url): it is in the launch arguments main sees,
// and, when the app's settings list its scheme, it opens the app as an "applicationOpen"
// system event once the first frame has run.
#pragma once

#include <string>

namespace Vyr
{

class LinuxBundleSettings;
class Runtime;

// Before the run loop begins.
void PushLaunchUrl(Runtime& runtime, const std::string& url);
// After the first frame.
void OpenLaunchUrl(Runtime& runtime, const LinuxBundleSettings& settings, const std::string& url);

} // namespace Vyr
