// Vyr::LinuxWebPage: one web page shown by WPE WebKit off screen. Its frames come back as
// shared-memory pictures (premultiplied ARGB in native byte order, Cairo's ARGB32), its
// navigations are offered to the client before WebKit makes them, and the host's pointer,
// wheel and keys are handed on in page pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _WebKitWebView;

namespace Vyr
{

class LinuxWebEngine;

class LinuxWebPage
{
public:
	// What a page tells its owner; called on the main thread while the engine is pumped.
	class MClient
	{
	public:
		virtual ~MClient() = default;
		// A navigation WebKit is about to make; false refuses it. type: 0 link, 1 form,
		// 2 back or forward, 3 reload, 4 form resubmitted, 5 other.
		virtual bool WillNavigate(const std::string& url, int type) = 0;
		virtual void DidFinishLoading(const std::string& url) = 0;
		virtual void DidFailLoading(const std::string& url, const std::string& message, int code) = 0;
		// A new picture of the page.
		virtual void DidDrawFrame() {}
	};

	// WebKit's navigation types, as "urlRequest" numbers them.
	enum NavigationType
	{
		kLink = 0,
		kForm,
		kHistory,
		kReload,
		kFormResubmit,
		kOther,
	};

	// The page's size in pixels (at least 1 by 1). Pages are made by the engine.
	LinuxWebPage(LinuxWebEngine& engine, MClient& client, int width, int height);
	~LinuxWebPage();
	LinuxWebPage(const LinuxWebPage&) = delete;
	LinuxWebPage& operator=(const LinuxWebPage&) = delete;

	void LoadUrl(const std::string& url);
	// HTML text whose relative URLs resolve against baseUrl (none: about:blank).
	void LoadHtml(const std::string& html, const std::string& baseUrl);
	void Stop();
	bool GoBack();
	bool GoForward();
	void Reload();
	bool CanGoBack() const;
	bool CanGoForward() const;
	std::string GetUrl() const;
	// WebKit is loading (for up to ten seconds), or a finished load has not been drawn yet.
	bool IsBusy() const;

	// A new size in pixels; nothing when it is the page's size already.
	void SetSize(int width, int height);
	// Opaque white behind the page, or clear.
	void SetOpaque(bool opaque);
	// A WebKit setting by its property name ("enable-javascript"); false when WebKit has no
	// such setting or the value does not fit it.
	bool SetSetting(const char* name, bool flag);
	bool SetSetting(const char* name, double number);
	bool SetSetting(const char* name, const char* text);

	// The last picture; empty before the first.
	const std::vector<uint32_t>& GetPixels() const { return fPixels; }
	int GetFrameWidth() const { return fFrameWidth; }
	int GetFrameHeight() const { return fFrameHeight; }
	unsigned GetFrameSerial() const { return fFrameSerial; }

	// Input in page pixels: button 1 left, 2 right, 3 middle; wheel steps in pixels;
	// keys as XKB key symbols with the modifier bits of WPE's input.
	void PointerMotion(int x, int y);
	void PointerButton(int x, int y, int button, bool pressed);
	void Wheel(int x, int y, int dx, int dy);
	void Key(uint32_t keySymbol, bool pressed, uint32_t modifiers);

	// No more calls to the client (the owner is going).
	void Detach() { fClient = nullptr; }

private:
	struct Backend;
	friend struct PageSignals;

	void ShowFrame(const uint8_t* data, int width, int height, int stride);

	LinuxWebEngine& fEngine;
	MClient* fClient;
	Backend* fBackend;
	_WebKitWebView* fView = nullptr;
	std::vector<uint32_t> fPixels;
	int fWidth;
	int fHeight;
	int fFrameWidth = 0;
	int fFrameHeight = 0;
	unsigned fFrameSerial = 0;
	// Pictures from the web process drawing the page now.
	unsigned fProcessFrames = 0;
	bool fFailed = false;
	// What the load under way asked for, after its redirects.
	std::string fLoadingUrl;
	// A committed load waits for a picture of its content.
	bool fAwaitingFrame = false;
	int64_t fAwaitingSince = 0;
	int64_t fLoadingSince = 0;
	uint32_t fButtons = 0;
	uint32_t fModifiers = 0;
};

} // namespace Vyr
