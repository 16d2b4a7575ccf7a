#include "Vyr_ServiceKits.h"

#include "Core/Vyr_Log.h"
#include "linux/Vyr_LinuxDeviceProfile.h"
#include "linux/Vyr_LinuxPlatform.h"

#include "ShareSheet.h"

namespace Vyr
{

void ConnectServiceKits(LinuxPlatform& platform, const LinuxDeviceProfile& profile,
	std::function<bool(const std::string& text)> clipboard)
{
	Kit::ShareSheet::Services services;
	services.copyText = std::move(clipboard);
	services.openURL = [&platform](const std::string& url)
	{ return platform.OpenURL(url.c_str()); };
	services.saveImage = [&platform](const std::string& path)
	{ return platform.SaveImageToPhotoLibrary(path.c_str()); };
	Kit::ShareSheet::shared().setServices(std::move(services));
	Kit::ShareSheet::shared().setTablet(profile.isTablet);
}

void AnswerOpenShareSheet()
{
	if (Kit::ShareSheet::shared().isOpen())
	{
		Vyr_Log("The share sheet is cancelled (no one to ask in a headless run)");
		Kit::ShareSheet::shared().cancel();
	}
}

} // namespace Vyr
