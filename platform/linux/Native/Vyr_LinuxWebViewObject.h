// Vyr::LinuxWebViewObject: the native web view of the Linux host, over the page loader:
// every navigation is reported as a "urlRequest" event, each finished load as type "loaded",
// failures with their message and code. Its native properties are the keys of its page
// configuration, which is kept (and only recorded: there is no browser engine) until the
// first page or text is loaded.
#pragma once

#include "linux/Native/Vyr_LinuxDisplayObject.h"
#include "linux/Native/Vyr_LinuxWebContent.h"
#include "linux/Native/Vyr_NativeValue.h"

#include <optional>

namespace Vyr
{

class MPlatform;

class LinuxWebViewObject : public LinuxDisplayObject
{
public:
	// Navigation types of "urlRequest".
	enum NavigationType
	{
		kLink = 0,
		kForm,
		kHistory,
		kReload,
		kFormResubmit,
		kOther,
		kLoaded,
	};

	LinuxWebViewObject(Vyr_Allocator* allocator, LinuxNativeViews& views, MPlatform& platform, const Rect& bounds);

	const LuaProxyVTable& GetProxyVTable() const override;
	int ValueForKey(lua_State* L, const char* key) const override;
	bool SetValueForKey(lua_State* L, const char* key, int valueIndex) override;
	int GetNativeProperty(lua_State* L, const char* key) override;
	bool SetNativeProperty(lua_State* L, const char* key, int valueIndex) override;

	const LinuxWebContent& GetContent() const { return fContent; }
	// The configuration's keys, or null once the first load has used it up.
	const NativeValue* GetConfiguration() const { return fConfiguration ? &*fConfiguration : nullptr; }
	bool IsLoading() const { return fLoading; }
	bool Bounces() const { return fBounces; }

	// A navigation of the given type, as a click in the page makes it: a relative url
	// follows the current page.
	void Navigate(const std::string& url, int type);

private:
	void Finish(const std::string& url, const LinuxWebContent::Result& result);
	void Open(const std::string& url, int type);
	// The page is made on the first load and takes the configuration with it.
	void UseConfiguration() { fConfiguration.reset(); }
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
	LinuxWebContent fContent;
	bool fLoading = false;
	bool fBounces = true;
	std::optional<NativeValue> fConfiguration = NativeValue::MakeDictionary({});
};

} // namespace Vyr
