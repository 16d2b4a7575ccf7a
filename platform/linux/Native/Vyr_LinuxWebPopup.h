// Vyr::LinuxWebPopup: the web popup of the Linux host over the page loader: it opens the
// url (resolved against its base), asks the listener about every other navigation, and
// reports failed loads, closing as the listener's answers say.
#pragma once

#include "Display/Objects/Vyr_PlatformWebPopup.h"
#include "linux/Native/Vyr_LinuxWebContent.h"

#include <string>

namespace Vyr
{

class LinuxWebPopup : public PlatformWebPopup
{
public:
	bool ValueForKey(lua_State* L, const char* key) const override;
	bool SetValueForKey(lua_State* L, const char* key, int valueIndex) override;
	void Show(MPlatform& platform, const char* url) override;
	bool Close() override;
	void Preload(const Display& display) override;

	bool IsOpen() const { return fOpen; }
	// The URL last opened (after resolving) and the popup's rectangle in screen pixels.
	const std::string& GetLoadingUrl() const { return fLoadingUrl; }
	const Rect& GetScreenRect() const { return fScreenRect; }
	bool HasBackground() const { return fHasBackground; }
	const LinuxWebContent& GetContent() const { return fContent; }

	// The user follows a link in the page (a test's or the host's click); false when the
	// navigation was cancelled.
	bool Navigate(const std::string& url);

private:
	void Load(const std::string& url);

	LinuxWebContent fContent;
	const Display* fDisplay = nullptr;
	std::string fBaseUrl;
	int fBaseDirectory = -1;
	std::string fLoadingUrl;
	Rect fScreenRect;
	bool fOpen = false;
	bool fHasBackground = true;
};

} // namespace Vyr
