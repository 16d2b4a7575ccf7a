// The page's back end is WPE's exportable FDO view: WebKit hands each frame over as a
// shared-memory buffer, which is copied and released at once, and the next frame is asked
// for. The export's callbacks reach the page through a small record that outlives it, as
// WebKit may free the back end after the page is gone.
#include "linux/Web/Vyr_LinuxWebPage.h"

#include "linux/Web/Vyr_LinuxWebEngine.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <cstring>

namespace Vyr
{

// Serves as the callback data of both the export and WebKit's view back end. WebKit's side owns
// it: DestroyBackend deletes it, while the page's destructor just clears the page pointer.
struct LinuxWebPage::Backend
{
	wpe_view_backend_exportable_fdo* exportable = nullptr;
	LinuxWebPage* page = nullptr;
};

struct PageSignals
{
	static void ExportShm(void* data, wpe_fdo_shm_exported_buffer* exported)
	{
		auto* backend = static_cast<LinuxWebPage::Backend*>(data);
		wl_shm_buffer* buffer = wpe_fdo_shm_exported_buffer_get_shm_buffer(exported);
		if (backend->page && buffer)
		{
			// The begin and end calls must bracket the whole read, as libwayland guards there
			// against a client that shrinks its memory pool meanwhile.
			wl_shm_buffer_begin_access(buffer);
			backend->page->ShowFrame(static_cast<const uint8_t*>(wl_shm_buffer_get_data(buffer)),
				wl_shm_buffer_get_width(buffer), wl_shm_buffer_get_height(buffer), wl_shm_buffer_get_stride(buffer));
			wl_shm_buffer_end_access(buffer);
		}
		// Done with or without a copy: the release gives the buffer back to the web process, and
		// the frame-complete lets it draw the next one. ShowFrame must therefore have copied the
		// pixels by now.
		wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(backend->exportable, exported);
		wpe_view_backend_exportable_fdo_dispatch_frame_complete(backend->exportable);
	}

	static void DestroyBackend(void* data)
	{
		auto* backend = static_cast<LinuxWebPage::Backend*>(data);
		wpe_view_backend_exportable_fdo_destroy(backend->exportable);
		delete backend;
	}

	// TRUE tells WebKit that the decision was made here, FALSE leaves it to the default handling.
	// A navigation or new window is put to WillNavigate; without a client it is refused.
	static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
		gpointer data)
	{
		auto* page = static_cast<LinuxWebPage*>(data);
		if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
		{
			// What WebKit cannot show (a download) is not saved anywhere.
			if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
			{
				webkit_policy_decision_ignore(decision);
				return TRUE;
			}
			return FALSE;
		}
		WebKitNavigationAction* action =
			webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
		const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
		const std::string url = uri ? uri : "";
		const int navigation = int(webkit_navigation_action_get_navigation_type(action));
		// A new window's page opens in this one, after the same question.
		const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
		const bool allowed = page->fClient && page->fClient->WillNavigate(url, navigation);
		if (allowed && !newWindow)
		{
			webkit_policy_decision_use(decision);
		}
		else
		{
			webkit_policy_decision_ignore(decision);
			if (allowed && page->fView)
			{
				webkit_web_view_load_uri(page->fView, url.c_str());
			}
		}
		return TRUE;
	}

