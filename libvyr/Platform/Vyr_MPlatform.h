// Vyr::MPlatform: the engine's one interface to the operating system. The runtime,
// the display and the Lua libraries reach files, surfaces, timers, media and dialogs only here.
#pragma once

#include "Core/Vyr_Allocator.h"

#include <map>
#include <string>

struct lua_State;
struct OrvaneNativeView;

namespace Vyr
{

class MCallback;
class MCrypto;
class MPlatformDevice;
class LuaResource;
class OffscreenSurface;
class OperationResult;
class PlatformAudioRecorder;
class PlatformBitmap;
class PlatformDisplayObject;
class PlatformEventSound;
class PlatformFont;
class PlatformImageProvider;
class PlatformStoreProvider;
class PlatformStreamSoundPlayer;
class PlatformSurface;
class PlatformTimer;
class PlatformVideoPlayer;
class PlatformVideoProvider;
class PlatformWebPopup;
class PreferenceCollection;
class PreferenceValueResult;
class Runtime;
class String;
struct LuaStateHandle;
struct Rect;

class MPlatform
{
public:
	// Directory kinds of PathForFile; 1, 2, 7 and 11 are writable. 4 and 5 name no directory.
	enum Directory
	{
		kResourceDirectory = 0,
		kDocumentsDirectory = 1,
		kTemporaryDirectory = 2,
		kSystemResourceDirectory = 3,
		kCachesDirectory = 7,
		kSystemCachesDirectory = 8,
		kPluginsDirectory = 9,
		kVirtualTexturesDirectory = 10,
		kApplicationSupportDirectory = 11,
		kDirectoryKindCount = 12,
	};

	static constexpr bool IsWritableDirectory(int kind)
	{
		// Kinds 1, 2, 7 and 11.
		return kind >= 0 && kind < kDirectoryKindCount && (0x886u & (1u << kind)) != 0;
	}

	// PathForFile flag: a computed path whose file does not exist becomes null.
	static constexpr unsigned kTestFileExists = 2;

	// Locale categories of GetLocalePreference.
	enum LocaleCategory
	{
		kLocaleIdentifier = 0,
		kLocaleLanguage = 1,
		kLocaleCountry = 2,
		kUILanguage = 3,
	};

	// Opaque handles the native and system libraries give back to the platform.
	using NativeAlertHandle = void*;
	using NotificationHandle = void*;

	using FontMetrics = std::map<std::string, double>;

	virtual Vyr_Allocator* GetAllocator() = 0;
	virtual MPlatformDevice& GetDevice() = 0;

	virtual PlatformSurface* CreateScreenSurface() = 0;
	virtual OffscreenSurface* CreateOffscreenSurface(const PlatformSurface& parent) = 0;
	virtual PlatformTimer* CreateTimerWithCallback(MCallback& callback) = 0;
	virtual PlatformBitmap* CreateBitmap(const char* path, bool isMask) = 0;
	virtual PlatformBitmap* CreateTextBitmap(const char* text, const PlatformFont& font, float width, float height,
		const char* alignment, float& baselineOffset) = 0;

	virtual bool SaveImageToPhotoLibrary(const char* path) = 0;
	virtual bool SaveBitmap(PlatformBitmap* bitmap, const char* path, float quality) = 0;
	virtual bool AddBitmapToPhotoLibrary(PlatformBitmap* bitmap) = 0;

	virtual bool OpenURL(const char* url) = 0;
	// 1 when something handles the URL, 0 when nothing does, -1 for no valid URL.
	virtual int CanOpenURL(const char* url) = 0;

	virtual FontMetrics GetFontMetrics(const PlatformFont& font) = 0;
	virtual const MCrypto& GetCrypto() = 0;

	virtual void GetLocalePreference(int category, String& result) = 0;
	virtual PreferenceValueResult GetPreference(const char* category, const char* key) = 0;
	virtual OperationResult SetPreferences(const char* category, const PreferenceCollection& values) = 0;
	virtual OperationResult DeletePreferences(const char* category, const char** keys, unsigned count) = 0;

