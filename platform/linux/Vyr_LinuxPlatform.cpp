#include "linux/Vyr_LinuxPlatform.h"

#include "linux/Audio/Vyr_AudioCaptureDevice.h"
#include "linux/Audio/Vyr_LinuxAudioRecorder.h"
#include "linux/Audio/Vyr_LinuxAudioSessionManager.h"
#include "linux/Audio/Vyr_LinuxEventSound.h"
#include "linux/Audio/Vyr_LinuxStreamSoundPlayer.h"
#include "linux/EGL/Vyr_PbufferSurface.h"
#include "linux/Vyr_LinuxViewTimer.h"
#include "linux/Preferences/Vyr_LinuxLocale.h"
#include "linux/Preferences/Vyr_LinuxPreferenceStore.h"
#include "Core/Vyr_String.h"

#include "lua.h"

#include <cctype>
#include <cstring>

namespace Vyr
{

namespace
{

const char kValidateResourceFileAction[] = "validateResourceFile";

// Some scheme, a colon and more text: "https://example.com", "mailto:a@b".
bool IsURL(const char* text)
{
	if (text == nullptr || !isalpha(static_cast<unsigned char>(text[0])))
	{
		return false;
	}
	const char* p = text + 1;
	while (isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.')
	{
		++p;
	}
	return p[0] == ':' && p[1] != '\0';
}

} // namespace

LinuxPlatform::LinuxPlatform() :
	fAllocator(Vyr_AllocatorCreate()),
	fDevice(fAllocator)
{
	LinuxAudioSessionManager::InstallFactory();
}

LinuxPlatform::~LinuxPlatform()
{
	fAudioPlayer.reset();
	fPreferences.reset();
	Vyr_AllocatorDestroy(fAllocator);
}

Vyr_Allocator* LinuxPlatform::GetAllocator()
{
	return fAllocator;
}

MPlatformDevice& LinuxPlatform::GetDevice()
{
	return fDevice;
}

PlatformSurface* LinuxPlatform::CreateScreenSurface()
{
	if (fWindowSurfaces)
	{
		return fWindowSurfaces();
	}
	return fScreenHost ? new PbufferSurface(*fScreenHost, fScreenOrientation) : nullptr;
}

OffscreenSurface* LinuxPlatform::CreateOffscreenSurface(const PlatformSurface& parent)
{
	return nullptr;
}

PlatformTimer* LinuxPlatform::CreateTimerWithCallback(MCallback& callback)
{
	return fFramePacer ? new LinuxViewTimer(callback, *fFramePacer) : nullptr;
}

PlatformBitmap* LinuxPlatform::CreateBitmap(const char* path, bool isMask)
{
	return nullptr;
}

PlatformBitmap* LinuxPlatform::CreateTextBitmap(const char* text, const PlatformFont& font, float width, float height,
	const char* alignment, float& baselineOffset)
{
	return nullptr;
}

bool LinuxPlatform::SaveImageToPhotoLibrary(const char* path)
{
	return false;
}

bool LinuxPlatform::SaveBitmap(PlatformBitmap* bitmap, const char* path, float quality)
{
	return false;
}

bool LinuxPlatform::AddBitmapToPhotoLibrary(PlatformBitmap* bitmap)
{
	return false;
}

bool LinuxPlatform::OpenURL(const char* url)
{
	return false;
}

int LinuxPlatform::CanOpenURL(const char* url)
{
	return IsURL(url) ? 0 : -1;
}

MPlatform::FontMetrics LinuxPlatform::GetFontMetrics(const PlatformFont& font)
{
	return FontMetrics();
}

const MCrypto& LinuxPlatform::GetCrypto()
{
	return fCrypto;
}

void LinuxPlatform::GetLocalePreference(int category, String& result)
{
	const std::optional<std::string> answer = LinuxLocale::GetLocalePreference(category);
	result.Set(answer ? answer->c_str() : nullptr);
}

LinuxPreferenceStore& LinuxPlatform::Preferences()
{
	const std::string folder = fDirectories.GetDataRoot();
	if (fPreferences == nullptr || folder != fPreferencesFolder)
	{
		fPreferences = std::make_unique<LinuxPreferenceStore>(folder);
		fPreferencesFolder = folder;
	}
	return *fPreferences;
}

PreferenceValueResult LinuxPlatform::GetPreference(const char* category, const char* key)
{
	return Preferences().GetPreference(category, key);
}

OperationResult LinuxPlatform::SetPreferences(const char* category, const PreferenceCollection& values)
{
	return Preferences().SetPreferences(category, values);
}

OperationResult LinuxPlatform::DeletePreferences(const char* category, const char** keys, unsigned count)
{
	return Preferences().DeletePreferences(category, keys, count);
}

PlatformEventSound* LinuxPlatform::CreateEventSound(const LuaStateHandle& state, const char* path)
{
	LinuxEventSound* sound = new LinuxEventSound(state);
	if (!sound->Load(path))
	{
		delete sound;
		return nullptr;
	}
	return sound;
}

void LinuxPlatform::ReleaseEventSound(PlatformEventSound* sound)
{
	if (sound)
	{
		sound->ReleaseOnComplete();
	}
}

void LinuxPlatform::PlayEventSound(PlatformEventSound* sound)
{
	if (sound)
	{
		sound->Play();
	}
}

PlatformAudioRecorder* LinuxPlatform::CreateAudioRecorder(const LuaStateHandle& state, const char* path)
{
	return new LinuxAudioRecorder(state, fAllocator, path, std::make_unique<OpenALCaptureDevice>());
}

PlatformStreamSoundPlayer* LinuxPlatform::GetAudioPlayer(const LuaStateHandle& state)
{
	if (!fAudioPlayer)
	{
		fAudioPlayer = std::make_unique<LinuxStreamSoundPlayer>(state);
	}
	return fAudioPlayer.get();
}

PlatformVideoPlayer* LinuxPlatform::GetVideoPlayer(const LuaStateHandle& state)
{
	return nullptr;
}

PlatformImageProvider* LinuxPlatform::GetImageProvider(const LuaStateHandle& state)
{
	return nullptr;
}

PlatformVideoProvider* LinuxPlatform::GetVideoProvider(const LuaStateHandle& state)
{
	return nullptr;
}

PlatformStoreProvider* LinuxPlatform::GetStoreProvider(const LuaStateHandle& state)
{
	return nullptr;
}

void LinuxPlatform::SetStatusBarMode(int mode)
{
}

int LinuxPlatform::GetStatusBarMode()
{
	return 0;
}

int LinuxPlatform::GetStatusBarHeight()
{
	return 0;
}

int LinuxPlatform::GetTopStatusBarHeightPixels()
{
	return 0;
}

int LinuxPlatform::GetBottomStatusBarHeightPixels()
{
	return 0;
}

void LinuxPlatform::SetIdleTimer(bool enabled)
{
}

bool LinuxPlatform::GetIdleTimer()
{
	return true;
}

void LinuxPlatform::GetSafeAreaInsetsPixels(float& top, float& left, float& bottom, float& right)
{
	// The profile's insets are the posed device's; a window or pbuffer of another size has none.
	top = left = bottom = right = 0.0f;
}

MPlatform::NativeAlertHandle LinuxPlatform::ShowNativeAlert(const char* title, const char* message,
	const char** buttonLabels, int count, LuaResource* listener)
{
	return nullptr;
}

void LinuxPlatform::CancelNativeAlert(NativeAlertHandle alert, int buttonIndex)
{
}

void LinuxPlatform::SetActivityIndicator(bool visible)
{
}

PlatformWebPopup* LinuxPlatform::GetWebPopup()
{
	return nullptr;
}

bool LinuxPlatform::CanShowPopup(const char* name)
{
	return false;
}

bool LinuxPlatform::ShowPopup(lua_State* L, const char* name, int optionsIndex)
{
	return false;
}

bool LinuxPlatform::HidePopup(const char* name)
{
	return false;
}

PlatformDisplayObject* LinuxPlatform::CreateNativeTextBox(const Rect& bounds)
{
	return nullptr;
}

PlatformDisplayObject* LinuxPlatform::CreateNativeTextField(const Rect& bounds)
{
	return nullptr;
}

void LinuxPlatform::SetKeyboardFocus(PlatformDisplayObject* textObject)
{
}

PlatformDisplayObject* LinuxPlatform::CreateNativeMapView(const Rect& bounds)
{
	return nullptr;
}

PlatformDisplayObject* LinuxPlatform::CreateNativeWebView(const Rect& bounds)
{
	return nullptr;
}

PlatformDisplayObject* LinuxPlatform::CreateNativeVideo(const Rect& bounds)
{
	return nullptr;
}

float LinuxPlatform::GetStandardFontSize()
{
	return 17.0f;
}

int LinuxPlatform::PushSystemFontNames(lua_State* L, int tableIndex)
{
	return 0;
}

PlatformFont* LinuxPlatform::CreateFont(int kind, float size)
{
	return nullptr;
}

PlatformFont* LinuxPlatform::CreateFontByName(const char* name, float size)
{
	return nullptr;
}

void LinuxPlatform::SetTapDelay(float seconds)
{
	fTapDelay = seconds > 0 ? seconds : 0;
}

MPlatform::NotificationHandle LinuxPlatform::ScheduleNotification(lua_State* L, int firstArgument)
{
	return nullptr;
}

void LinuxPlatform::ReleaseNotification(NotificationHandle notification)
{
}

void LinuxPlatform::CancelNotification(NotificationHandle notification)
{
}

void LinuxPlatform::RuntimeErrorNotification(const char* title, const char* message)
{
}

void LinuxPlatform::SetNativeProperty(lua_State* L, const char* key, int valueIndex)
{
}

int LinuxPlatform::PushNativeProperty(lua_State* L, const char* key)
{
	return 0;
}

int LinuxPlatform::PushSystemInfo(lua_State* L, const char* key)
{
	return 0;
}

void LinuxPlatform::ReportRuntimeCreationFailure()
{
}

void LinuxPlatform::PathForFile(const char* fileName, int directoryKind, unsigned flags, String& result)
{
	const std::string path = fDirectories.PathForFile(fileName, directoryKind, flags);
	// A copy, so that the caller's string stays valid whatever the platform does next.
	result.Set(path.empty() ? nullptr : path.c_str());
}

int LinuxPlatform::SetSync(lua_State* L)
{
	return 0;
}

int LinuxPlatform::GetSync(lua_State* L)
{
	return 0;
}

void LinuxPlatform::BeginRuntime(const Runtime& runtime)
{
}

void LinuxPlatform::EndRuntime(const Runtime& runtime)
{
}

bool LinuxPlatform::RequestSystem(lua_State* L, const char* action, int optionsIndex)
{
	if (action == nullptr || strcmp(action, kValidateResourceFileAction) != 0 || L == nullptr || optionsIndex == 0 || !lua_istable(L, optionsIndex))
	{
		return false;
	}
	if (optionsIndex < 0)
	{
		optionsIndex = lua_gettop(L) + optionsIndex + 1;
	}
	lua_getfield(L, optionsIndex, "filename");
	const char* fileName = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
	lua_getfield(L, optionsIndex, "size");
	const bool hasSize = lua_type(L, -1) == LUA_TNUMBER;
	const float size = hasSize ? float(lua_tonumber(L, -1)) : -1.0f;
	// A size no int can hold is no size a file of the game has.
	const bool valid = fileName != nullptr && hasSize && size >= 0.0f && size < 2147483648.0f && fDirectories.ValidateAssetFile(fileName, int(size));
	lua_pop(L, 2);
	return valid;
}

void LinuxPlatform::Suspend()
{
}

void LinuxPlatform::Resume()
{
}

} // namespace Vyr