	// Follows a load through its stages. A start clears the failure and restarts the time limit, a
	// redirect changes just the URL, a commit begins the wait for a picture, and a finish reports
	// success unless fFailed was set in between.
	static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
	{
		auto* page = static_cast<LinuxWebPage*>(data);
		if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED)
		{
			if (event == WEBKIT_LOAD_STARTED)
			{
				page->fFailed = false;
				page->fLoadingSince = g_get_monotonic_time();
			}
			const char* uri = webkit_web_view_get_uri(view);
			page->fLoadingUrl = uri ? uri : "";
		}
		else if (event == WEBKIT_LOAD_COMMITTED)
		{
			// WebKit answers a port it refuses (one of another protocol's) with an empty page in
			// its place, and no failure of its own.
			const char* uri = webkit_web_view_get_uri(view);
			// An about:blank asked for on purpose is not caught, since fLoadingUrl is then no http
			// or https address.
			if (uri && std::strcmp(uri, "about:blank") == 0 && IsNetworkUrl(page->fLoadingUrl))
			{
				page->fFailed = true;
				if (page->fClient)
				{
					page->fClient->DidFailLoading(page->fLoadingUrl, "Not allowed to use restricted network port",
						int(WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT));
				}
				// Leaves before the wait for a picture begins; fFailed then keeps the finished
				// event from reporting success.
				return;
			}
			page->fAwaitingFrame = true;
			page->fAwaitingSince = g_get_monotonic_time();
		}
		else if (event == WEBKIT_LOAD_FINISHED && !page->fFailed)
		{
			// Gives a picture still awaited a fresh second, counted from the end of the load.
			page->fAwaitingSince = g_get_monotonic_time();
			const char* uri = webkit_web_view_get_uri(view);
			if (page->fClient)
			{
				page->fClient->DidFinishLoading(uri ? uri : "");
			}
		}
	}

	static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
	{
		auto* page = static_cast<LinuxWebPage*>(data);
		// Set for a superseded load too: WebKit sends the finished event after a failure as well,
		// and LoadChanged must not report that as success.
		page->fFailed = true;
		// A load given up for the next one, or for a navigation refused, is no failure of the page.
		const bool superseded = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
			g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
		if (!superseded && page->fClient)
		{
			page->fClient->DidFailLoading(uri ? uri : "", error->message, error->code);
		}
		// WebKit shows its own error page otherwise.
		return TRUE;
	}

	// A web process that dies takes the page with it: the page's load fails, and the next
	// load starts a new process.
	static void ProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data)
	{
		auto* page = static_cast<LinuxWebPage*>(data);
		if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
		{
			return;
		}
		page->fFailed = true;
		// The dead process will draw nothing more, so IsBusy must not wait for it. The count
		// restarts because ShowFrame discounts the first picture of a process.
		page->fAwaitingFrame = false;
		page->fProcessFrames = 0;
		const char* uri = webkit_web_view_get_uri(view);
		const std::string url = uri && *uri ? uri : page->fLoadingUrl;
		if (page->fClient)
		{
			page->fClient->DidFailLoading(url,
				reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the web process ran out of memory"
																   : "the web process crashed",
				-1);
		}
	}

	static bool IsNetworkUrl(const std::string& url)
	{
		// With position 0, rfind can match at the start alone, so this is a case-sensitive prefix
		// test.
		return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
	}

	// Serves both signals, whose handlers share this shape. TRUE stops the emission before
	// WebKit's default handler.
	static gboolean Refuse(WebKitWebView*, gpointer, gpointer) { return TRUE; }
};

LinuxWebPage::LinuxWebPage(LinuxWebEngine& engine, MClient& client, int width, int height) :
	fEngine(engine),
	fClient(&client),
	fBackend(new Backend()),
	fWidth(std::max(1, width)),
	fHeight(std::max(1, height))
{
	// Static, because frames are exported through this table long after the constructor returns.
	// Just the shared-memory slot is filled, to match the engine's set-up.
	static const wpe_view_backend_exportable_fdo_client kExport = {
		nullptr, nullptr, &PageSignals::ExportShm, nullptr, nullptr};
	fBackend->page = this;
	fBackend->exportable = wpe_view_backend_exportable_fdo_create(&kExport, fBackend, uint32_t(fWidth), uint32_t(fHeight));
	// From here WebKit holds fBackend and passes it to DestroyBackend when it frees the view back
	// end, so the page must not delete it.
	WebKitWebViewBackend* backend = webkit_web_view_backend_new(
		wpe_view_backend_exportable_fdo_get_view_backend(fBackend->exportable), &PageSignals::DestroyBackend, fBackend);
	// The back end and the context can be given at construction only, hence g_object_new with both
	// properties.
	fView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context", engine.GetContext(),
		nullptr));
	g_signal_connect(fView, "decide-policy", G_CALLBACK(&PageSignals::DecidePolicy), this);
	g_signal_connect(fView, "load-changed", G_CALLBACK(&PageSignals::LoadChanged), this);
	g_signal_connect(fView, "load-failed", G_CALLBACK(&PageSignals::LoadFailed), this);
	g_signal_connect(fView, "web-process-terminated", G_CALLBACK(&PageSignals::ProcessEnded), this);
	// Pages open no dialogs, permission prompts or file choosers of their own here.
	g_signal_connect(fView, "permission-request", G_CALLBACK(&PageSignals::Refuse), this);
	g_signal_connect(fView, "run-file-chooser", G_CALLBACK(&PageSignals::Refuse), this);
	// Without the visible state WebKit treats the page as hidden and may hold back its drawing.
	wpe_view_backend_add_activity_state(webkit_web_view_backend_get_wpe_backend(backend),
		wpe_view_activity_state_visible | wpe_view_activity_state_focused | wpe_view_activity_state_in_window);
	engine.Add(this);
}

