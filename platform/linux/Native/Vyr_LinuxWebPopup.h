// Vyr::LinuxWebPopup: the web popup of the Linux host, a WPE WebKit page drawn over the game
// and its native views: it opens the url (resolved against its base), asks the listener
// about every other navigation and reports failed loads, closing as the listener's answers
// say.
#pragma once

#include "Display/Objects/Vyr_PlatformWebPopup.h"
#include "linux/Web/Vyr_LinuxWebPage.h"

#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class LinuxNativeViews;

class LinuxWebPopup : public PlatformWebPopup, private LinuxWebPage::MClient
{
public:
	explicit LinuxWebPopup(LinuxNativeViews& views);
	~LinuxWebPopup() override;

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
	bool IsLoading() const { return fLoading; }
	// The page while open, else null.
	LinuxWebPage* GetPage() const { return fPage.get(); }

private:
	bool WillNavigate(const std::string& url, int type) override;
	void DidFinishLoading(const std::string& url) override;
	void DidFailLoading(const std::string& url, const std::string& message, int code) override;
	void DidDrawFrame() override;

	void Fail(const std::string& url, const std::string& message, int code);

	LinuxNativeViews& fViews;
	std::unique_ptr<LinuxWebPage> fPage;
	std::vector<std::string> fFolders;
	const Display* fDisplay = nullptr;
	std::string fBaseUrl;
	int fBaseDirectory = -1;
	std::string fLoadingUrl;
	Rect fScreenRect;
	bool fOpen = false;
	// The next navigation WebKit asks about is the url being opened (in WebKit's spelling).
	bool fOpening = false;
	bool fLoading = false;
	bool fHasBackground = true;
};

} // namespace Vyr
