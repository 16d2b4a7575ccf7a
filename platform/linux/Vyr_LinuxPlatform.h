// Vyr::LinuxPlatform: the engine's platform services on Linux. It answers paths, locale
// and preferences; services this host does not have answer as a platform without them
// (no object, false, 0 or nothing).
#pragma once

#include "linux/Alerts/Vyr_LinuxAlerts.h"
#include "linux/Alerts/Vyr_LinuxPopups.h"
#include "linux/Native/Vyr_LinuxGeocoder.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Network/Vyr_LinuxNetworkStatus.h"
#include "linux/Network/Vyr_LinuxURLRequests.h"
#include "linux/Store/Vyr_LocalStore.h"
#include "linux/Vyr_LinuxCrypto.h"
#include "linux/Vyr_LinuxDevice.h"
#include "linux/Vyr_LinuxDeviceProfile.h"
#include "linux/Vyr_LinuxDirectories.h"
#include "Platform/Vyr_MPlatform.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Vyr
{

class EGLHost;
class LinuxFramePacer;
class LinuxPreferenceStore;
class LinuxImagePicker;
class LinuxVideoPicker;
class LinuxVideoPlayer;
class LinuxWebPopup;

class LinuxPlatform : public MPlatform
{
public:
	LinuxPlatform();
	~LinuxPlatform() override;

	LinuxPlatform(const LinuxPlatform&) = delete;
	LinuxPlatform& operator=(const LinuxPlatform&) = delete;

	// The game folder the host runs the application from; null goes back to the executable's folder.
	void SetResourceDirectory(const char* path) { fDirectories.SetResourceDirectory(path); }
	void SetArchiveFile(const std::string& path) { fDirectories.SetArchiveFile(path); }
	LinuxDirectories& GetDirectories() { return fDirectories; }
	// The program OpenURL runs with the URL as its one argument ("xdg-open" on a desktop).
	void SetURLOpener(const std::string& program) { fURLOpener = program; }
	LinuxAlerts& GetAlerts() { return fAlerts; }
	LinuxPopups& GetPopups() { return fPopups; }
	bool IsActivityIndicatorVisible() const { return fActivityIndicatorVisible; }
	// The native views that live now; the windowed host draws and feeds them.
	LinuxNativeViews& GetNativeViews() { return fNativeViews; }
	// The web popup, made on first use.
	LinuxWebPopup& GetLinuxWebPopup();
	// The maps' geocoder: its tables, delay and time-out.
	LinuxGeocoder& GetGeocoder() { return fGeocoder; }
	// The pickers; null until a script shows one.
	LinuxImagePicker* GetLinuxImagePicker() const { return fImagePicker.get(); }
	LinuxVideoPicker* GetLinuxVideoPicker() const { return fVideoPicker.get(); }
	// The full-screen video player; null until a script plays a video.
	LinuxVideoPlayer* GetLinuxVideoPlayer() const { return fVideoPlayer.get(); }
	// Called by the host once a frame with the time since the last: videos move on, web
	// pages are pumped.
	void AdvanceMedia(double seconds);
	// How long a frame waits for a web page that is loading (a headless run whose frames
	// come faster than pages load); 0 waits for none.
	void SetWebPageWait(double seconds) { fWebPageWait = seconds; }

	// The host's own URL requests: the options table (at optionsIndex when above 0) gives
	// "headers", "body" and "timeout"; the listener (taken) gets a "networkRequest" event.
	// False, after an error line, when the request is refused.
	bool HttpRequest(lua_State* L, const char* url, const char* method, LuaResource* listener, int optionsIndex);
	bool HttpDownload(lua_State* L, const char* url, const char* method, LuaResource* listener, int optionsIndex,
		const char* fileName, int directoryKind);
	// A new status object for the address (the name is not used); the caller owns it.
	PlatformNetworkStatus* CreateReachability(lua_State* L, const char* name, const char* address);
	// Called by the host once a frame: moves the requests on and reports the finished ones.
	// Moves the URL requests on; network-status objects report changes and first states.
	void PollNetwork()
	{
		fURLRequests.Poll();
		fReachabilityNotifier.Poll(ReachabilityNotifier::Now());
	}
	LinuxURLRequests& GetURLRequests() { return fURLRequests; }
	// Called when the user leaves the game from the runtime-error alert, and when the game
	// asks to exit (native.requestExit): the host ends the run as closing the window does.
	void SetQuitHandler(std::function<void()> handler) { fQuitHandler = std::move(handler); }
	// The headless screen that CreateScreenSurface makes surfaces on: the host is not owned
	// and must outlive them; null leaves the platform without a screen.
	// With replaysOffThread the screen replays each frame on a GL thread of its own.
	void SetScreenHost(EGLHost* host, int orientation, bool replaysOffThread = false)
	{
		fScreenHost = host;
		fScreenOrientation = orientation;
		fScreenReplaysOffThread = replaysOffThread;
	}

	// A windowed host's screen: surfaces come from the factory instead of a headless
	// host, and frame timers set the rate of the pacer. Neither is owned.
	void SetWindowSurfaceFactory(std::function<PlatformSurface*()> factory) { fWindowSurfaces = std::move(factory); }
	void SetFramePacer(LinuxFramePacer* pacer) { fFramePacer = pacer; }
	// The engine view's size in pixels, for the safe area and the status bar; without a
	// source the headless host's size is used.
	void SetViewSizeSource(std::function<void(int& width, int& height)> source) { fViewSize = std::move(source); }
	// Where captures saved to the photo library go: "Photos" under the data root.
	std::string GetPhotoLibraryFolder() const;
	// The device keeps the profile: the window and the game's answers come from the same one.
	void SetDeviceProfile(const LinuxDeviceProfile& profile) { fDevice.SetProfile(profile); }
	const LinuxDeviceProfile& GetDeviceProfile() const { return fDevice.GetProfile(); }
	LinuxDevice& GetLinuxDevice() { return fDevice; }
	double GetTapDelay() const { return fTapDelay; }
	// The local store's settings and what it was asked; its catalogue is by default the game
	// folder's and its ledger sits in the game's application support folder.
	LocalStoreDriver& GetStoreDriver() { return fStoreDriver; }
	// The provider made for the current Lua state, or null.
	LocalStoreProvider* GetLocalStoreProvider() { return fStoreProvider.get(); }

	Vyr_Allocator* GetAllocator() override;
	MPlatformDevice& GetDevice() override;

	PlatformSurface* CreateScreenSurface() override;
	OffscreenSurface* CreateOffscreenSurface(const PlatformSurface& parent) override;
	PlatformTimer* CreateTimerWithCallback(MCallback& callback) override;
	PlatformBitmap* CreateBitmap(const char* path, bool isMask) override;
	PlatformBitmap* CreateTextBitmap(const char* text, const PlatformFont& font, float width, float height,
		const char* alignment, float& baselineOffset) override;

	bool SaveImageToPhotoLibrary(const char* path) override;
	bool SaveBitmap(PlatformBitmap* bitmap, const char* path, float quality) override;
	bool AddBitmapToPhotoLibrary(PlatformBitmap* bitmap) override;

	bool OpenURL(const char* url) override;
	int CanOpenURL(const char* url) override;

	FontMetrics GetFontMetrics(const PlatformFont& font) override;
	const MCrypto& GetCrypto() override;

	void GetLocalePreference(int category, String& result) override;
	PreferenceValueResult GetPreference(const char* category, const char* key) override;
	OperationResult SetPreferences(const char* category, const PreferenceCollection& values) override;
	OperationResult DeletePreferences(const char* category, const char** keys, unsigned count) override;

	PlatformEventSound* CreateEventSound(const LuaStateHandle& state, const char* path) override;
	void ReleaseEventSound(PlatformEventSound* sound) override;
	void PlayEventSound(PlatformEventSound* sound) override;
	PlatformAudioRecorder* CreateAudioRecorder(const LuaStateHandle& state, const char* path) override;
	PlatformStreamSoundPlayer* GetAudioPlayer(const LuaStateHandle& state) override;
	PlatformVideoPlayer* GetVideoPlayer(const LuaStateHandle& state) override;
	PlatformImageProvider* GetImageProvider(const LuaStateHandle& state) override;
	PlatformVideoProvider* GetVideoProvider(const LuaStateHandle& state) override;
	PlatformStoreProvider* GetStoreProvider(const LuaStateHandle& state) override;

	void SetStatusBarMode(int mode) override;
	int GetStatusBarMode() override;
	int GetStatusBarHeight() override;
	int GetTopStatusBarHeightPixels() override;
	int GetBottomStatusBarHeightPixels() override;

	void SetIdleTimer(bool enabled) override;
	bool GetIdleTimer() override;
	void GetSafeAreaInsetsPixels(float& top, float& left, float& bottom, float& right) override;

	NativeAlertHandle ShowNativeAlert(const char* title, const char* message, const char** buttonLabels, int count,
		LuaResource* listener) override;
	void CancelNativeAlert(NativeAlertHandle alert, int buttonIndex) override;
	void SetActivityIndicator(bool visible) override;

	PlatformWebPopup* GetWebPopup() override;
	bool CanShowPopup(const char* name) override;
	bool ShowPopup(lua_State* L, const char* name, int optionsIndex) override;
	bool HidePopup(const char* name) override;

	PlatformDisplayObject* CreateNativeTextBox(const Rect& bounds) override;
	PlatformDisplayObject* CreateNativeTextField(const Rect& bounds) override;
	void SetKeyboardFocus(PlatformDisplayObject* textObject) override;
	PlatformDisplayObject* CreateNativeMapView(const Rect& bounds) override;
	PlatformDisplayObject* CreateNativeWebView(const Rect& bounds) override;
	PlatformDisplayObject* CreateNativeVideo(const Rect& bounds) override;
	PlatformDisplayObject* CreateNativeObject(const Rect& bounds, const OrvaneNativeView& view) override;

	float GetStandardFontSize() override;
	int PushSystemFontNames(lua_State* L, int tableIndex) override;
	PlatformFont* CreateFont(int kind, float size) override;
	PlatformFont* CreateFontByName(const char* name, float size) override;

	void SetTapDelay(float seconds) override;

	NotificationHandle ScheduleNotification(lua_State* L, int firstArgument) override;
	void ReleaseNotification(NotificationHandle notification) override;
	void CancelNotification(NotificationHandle notification) override;

	void RuntimeErrorNotification(const char* title, const char* message) override;

	void SetNativeProperty(lua_State* L, const char* key, int valueIndex) override;
	int PushNativeProperty(lua_State* L, const char* key) override;
	int PushSystemInfo(lua_State* L, const char* key) override;

	void ReportRuntimeCreationFailure() override;

	void PathForFile(const char* fileName, int directoryKind, unsigned flags, String& result) override;
	int SetSync(lua_State* L) override;
	int GetSync(lua_State* L) override;

	void BeginRuntime(const Runtime& runtime) override;
	void EndRuntime(const Runtime& runtime) override;

	bool RequestSystem(lua_State* L, const char* action, int optionsIndex) override;

	void Suspend() override;
	void Resume() override;

	// The largest texture side text bitmaps may have.
	int MaxTextureSize() const;
	static constexpr int kDefaultMaxTextureSize = 2048;

private:
	// The store for the current data root, made on first use.
	LinuxPreferenceStore& Preferences();
	bool StartRequest(lua_State* L, LinuxURLRequests::Request& request, LuaResource* listener, int optionsIndex);
	// The profile's insets (top, left, bottom, right) in pixels of the view's size.
	void ProfileInsets(float insets[4]) const;
	// A new file of the photo library with the extension; empty when none can be made.
	std::string NewPhotoPath(const char* extension) const;

	Vyr_Allocator* fAllocator;
	LinuxDirectories fDirectories;
	LinuxDevice fDevice;
	LinuxCrypto fCrypto;
	std::string fURLOpener;
	LinuxAlerts fAlerts;
	LinuxPopups fPopups;
	LinuxNativeViews fNativeViews;
	LinuxGeocoder fGeocoder;
	std::unique_ptr<LinuxWebPopup> fWebPopup;
	double fWebPageWait = 0.0;
	std::unique_ptr<LinuxVideoPlayer> fVideoPlayer;
	std::unique_ptr<LinuxImagePicker> fImagePicker;
	std::unique_ptr<LinuxVideoPicker> fVideoPicker;
	int fStatusBarMode = 1;
	bool fIdleTimerEnabled = true;
	bool fActivityIndicatorVisible = false;
	std::map<std::string, double> fNativeProperties;
	LinuxURLRequests fURLRequests;
	ReachabilityNotifier fReachabilityNotifier;
	std::function<void()> fQuitHandler;
	std::unique_ptr<LinuxPreferenceStore> fPreferences;
	// The one streamed sound, made on first use.
	std::unique_ptr<PlatformStreamSoundPlayer> fAudioPlayer;
	std::string fPreferencesFolder;
	EGLHost* fScreenHost = nullptr;
	bool fScreenReplaysOffThread = false;
	int fScreenOrientation = 1;
	std::function<PlatformSurface*()> fWindowSurfaces;
	LinuxFramePacer* fFramePacer = nullptr;
	double fTapDelay = 0;
	std::function<void(int&, int&)> fViewSize;
	LocalStoreDriver fStoreDriver;
	std::unique_ptr<LocalStoreProvider> fStoreProvider;
	LuaStateHandle fStoreState{};
};

} // namespace Vyr
