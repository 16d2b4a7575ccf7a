// Vyr::LinuxPlatform: the engine's platform services on Linux. It answers paths, locale
// and preferences; services this host does not have answer as a platform without them
// (no object, false, 0 or nothing).
#pragma once

#include "linux/Vyr_LinuxDevice.h"
#include "linux/Vyr_LinuxDeviceProfile.h"
#include "linux/Vyr_LinuxDirectories.h"
#include "Platform/Vyr_MCrypto.h"
#include "Platform/Vyr_MPlatform.h"

#include <functional>
#include <memory>
#include <string>

namespace Vyr
{

class EGLHost;
class LinuxFramePacer;
class LinuxPreferenceStore;

class LinuxPlatform : public MPlatform
{
public:
	LinuxPlatform();
	~LinuxPlatform() override;

	LinuxPlatform(const LinuxPlatform&) = delete;
	LinuxPlatform& operator=(const LinuxPlatform&) = delete;

	// The game folder the host runs the application from; null goes back to the executable's folder.
	void SetResourceDirectory(const char* path) { fDirectories.SetResourceDirectory(path); }
	LinuxDirectories& GetDirectories() { return fDirectories; }
	// The headless screen that CreateScreenSurface makes surfaces on: the host is not owned
	// and must outlive them; null leaves the platform without a screen.
	void SetScreenHost(EGLHost* host, int orientation)
	{
		fScreenHost = host;
		fScreenOrientation = orientation;
	}

	// A windowed host's screen: surfaces come from the factory instead of a headless
	// host, and frame timers set the rate of the pacer. Neither is owned.
	void SetWindowSurfaceFactory(std::function<PlatformSurface*()> factory) { fWindowSurfaces = std::move(factory); }
	void SetFramePacer(LinuxFramePacer* pacer) { fFramePacer = pacer; }
	void SetDeviceProfile(const LinuxDeviceProfile& profile) { fProfile = &profile; }
	const LinuxDeviceProfile& GetDeviceProfile() const { return *fProfile; }
	LinuxDevice& GetLinuxDevice() { return fDevice; }
	double GetTapDelay() const { return fTapDelay; }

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

private:
	// Digests are a service of their own on this host; until it is there every algorithm is unknown.
	class NoCrypto : public MCrypto
	{
	public:
		unsigned int GetDigestLength(int algorithm) const override { return 0; }
		void CalculateDigest(int algorithm, const Data& data, unsigned char* output) const override {}
		void CalculateHMAC(int algorithm, const Data& key, const Data& data, unsigned char* output) const override {}
	};

	// The store for the current data root, made on first use.
	LinuxPreferenceStore& Preferences();

	Vyr_Allocator* fAllocator;
	LinuxDirectories fDirectories;
	LinuxDevice fDevice;
	NoCrypto fCrypto;
	std::unique_ptr<LinuxPreferenceStore> fPreferences;
	// The one streamed sound, made on first use.
	std::unique_ptr<PlatformStreamSoundPlayer> fAudioPlayer;
	std::string fPreferencesFolder;
	EGLHost* fScreenHost = nullptr;
	int fScreenOrientation = 1;
	std::function<PlatformSurface*()> fWindowSurfaces;
	LinuxFramePacer* fFramePacer = nullptr;
	const LinuxDeviceProfile* fProfile = &LinuxDeviceProfile::Phone();
	double fTapDelay = 0;
};

} // namespace Vyr