// The order matters. The record forgets the page before the view is released, so a late frame is
// dropped; the signals are disconnected before loading stops, since stopping can emit load-failed
// into a page being destroyed.
LinuxWebPage::~LinuxWebPage()
{
	fEngine.Remove(this);
	fBackend->page = nullptr;
	g_signal_handlers_disconnect_by_data(fView, this);
	webkit_web_view_stop_loading(fView);
	g_object_unref(fView);
}

void LinuxWebPage::LoadUrl(const std::string& url)
{
	fFailed = false;
	// Stamped before WebKit reports the start, so that IsBusy does not measure the new load
	// against an older time.
	fLoadingSince = g_get_monotonic_time();
	webkit_web_view_load_uri(fView, url.c_str());
}

void LinuxWebPage::LoadHtml(const std::string& html, const std::string& baseUrl)
{
	fFailed = false;
	fLoadingSince = g_get_monotonic_time();
	webkit_web_view_load_html(fView, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void LinuxWebPage::Stop()
{
	webkit_web_view_stop_loading(fView);
}

bool LinuxWebPage::GoBack()
{
	if (!webkit_web_view_can_go_back(fView))
	{
		return false;
	}
	webkit_web_view_go_back(fView);
	return true;
}

bool LinuxWebPage::GoForward()
{
	if (!webkit_web_view_can_go_forward(fView))
	{
		return false;
	}
	webkit_web_view_go_forward(fView);
	return true;
}

void LinuxWebPage::Reload()
{
	webkit_web_view_reload(fView);
}

bool LinuxWebPage::CanGoBack() const
{
	return webkit_web_view_can_go_back(fView);
}

bool LinuxWebPage::CanGoForward() const
{
	return webkit_web_view_can_go_forward(fView);
}

std::string LinuxWebPage::GetUrl() const
{
	const char* uri = webkit_web_view_get_uri(fView);
	return uri ? uri : "";
}

bool LinuxWebPage::IsBusy() const
{
	// A load that never ends (a server that does not answer) and a picture that never comes (a
	// page that draws nothing new) hold no one for long.
	const int64_t now = g_get_monotonic_time();
	// Times are in microseconds: a load counts for 10 seconds, a missing picture for 1. A load
	// begun 12 seconds ago no longer counts, though WebKit may still report it as loading. Without
	// a client the page is not busy.
	return fClient && ((webkit_web_view_is_loading(fView) && now - fLoadingSince < 10000000) || (fAwaitingFrame && now - fAwaitingSince < 1000000));
}

void LinuxWebPage::SetSize(int width, int height)
{
	width = std::max(1, width);
	height = std::max(1, height);
	if (width != fWidth || height != fHeight)
	{
		fWidth = width;
		fHeight = height;
		// This is a request: fFrameWidth and fFrameHeight keep the old size until ShowFrame gets a
		// frame of the new one.
		wpe_view_backend_dispatch_set_size(wpe_view_backend_exportable_fdo_get_view_backend(fBackend->exportable),
			uint32_t(width), uint32_t(height));
	}
}

void LinuxWebPage::SetOpaque(bool opaque)
{
	// Alpha 0 leaves see-through whatever the page itself does not paint.
	WebKitColor color = {1.0, 1.0, 1.0, opaque ? 1.0 : 0.0};
	webkit_web_view_set_background_color(fView, &color);
}

namespace
{

// The view's settings when they hold a setting of that name and type, else null.
WebKitSettings* SettingsWith(WebKitWebView* view, const char* name, GType type)
{
	WebKitSettings* settings = webkit_web_view_get_settings(view);
	const GParamSpec* setting = g_object_class_find_property(G_OBJECT_GET_CLASS(settings), name);
	// The type must match exactly, because g_object_set reads its variable arguments by the
	// property's type; a wrong one would be misread.
	return setting && setting->value_type == type ? settings : nullptr;
}

} // namespace

bool LinuxWebPage::SetSetting(const char* name, bool flag)
{
	WebKitSettings* settings = SettingsWith(fView, name, G_TYPE_BOOLEAN);
	if (!settings)
	{
		return false;
	}
	g_object_set(settings, name, gboolean(flag), nullptr);
	return true;
}

bool LinuxWebPage::SetSetting(const char* name, double number)
{
	WebKitSettings* settings = SettingsWith(fView, name, G_TYPE_UINT);
	if (!settings)
	{
		return false;
	}
	// Clamped before the cast, as converting a negative or too large double to unsigned is
	// undefined. So -5 gives 0, 13.7 gives 13, 5000 gives 4096, and NaN falls to 0 through the
	// order of the arguments.
	g_object_set(settings, name, guint(std::max(0.0, std::min(number, 4096.0))), nullptr);
	return true;
}

bool LinuxWebPage::SetSetting(const char* name, const char* text)
{
	WebKitSettings* settings = SettingsWith(fView, name, G_TYPE_STRING);
	if (!settings)
	{
		return false;
	}
	g_object_set(settings, name, text, nullptr);
	return true;
}

void LinuxWebPage::ShowFrame(const uint8_t* data, int width, int height, int stride)
{
	if (width <= 0 || height <= 0 || stride < width * 4)
	{
		return;
	}
	fPixels.resize(size_t(width) * size_t(height));
	for (int y = 0; y < height; ++y)
	{
		// Rows are packed as they are copied. With a width of 100 and a stride of 512, each row
		// copies 400 bytes and skips 112 bytes of padding.
		std::memcpy(fPixels.data() + size_t(y) * size_t(width), data + size_t(y) * size_t(stride), size_t(width) * 4);
	}
	fFrameWidth = width;
	fFrameHeight = height;
	++fFrameSerial;
	// A page's first picture is WebKit's empty one, drawn before any content (again by the
	// web process that takes over from one that died).
	if (++fProcessFrames > 1)
	{
		// After a new process's first commit, picture 1 leaves the wait on and picture 2 ends it.
		// For later loads in the same process the count is already past 1, so the next picture
		// ends it.
		fAwaitingFrame = false;
	}
	if (fClient)
	{
		fClient->DidDrawFrame();
	}
}

namespace
{

uint32_t Now()
{
	// Microseconds become milliseconds, cut to 32 bits, so the value wraps about every 49.7 days.
	return uint32_t(g_get_monotonic_time() / 1000);
}

wpe_view_backend* BackendOf(wpe_view_backend_exportable_fdo* exportable)
{
	return wpe_view_backend_exportable_fdo_get_view_backend(exportable);
}

} // namespace

void LinuxWebPage::PointerMotion(int x, int y)
{
	// Motion carries the buttons held as well as the keyboard modifiers, which lets the page tell
	// a drag from a plain move.
	wpe_input_pointer_event event = {wpe_input_pointer_event_type_motion, Now(), x, y, 0, 0, fButtons | fModifiers};
	wpe_view_backend_dispatch_pointer_event(BackendOf(fBackend->exportable), &event);
}

void LinuxWebPage::PointerButton(int x, int y, int button, bool pressed)
{
	if (button < 1 || button > 3)
	{
		return;
	}
	const uint32_t bit = uint32_t(wpe_input_pointer_modifier_button1) << (button - 1);
	// Updated before the event is built, so a press already includes its own button and a release
	// no longer does. The bits of the three buttons are adjacent: button 3 shifts the first by 2.
	fButtons = pressed ? fButtons | bit : fButtons & ~bit;
	wpe_input_pointer_event event = {wpe_input_pointer_event_type_button, Now(), x, y, uint32_t(button),
		pressed ? 1u : 0u, fButtons | fModifiers};
	wpe_view_backend_dispatch_pointer_event(BackendOf(fBackend->exportable), &event);
}

void LinuxWebPage::Wheel(int x, int y, int dx, int dy)
{
	wpe_input_axis_2d_event event = {};
	// The 2D mask tells the receiver that the base it is handed is the start of a larger event,
	// from which it may read x_axis and y_axis.
	event.base.type = wpe_input_axis_event_type(wpe_input_axis_event_type_mask_2d | wpe_input_axis_event_type_motion_smooth);
	event.base.time = Now();
	event.base.x = x;
	event.base.y = y;
	event.base.modifiers = fModifiers;
	event.x_axis = double(dx);
	event.y_axis = double(dy);
	wpe_view_backend_dispatch_axis_event(BackendOf(fBackend->exportable), &event.base);
}

void LinuxWebPage::Key(uint32_t keySymbol, bool pressed, uint32_t modifiers)
{
	// Kept for the pointer and wheel events that follow, which are given no modifiers of their
	// own.
	fModifiers = modifiers;
	wpe_input_keyboard_event event = {Now(), keySymbol, 0, pressed, modifiers};
	wpe_view_backend_dispatch_keyboard_event(BackendOf(fBackend->exportable), &event);
}

} // namespace Vyr
