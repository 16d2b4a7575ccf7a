// Vyr::LinuxWebViewObject: the native web view of the Linux host, a WPE WebKit page drawn
// where the object is. Every navigation WebKit is about to make is reported as a
// "urlRequest" event (URLs a page may not open are refused after it), each finished load as
// type "loaded", failures with their message and code. Its native properties are the keys
// of its page configuration, kept until the first load makes the page.
#pragma once

#include "linux/Native/Vyr_LinuxDisplayObject.h"
#include "linux/Native/Vyr_NativeValue.h"
#include "linux/Web/Vyr_LinuxWebPage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vyr
{

class MPlatform;

class LinuxWebViewObject : public LinuxDisplayObject, private LinuxWebPage::MClient
{
public:
	// "urlRequest" numbers navigations as the page does, and a finished load after them.
	static constexpr int kLoaded = LinuxWebPage::kOther + 1;

	LinuxWebViewObject(Vyr_Allocator* allocator, LinuxNativeViews& views, MPlatform& platform, const Rect& bounds);
	~LinuxWebViewObject() override;

	const LuaProxyVTable& GetProxyVTable() const override;
	void Prepare(const Display& display) override;
	int ValueForKey(lua_State* L, const char* key) const override;
	bool SetValueForKey(lua_State* L, const char* key, int valueIndex) override;
	int GetNativeProperty(lua_State* L, const char* key) override;
	bool SetNativeProperty(lua_State* L, const char* key, int valueIndex) override;

	// The page; null before the first load (or when WebKit cannot run here).
	LinuxWebPage* GetPage() const { return fPage.get(); }
	// The configuration's keys, or null once the first load has used it up.
	const NativeValue* GetConfiguration() const { return fConfiguration ? &*fConfiguration : nullptr; }
	bool IsLoading() const { return fLoading; }
	// The activity overlay shows while a requested page loads.
	bool IsShowingActivity() const { return fShowingActivity; }
	bool Bounces() const { return fBounces; }

private:
	bool WillNavigate(const std::string& url, int type) override;
	void DidFinishLoading(const std::string& url) override;
	void DidFailLoading(const std::string& url, const std::string& message, int code) override;
	void DidDrawFrame() override { Changed(); }

	// The page, made on first use with the configuration, which it uses up.
	LinuxWebPage* Page();
	void ShowActivity(bool shown);
	void Open(const std::string& url);
	std::string BaseFrom(lua_State* L, int index) const;

	static LinuxWebViewObject* Receiver(lua_State* L);
	static int Request(lua_State* L);
	static int Load(lua_State* L);
	static int Stop(lua_State* L);
	static int Back(lua_State* L);
	static int Forward(lua_State* L);
	static int Reload(lua_State* L);
	static int Resize(lua_State* L);
	static int DeleteCookies(lua_State* L);

	MPlatform& fPlatform;
	std::unique_ptr<LinuxWebPage> fPage;
	std::vector<std::string> fFolders;
	// The URL asked for by request(): refusing it is reported as its failure.
	std::string fRequestedUrl;
	bool fLoading = false;
	bool fShowingActivity = false;
	bool fBounces = true;
	std::optional<NativeValue> fConfiguration = NativeValue::MakeDictionary({});
};

} // namespace Vyr