	virtual PlatformEventSound* CreateEventSound(const LuaStateHandle& state, const char* path) = 0;
	virtual void ReleaseEventSound(PlatformEventSound* sound) = 0;
	virtual void PlayEventSound(PlatformEventSound* sound) = 0;
	virtual PlatformAudioRecorder* CreateAudioRecorder(const LuaStateHandle& state, const char* path) = 0;
	virtual PlatformStreamSoundPlayer* GetAudioPlayer(const LuaStateHandle& state) = 0;
	virtual PlatformVideoPlayer* GetVideoPlayer(const LuaStateHandle& state) = 0;
	virtual PlatformImageProvider* GetImageProvider(const LuaStateHandle& state) = 0;
	virtual PlatformVideoProvider* GetVideoProvider(const LuaStateHandle& state) = 0;
	virtual PlatformStoreProvider* GetStoreProvider(const LuaStateHandle& state) = 0;

	virtual void SetStatusBarMode(int mode) = 0;
	virtual int GetStatusBarMode() = 0;
	virtual int GetStatusBarHeight() = 0;
	virtual int GetTopStatusBarHeightPixels() = 0;
	virtual int GetBottomStatusBarHeightPixels() = 0;

	virtual void SetIdleTimer(bool enabled) = 0;
	virtual bool GetIdleTimer() = 0;
	virtual void GetSafeAreaInsetsPixels(float& top, float& left, float& bottom, float& right) = 0;

	// The platform takes the listener resource.
	virtual NativeAlertHandle ShowNativeAlert(const char* title, const char* message, const char** buttonLabels,
		int count, LuaResource* listener) = 0;
	virtual void CancelNativeAlert(NativeAlertHandle alert, int buttonIndex) = 0;
	virtual void SetActivityIndicator(bool visible) = 0;

	virtual PlatformWebPopup* GetWebPopup() = 0;
	virtual bool CanShowPopup(const char* name) = 0;
	virtual bool ShowPopup(lua_State* L, const char* name, int optionsIndex) = 0;
	virtual bool HidePopup(const char* name) = 0;

	virtual PlatformDisplayObject* CreateNativeTextBox(const Rect& bounds) = 0;
	virtual PlatformDisplayObject* CreateNativeTextField(const Rect& bounds) = 0;
	virtual void SetKeyboardFocus(PlatformDisplayObject* textObject) = 0;
	virtual PlatformDisplayObject* CreateNativeMapView(const Rect& bounds) = 0;
	virtual PlatformDisplayObject* CreateNativeWebView(const Rect& bounds) = 0;
	virtual PlatformDisplayObject* CreateNativeVideo(const Rect& bounds) = 0;
	// A view of a compiled plug-in (the record is copied); null where the platform places none.
	virtual PlatformDisplayObject* CreateNativeObject(const Rect& bounds, const OrvaneNativeView& view)
	{
		return nullptr;
	}

	virtual float GetStandardFontSize() = 0;
	virtual int PushSystemFontNames(lua_State* L, int tableIndex) = 0;
	// Kind 1 is the bold system font.
	virtual PlatformFont* CreateFont(int kind, float size) = 0;
	virtual PlatformFont* CreateFontByName(const char* name, float size) = 0;

	virtual void SetTapDelay(float seconds) = 0;

	virtual NotificationHandle ScheduleNotification(lua_State* L, int firstArgument) = 0;
	virtual void ReleaseNotification(NotificationHandle notification) = 0;
	virtual void CancelNotification(NotificationHandle notification) = 0;

	virtual void RuntimeErrorNotification(const char* title, const char* message) = 0;

	virtual void SetNativeProperty(lua_State* L, const char* key, int valueIndex) = 0;
	virtual int PushNativeProperty(lua_State* L, const char* key) = 0;
	virtual int PushSystemInfo(lua_State* L, const char* key) = 0;

	virtual void ReportRuntimeCreationFailure() = 0;

	// Sets result to the full path of fileName in the directory of the given kind, or to null.
	// A null fileName asks for the directory itself.
	virtual void PathForFile(const char* fileName, int directoryKind, unsigned flags, String& result) = 0;
	virtual int SetSync(lua_State* L) = 0;
	virtual int GetSync(lua_State* L) = 0;

	virtual void BeginRuntime(const Runtime& runtime) = 0;
	virtual void EndRuntime(const Runtime& runtime) = 0;

	virtual bool RequestSystem(lua_State* L, const char* action, int optionsIndex) = 0;

	virtual void Suspend() = 0;
	virtual void Resume() = 0;

	virtual ~MPlatform() = default;
};

} // namespace Vyr
