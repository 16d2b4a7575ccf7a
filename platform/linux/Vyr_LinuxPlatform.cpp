/*
 * Answers the engine's requests for surfaces, bitmaps, fonts, sound, files, preferences, native
 * views, alerts and network access on a Linux desktop. Most calls go to a member or a new object
 * that does the work; this class adds the defaults, argument checks and lifetimes. Players,
 * pickers and the store provider are made on first use, and several of them again for a new Lua
 * state. Paths come from fDirectories, whose data root also places the preferences, the photo
 * folder and the device's identity.
 */
#include "linux/Vyr_LinuxPlatform.h"

#include "linux/Audio/Vyr_AudioCaptureDevice.h"
#include "linux/Audio/Vyr_LinuxAudioRecorder.h"
#include "linux/Audio/Vyr_LinuxAudioSessionManager.h"
#include "linux/Audio/Vyr_LinuxEventSound.h"
#include "linux/Audio/Vyr_LinuxStreamSoundPlayer.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "linux/EGL/Vyr_PbufferSurface.h"
#include "linux/Camera/Vyr_LinuxGLVideoTexture.h"
#include "linux/Image/Vyr_ImageFileWriter.h"
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"
#include "linux/Native/Vyr_LinuxMapViewObject.h"
#include "linux/Native/Vyr_LinuxNativeObject.h"
#include "linux/Text/Vyr_LinuxFont.h"
#include "linux/Text/Vyr_LinuxFontFace.h"
#include "linux/Text/Vyr_LinuxFontLibrary.h"
#include "linux/Text/Vyr_LinuxTextBitmap.h"
#include "linux/Native/Vyr_LinuxTextObject.h"
#include "linux/Native/Vyr_LinuxWebPopup.h"
#include "linux/Native/Vyr_LinuxWebViewObject.h"
#include "linux/Web/Vyr_LinuxWebEngine.h"
#include "linux/Video/Vyr_LinuxMediaPickers.h"
#include "linux/Video/Vyr_LinuxVideoObject.h"
#include "linux/Video/Vyr_LinuxVideoPlayer.h"
#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "linux/Vyr_LinuxViewTimer.h"
#include "linux/Preferences/Vyr_LinuxBackupAttribute.h"
#include "linux/Preferences/Vyr_LinuxLocale.h"
#include "linux/Preferences/Vyr_LinuxPreferenceStore.h"
#include "Core/Vyr_Log.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_LuaReference.h"
#include "Core/Vyr_String.h"
#include "Lua/Vyr_Lua.h"
#include "Renderer/GL/Vyr_GLCapabilities.h"

#include "lauxlib.h"
#include "lua.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to the spawned program, so that it sees the same display variables that HasDesktop
// checks.
extern char** environ;

namespace Vyr
{

namespace
{

const char kValidateResourceFileAction[] = "validateResourceFile";
const char kExitApplicationAction[] = "exitApplication";

// Some scheme, a colon and more text: "https://example.com", "mailto:a@b".
bool IsURL(const char* text)
{
	// The cast matters: isalpha and isalnum are undefined for a negative char, which bytes above
	// 127 may be.
	if (text == nullptr || !isalpha(static_cast<unsigned char>(text[0])))
	{
		return false;
	}
	const char* p = text + 1;
	while (isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.')
	{
		++p;
	}
	// For "mailto:a@b" the loop stops at the colon and text follows, so it passes. "http:" fails
	// for want of text, and "a b:c" because the loop stops at the space.
	return p[0] == ':' && p[1] != '\0';
}

bool HasDesktop()
{
	// A variable that is set but empty counts as no display.
	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// Runs the program with one argument and no shell, so no text of the URL is ever interpreted.
bool RunWithArgument(const std::string& program, const char* argument)
{
	// The casts only fit the argument type of posix_spawnp, which does not change the strings.
	// argv has to end with a null pointer.
	char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument), nullptr};
	pid_t child = 0;
	const int spawned = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
	if (spawned != 0)
	{
		Vyr_Log("WARNING: could not run %s: %s\n", program.c_str(), strerror(spawned));
		return false;
	}
	int status = 0;
	// A signal can interrupt the wait, which is then taken up again. The caller is blocked until
	// the program ends, and the child is reaped here.
	while (waitpid(child, &status, 0) < 0 && errno == EINTR)
	{
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// native.setSync and native.getSync read (name, [directory,] options); the kind defaults to documents.
const char* SyncArguments(lua_State* L, int& kind, int& optionsIndex)
{
	kind = MPlatform::kDocumentsDirectory;
	optionsIndex = 2;
	// Directory constants are light userdata. With one in second place the options move to index
	// 3; otherwise they are expected at 2.
	if (lua_type(L, 2) == LUA_TLIGHTUSERDATA)
	{
		kind = EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, 2), MPlatform::kDirectoryKindCount,
			MPlatform::kResourceDirectory);
		optionsIndex = 3;
	}
	// lua_type is used because lua_isstring would also accept a number as a file name.
	return lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
}

// Pushes exactly one value, the second result of setSync and getSync: the message of a failure, or
// nil on success and for a failure that has no message.
void PushSyncError(lua_State* L, const OperationResult& result)
{
	const char* message = result.GetMessage();
	if (result.HasSucceeded() || message == nullptr || message[0] == '\0')
	{
		lua_pushnil(L);
	}
	else
	{
		lua_pushstring(L, message);
	}
}

} // namespace

// Sets up the members and the hooks that call back into this object. The lambdas capture this, so
// whatever holds them must not be used after the platform is gone. Members are initialised in the
// order the class declares them, and fDevice needs fAllocator to be ready before it.
LinuxPlatform::LinuxPlatform() :
	fAllocator(Vyr_AllocatorCreate()),
	fDevice(fAllocator),
	fURLOpener("xdg-open"),
	fPopups([this](const char* url)
		{ return OpenURL(url); },
		[]
		{ return LinuxLocale::GetLocalePreference(2).value_or(std::string()); })
{
	LinuxAudioSessionManager::InstallFactory();
	LinuxGLVideoTexture::Install();
	// Both paths are worked out when the driver asks for them, not now, so they follow a later
	// change of fDirectories.
	fStoreDriver.cataloguePath = [this]
	{ return fDirectories.PathForResourceFile(LocalStoreCatalogue::kFileName); };
	fStoreDriver.ledgerPath = [this]
	{ return fDirectories.PathForApplicationSupportFile(LocalStoreLedger::kFileName); };
}

LinuxPlatform::~LinuxPlatform()
{
	// Reset by hand because members are otherwise destroyed only after this body has run, when the
	// allocator is already gone.
	fWebPopup.reset();
	fVideoPlayer.reset();
	fImagePicker.reset();
	fVideoPicker.reset();
	fGeocoder.CancelAll();
	fAudioPlayer.reset();
	fStoreProvider.reset();
	fPreferences.reset();
	Vyr_AllocatorDestroy(fAllocator);
}

Vyr_Allocator* LinuxPlatform::GetAllocator()
{
	return fAllocator;
}

// The identity folder is set again on each call, so that the device follows a data root that was
// changed after construction.
MPlatformDevice& LinuxPlatform::GetDevice()
{
	fDevice.SetIdentityFolder(fDirectories.GetDataRoot());
	return fDevice;
}

// The window's own surface factory wins over the off-screen host; with neither set there is no
// surface, and the result is null.
PlatformSurface* LinuxPlatform::CreateScreenSurface()
{
	if (fWindowSurfaces)
	{
		return fWindowSurfaces();
	}
	if (!fScreenHost)
	{
		return nullptr;
	}
	auto* surface = new PbufferSurface(*fScreenHost, fScreenOrientation);
	surface->SetReplaysOffThread(fScreenReplaysOffThread);
	return surface;
}

OffscreenSurface* LinuxPlatform::CreateOffscreenSurface(const PlatformSurface& parent)
{
	return nullptr;
}

PlatformTimer* LinuxPlatform::CreateTimerWithCallback(MCallback& callback)
{
	// A timer keeps a reference to the frame pacer, so without a pacer none is made and the caller
	// gets null.
	return fFramePacer ? new LinuxViewTimer(callback, *fFramePacer) : nullptr;
}

PlatformBitmap* LinuxPlatform::CreateBitmap(const char* path, bool isMask)
{
	if (!path)
	{
		return nullptr;
	}
	// Without a screen host the limits keep their defaults.
	BitmapLimits limits;
	// The texture limit is only asked of GL once the screen's context exists.
	if (fScreenHost)
	{
		limits.fScreenWidth = fScreenHost->GetWidth();
		limits.fScreenHeight = fScreenHost->GetHeight();
		limits.fMaxTextureSize = GLCapabilities::GetMaxTextureSize();
	}
	return new LinuxImageFileBitmap(path, isMask, limits);
}

// Null text is drawn as empty text. The bitmap also gets the largest texture size, through
// MaxTextureSize, which has an answer even before a GL context exists.
PlatformBitmap* LinuxPlatform::CreateTextBitmap(const char* text, const PlatformFont& font, float width, float height,
	const char* alignment, float& baselineOffset)
{
	// Every font this platform hands out is a LinuxFont.
	const auto& linuxFont = static_cast<const LinuxFont&>(font);
	return new LinuxTextBitmap(text ? text : "", linuxFont, alignment, baselineOffset, width, height, MaxTextureSize());
}

int LinuxPlatform::MaxTextureSize() const
{
	// GL is only asked once the screen's context exists; before, the least any ES 2 device offers.
	const int size = fScreenHost ? GLCapabilities::GetMaxTextureSize() : 0;
	return size > 0 ? size : kDefaultMaxTextureSize;
}

std::string LinuxPlatform::GetPhotoLibraryFolder() const
{
	return fDirectories.GetDataRoot() + "/Photos";
}

// Reserves the first free name, IMG_0001 onwards, by creating an empty file there, and returns its
// path or an empty string. The caller must fill the file or remove it; otherwise an empty picture
// stays in the folder and its number stays taken.
std::string LinuxPlatform::NewPhotoPath(const char* extension) const
{
	const std::string folder = GetPhotoLibraryFolder();
	std::error_code failure;
	// A failure here is not checked: the open below then fails with an error other than EEXIST,
	// which ends the loop and leads to the warning.
	std::filesystem::create_directories(folder, failure);
	for (int i = 1; i < 100000; ++i)
	{
		char name[32];
		std::snprintf(name, sizeof(name), "/IMG_%04d.%s", i, extension);
		const std::string path = folder + name;
		// Claimed by creating it: two saves never pick the same name.
		int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
		if (descriptor >= 0)
		{
			close(descriptor);
			return path;
		}
		// Only a name already taken is worth another try; a missing folder or a full disk would
		// fail for the other numbers too.
		if (errno != EEXIST)
		{
			break;
		}
	}
	Vyr_Log("WARNING: the photo library folder '%s' cannot take another file", folder.c_str());
	return std::string();
}

bool LinuxPlatform::SaveImageToPhotoLibrary(const char* path)
{
	if (!path)
	{
		return false;
	}
	// Only a file that decodes as an image goes into the library.
	LinuxImageFileBitmap image(path, false, BitmapLimits());
	if (image.Width() == 0)
	{
		return false;
	}
	// The ending follows the source's name, because the file is copied byte for byte and not
	// encoded again.
	const std::string target = NewPhotoPath(ImageFileWriter::IsPNGPath(path) ? "png" : "jpg");
	std::error_code failure;
	// Overwriting has to be allowed, since NewPhotoPath has already created the target as an empty
	// file.
	if (target.empty() ||
		!std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing, failure))
	{
		if (!target.empty())
		{
			// Gives the reserved name back and removes what a broken copy may have left.
			unlink(target.c_str());
		}
		return false;
	}
	return true;
}

bool LinuxPlatform::SaveBitmap(PlatformBitmap* bitmap, const char* path, float quality)
{
	if (!bitmap || !path)
	{
		return false;
	}
	std::string error;
	// The path's ending chooses the format: PNG for a PNG name, otherwise the writer's other
	// format, for which quality is passed along.
	if (!ImageFileWriter::Write(*bitmap, path, ImageFileWriter::IsPNGPath(path), quality, error))
	{
		Vyr_Log("WARNING: could not write the image '%s': %s", path, error.c_str());
		return false;
	}
	return true;
}

// Writes the bitmap as a PNG under a newly reserved name. When the write fails the reserved file
// is removed again, so that no empty picture is left in the library.
bool LinuxPlatform::AddBitmapToPhotoLibrary(PlatformBitmap* bitmap)
{
	if (!bitmap)
	{
		return false;
	}
	const std::string target = NewPhotoPath("png");
	std::string error;
	if (target.empty())
	{
		return false;
	}
	if (!ImageFileWriter::Write(*bitmap, target, true, 1.0f, error))
	{
		unlink(target.c_str());
		Vyr_Log("WARNING: could not add the image to the photo library: %s", error.c_str());
		return false;
	}
	return true;
}

bool LinuxPlatform::OpenURL(const char* url)
{
	// IsURL also keeps out text an opener would take for an option ("-...").
	return IsURL(url) && HasDesktop() && RunWithArgument(fURLOpener, url);
}

// Has three answers: -1 for text that is no URL, 0 for a URL with no desktop to open it on, and 1
// when OpenURL would go on to run the opener. Whether a program handles the scheme is not looked
// up.
int LinuxPlatform::CanOpenURL(const char* url)
{
	if (!IsURL(url))
	{
		return -1;
	}
	return HasDesktop() ? 1 : 0;
}

MPlatform::FontMetrics LinuxPlatform::GetFontMetrics(const PlatformFont& font)
{
	const LinuxFontMetrics metrics = static_cast<const LinuxFont&>(font).GetFace().Metrics(font.Size());
	FontMetrics result;
	result["ascent"] = metrics.ascent;
	result["descent"] = metrics.descent;
	result["leading"] = metrics.leading;
	// The subtraction counts on a descent that is negative below the baseline: ascent 12 and
	// descent -4 give a height of 16.
	result["height"] = metrics.ascent - metrics.descent;
	return result;
}

const MCrypto& LinuxPlatform::GetCrypto()
{
	return fCrypto;
}

void LinuxPlatform::GetLocalePreference(int category, String& result)
{
	const std::optional<std::string> answer = LinuxLocale::GetLocalePreference(category);
	// No answer becomes null, which keeps it apart from an answer that is empty text.
	result.Set(answer ? answer->c_str() : nullptr);
}

// Opens the store on first use and again whenever the data root has changed since. A new store
// replaces the old one, so a reference from an earlier call must not be kept across a change of
// folder.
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
	// A sound that does not load is deleted here, and the caller sees only null.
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

// Keeps one player per Lua state. A call with another state builds the new player first and then
// destroys the old one, so pointers from earlier calls dangle after that.
PlatformVideoPlayer* LinuxPlatform::GetVideoPlayer(const LuaStateHandle& state)
{
	if (!fVideoPlayer || fVideoPlayer->GetLuaState() != state.Get())
	{
		fVideoPlayer = std::make_unique<LinuxVideoPlayer>(state);
	}
	return fVideoPlayer.get();
}

void LinuxPlatform::AdvanceMedia(double seconds)
{
	// WebKit is pumped only once a game has shown a page: no library is loaded before.
	if (LinuxWebEngine* web = LinuxWebEngine::IfStarted())
	{
		web->Pump(fWebPageWait);
	}
	fNativeViews.Advance(seconds);
	fGeocoder.Advance(seconds);
	// Advancing never creates a player; before GetVideoPlayer has been called there is nothing to
	// move on.
	if (fVideoPlayer)
	{
		fVideoPlayer->Advance(seconds);
	}
}

PlatformImageProvider* LinuxPlatform::GetImageProvider(const LuaStateHandle& state)
{
	// As with the video player, another Lua state replaces the picker, and a pointer handed out
	// before is then no longer valid.
	if (!fImagePicker || fImagePicker->GetLuaState() != state.Get())
	{
		fImagePicker = std::make_unique<LinuxImagePicker>(state);
	}
	return fImagePicker.get();
}

PlatformVideoProvider* LinuxPlatform::GetVideoProvider(const LuaStateHandle& state)
{
	if (!fVideoPicker || fVideoPicker->GetLuaState() != state.Get())
	{
		fVideoPicker = std::make_unique<LinuxVideoPicker>(state);
	}
	return fVideoPicker.get();
}

PlatformStoreProvider* LinuxPlatform::GetStoreProvider(const LuaStateHandle& state)
{
	// One provider per Lua state: a runtime made after the last one ended gets a new one.
	if (fStoreProvider == nullptr || fStoreState.Get() == nullptr || fStoreState.state != state.state)
	{
		// The old provider is destroyed before the new one is built, so that two never use
		// fStoreDriver at the same time.
		fStoreProvider.reset();
		fStoreState = state;
		fStoreProvider = std::make_unique<LocalStoreProvider>(state, fStoreDriver);
	}
	return fStoreProvider.get();
}

// The window has no status bar; the mode is kept so that scripts read back what they set.
void LinuxPlatform::SetStatusBarMode(int mode)
{
	fStatusBarMode = mode;
}

int LinuxPlatform::GetStatusBarMode()
{
	// Modes 1 and 4 share a style, and so do 3 and 5: the mode read back is the style's.
	static const int kModeForStyle[] = {0, 1, 2, 3, 1, 3};
	// Mode 4 reads back as 1 and mode 5 as 3; a value outside 0 to 5 reads back as 0.
	return fStatusBarMode >= 0 && fStatusBarMode <= 5 ? kModeForStyle[fStatusBarMode] : 0;
}

int LinuxPlatform::GetStatusBarHeight()
{
	return 20;
}

int LinuxPlatform::GetTopStatusBarHeightPixels()
{
	// The posed device's status bar fills the top of its safe area; hidden, it has none.
	float insets[4];
	ProfileInsets(insets);
	// The cast drops the fraction: an inset of 44.7 pixels gives 44.
	return fStatusBarMode == 0 ? 0 : int(insets[0]);
}

int LinuxPlatform::GetBottomStatusBarHeightPixels()
{
	return 0;
}

// Fills insets in the order top, left, bottom, right, in pixels of the view. They stay 0 when the
// view's size or the profile's screen height is not known.
void LinuxPlatform::ProfileInsets(float insets[4]) const
{
	insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
	int width = 0;
	int height = 0;
	// The host's view size goes first; the off-screen host's size is only asked when no such hook
	// is set.
	if (fViewSize)
	{
		fViewSize(width, height);
	}
	else if (fScreenHost)
	{
		width = fScreenHost->GetWidth();
		height = fScreenHost->GetHeight();
	}
	const LinuxDeviceProfile& profile = fDevice.GetProfile();
	// Also keeps the division below from dividing by zero.
	if (width <= 0 || height <= 0 || profile.screenHeight <= 0)
	{
		return;
	}
	// The profile's insets scaled from its long side to the view's.
	const float scale = float(width > height ? width : height) / float(profile.screenHeight);
	// With a profile 2000 high and a top inset of 100, a view of 500 by 1000 has scale 0.5 and a
	// top inset of 50. At 1000 by 500 the scale is the same, but the 50 goes to the left and to
	// the right. A square view counts as upright.
	if (height >= width)
	{
		insets[0] = profile.insetTop * scale;
		insets[1] = profile.insetLeft * scale;
		insets[2] = profile.insetBottom * scale;
		insets[3] = profile.insetRight * scale;
	}
	else
	{
		// Turned on its side the top inset guards both sides, as the notch may be on either.
		insets[0] = profile.insetLeft * scale;
		insets[1] = profile.insetTop * scale;
		insets[2] = profile.insetBottom * scale;
		insets[3] = profile.insetTop * scale;
	}
}

void LinuxPlatform::SetIdleTimer(bool enabled)
{
	fIdleTimerEnabled = enabled;
}

bool LinuxPlatform::GetIdleTimer()
{
	return fIdleTimerEnabled;
}

void LinuxPlatform::GetSafeAreaInsetsPixels(float& top, float& left, float& bottom, float& right)
{
	float insets[4];
	ProfileInsets(insets);
	top = insets[0];
	left = insets[1];
	bottom = insets[2];
	right = insets[3];
}

MPlatform::NativeAlertHandle LinuxPlatform::ShowNativeAlert(const char* title, const char* message,
	const char** buttonLabels, int count, LuaResource* listener)
{
	return fAlerts.Show(title, message, buttonLabels, count, listener);
}

void LinuxPlatform::CancelNativeAlert(NativeAlertHandle alert, int buttonIndex)
{
	fAlerts.Cancel(alert, buttonIndex);
}

void LinuxPlatform::SetActivityIndicator(bool visible)
{
	fActivityIndicatorVisible = visible;
}

LinuxWebPopup& LinuxPlatform::GetLinuxWebPopup()
{
	if (!fWebPopup)
	{
		// The popup is given fNativeViews, which is why the destructor drops it by hand.
		fWebPopup = std::make_unique<LinuxWebPopup>(fNativeViews);
	}
	return *fWebPopup;
}

PlatformWebPopup* LinuxPlatform::GetWebPopup()
{
	return &GetLinuxWebPopup();
}

bool LinuxPlatform::CanShowPopup(const char* name)
{
	return fPopups.CanShow(name);
}

bool LinuxPlatform::ShowPopup(lua_State* L, const char* name, int optionsIndex)
{
	return fPopups.Show(L, name, optionsIndex);
}

bool LinuxPlatform::HidePopup(const char* name)
{
	return false;
}

PlatformDisplayObject* LinuxPlatform::CreateNativeTextBox(const Rect& bounds)
{
	return new LinuxTextObject(fAllocator, fNativeViews, bounds, LinuxTextObject::kBox, GetStandardFontSize());
}

PlatformDisplayObject* LinuxPlatform::CreateNativeTextField(const Rect& bounds)
{
	return new LinuxTextObject(fAllocator, fNativeViews, bounds, LinuxTextObject::kField, GetStandardFontSize());
}

void LinuxPlatform::SetKeyboardFocus(PlatformDisplayObject* textObject)
{
	// A plug-in's view takes the keys as a text object does; anything else takes them away.
	if (textObject && &textObject->GetProxyVTable() == &LuaNativeObjectProxyVTable::PluginView())
	{
		fNativeViews.SetPluginFocus(static_cast<LinuxNativeObject*>(textObject));
		return;
	}
	// Text fields and text boxes are both LinuxTextObject, so one cast serves the two. Any other
	// object, or null, clears the text focus.
	const bool isText = textObject && (&textObject->GetProxyVTable() == &LuaNativeObjectProxyVTable::TextField() || &textObject->GetProxyVTable() == &LuaNativeObjectProxyVTable::TextBox());
	fNativeViews.SetFocus(isText ? static_cast<LinuxTextObject*>(textObject) : nullptr);
	fNativeViews.SetPluginFocus(nullptr);
}

PlatformDisplayObject* LinuxPlatform::CreateNativeMapView(const Rect& bounds)
{
	return new LinuxMapViewObject(fAllocator, fNativeViews, *this, fGeocoder, bounds);
}

PlatformDisplayObject* LinuxPlatform::CreateNativeWebView(const Rect& bounds)
{
	return new LinuxWebViewObject(fAllocator, fNativeViews, *this, bounds);
}

PlatformDisplayObject* LinuxPlatform::CreateNativeVideo(const Rect& bounds)
{
	return new LinuxVideoObject(fAllocator, fNativeViews, *this, bounds);
}

PlatformDisplayObject* LinuxPlatform::CreateNativeObject(const Rect& bounds, const OrvaneNativeView& view)
{
	return new LinuxNativeObject(fAllocator, fNativeViews, bounds, view);
}

float LinuxPlatform::GetStandardFontSize()
{
	return 17.0f;
}

int LinuxPlatform::PushSystemFontNames(lua_State* L, int tableIndex)
{
	// The pushes below would shift what a relative index points to, so it is made absolute first.
	tableIndex = Lua::Normalize(L, tableIndex);
	int count = 0;
	for (const auto& family : LinuxFontLibrary::Shared().Families())
	{
		for (const std::string& name : family.second)
		{
			lua_pushstring(L, name.c_str());
			// The count goes up before the store, so the table is filled from index 1 as Lua lists
			// are, and the final count is its length. Existing entries beyond it are left alone.
			lua_rawseti(L, tableIndex, ++count);
		}
	}
	return count;
}

PlatformFont* LinuxPlatform::CreateFont(int kind, float size)
{
	return LinuxFont::CreateSystem(kind, size);
}

PlatformFont* LinuxPlatform::CreateFontByName(const char* name, float size)
{
	if (!name)
	{
		return nullptr;
	}
	// A name that climbs out of the game folder is never read as a file.
	std::string basePath;
	std::string contained;
	// A null file name asks for the resource folder itself.
	const std::string directory = fDirectories.PathForFile(nullptr, kResourceDirectory, 0);
	if (!directory.empty() && LinuxDirectories::ContainedName(name, contained) && !contained.empty())
	{
		basePath = directory + "/" + contained;
	}
	// basePath stays empty when the name is refused or there is no folder; the lookup by font name
	// still goes ahead.
	return LinuxFont::CreateByName(name, basePath, size);
}

void LinuxPlatform::SetTapDelay(float seconds)
{
	// Written so that NaN, for which the comparison is false, ends up as 0 like a negative delay.
	fTapDelay = seconds > 0 ? seconds : 0;
}

// The notifications plug-in makes and owns the notification; this only hands the call on.
MPlatform::NotificationHandle LinuxPlatform::ScheduleNotification(lua_State* L, int firstArgument)
{
	if (L == nullptr)
	{
		return nullptr;
	}
	const int top = lua_gettop(L);
	// Made absolute before anything is pushed: with five values on the stack, -2 becomes 5 - 2 + 1
	// = 4, and arguments 4 and 5 are passed on.
	const int first = firstArgument < 0 ? top + firstArgument + 1 : firstArgument;
	lua_getglobal(L, "require");
	lua_pushliteral(L, "plugin.notifications");
	if (lua_pcall(L, 1, 1, 0) != 0)
	{
		// The stack is put back before the error is raised. luaL_error does not return, so the
		// line after it only satisfies the compiler.
		lua_settop(L, top);
		luaL_error(L, "system.scheduleNotification: Notifications plugin not found, you need to include the plugin in "
					  "your build.settings file.  This function has been deprecated.");
		return nullptr;
	}
	lua_getfield(L, -1, "scheduleNotification");
	for (int i = first; i <= top; ++i)
	{
		// Copies are passed, so the caller's arguments are still in place when the stack is cut
		// back to top.
		lua_pushvalue(L, i);
	}
	if (lua_pcall(L, top - first + 1, 1, 0) != 0)
	{
		// An error inside the plug-in's function is not raised again: its message is dropped with
		// the stack, and the caller gets null.
		lua_settop(L, top);
		return nullptr;
	}
	// A result of any other type raises a Lua error here. The handle is read out of the userdata
	// before lua_settop drops it, since Lua may collect it afterwards.
	void** box = static_cast<void**>(luaL_checkudata(L, -1, "notification"));
	NotificationHandle handle = box != nullptr ? *box : nullptr;
	lua_settop(L, top);
	return handle;
}

void LinuxPlatform::ReleaseNotification(NotificationHandle notification)
{
}

void LinuxPlatform::CancelNotification(NotificationHandle notification)
{
}

// The error's title ends with " error": its alert's one button leaves the game.
void LinuxPlatform::RuntimeErrorNotification(const char* title, const char* message)
{
	// The quit handler runs only when the alert reports that the game should end, and only if the
	// host has set one.
	if (fAlerts.ShowRuntimeError(title, message) && fQuitHandler)
	{
		fQuitHandler();
	}
}

// The application properties a script may set; this host has nothing they change, so they are kept.
void LinuxPlatform::SetNativeProperty(lua_State* L, const char* key, int valueIndex)
{
	if (L == nullptr || key == nullptr)
	{
		return;
	}
	if (strcmp(key, "applicationIconBadgeNumber") == 0)
	{
		// Numbers and booleans share one map of doubles; the key decides in PushNativeProperty
		// which of the two is pushed back. A key named in neither branch is ignored.
		fNativeProperties[key] = double(lua_tointeger(L, valueIndex));
	}
	else if (strcmp(key, "prefersHomeIndicatorAutoHidden") == 0 ||
		strcmp(key, "preferredScreenEdgesDeferringSystemGestures") == 0 ||
		strcmp(key, "applicationSupportsShakeToEdit") == 0 || strcmp(key, "networkActivityIndicatorVisible") == 0)
	{
		fNativeProperties[key] = lua_toboolean(L, valueIndex) ? 1.0 : 0.0;
	}
}

int LinuxPlatform::PushNativeProperty(lua_State* L, const char* key)
{
	if (L == nullptr || key == nullptr)
	{
		return 0;
	}
	const bool isNumber = strcmp(key, "applicationIconBadgeNumber") == 0;
	const bool isBoolean = strcmp(key, "prefersHomeIndicatorAutoHidden") == 0 ||
		strcmp(key, "preferredScreenEdgesDeferringSystemGestures") == 0 ||
		strcmp(key, "applicationSupportsShakeToEdit") == 0 || strcmp(key, "networkActivityIndicatorVisible") == 0;
	const auto found = fNativeProperties.find(key);
	// A known property that was never set reads as 0 or false.
	const double value = found != fNativeProperties.end() ? found->second : 0.0;
	if (isNumber)
	{
		lua_pushinteger(L, lua_Integer(value));
		return 1;
	}
	if (isBoolean)
	{
		lua_pushboolean(L, value != 0.0);
		return 1;
	}
	// For an unknown key nothing is pushed, and the 0 says so; the return value has to match the
	// number of values pushed.
	return 0;
}

// Pushes one value for any key that is not null. Unlike PushNativeProperty it answers an unknown
// key with nil and returns 1.
int LinuxPlatform::PushSystemInfo(lua_State* L, const char* key)
{
	if (L == nullptr || key == nullptr)
	{
		return 0;
	}
	if (strcmp(key, "appName") == 0)
	{
		lua_pushstring(L, fDirectories.GetApplicationName().c_str());
	}
	else if (strcmp(key, "appVersionString") == 0 || strcmp(key, "bundleID") == 0)
	{
		lua_pushliteral(L, "");
	}
	else if (strcmp(key, "darkMode") == 0 || strcmp(key, "reduceMotion") == 0 ||
		strcmp(key, "reduceTransparency") == 0 || strcmp(key, "differentiateWithoutColor") == 0)
	{
		lua_pushboolean(L, 0);
	}
	else if (strcmp(key, "isoCountryCode") == 0 || strcmp(key, "isoLanguageCode") == 0)
	{
		String answer;
		GetLocalePreference(strcmp(key, "isoCountryCode") == 0 ? kLocaleCountry : kUILanguage, answer);
		// A locale without an answer leaves the string null, which is turned into empty text so
		// that scripts get a string.
		lua_pushstring(L, answer.GetString() != nullptr ? answer.GetString() : "");
	}
	else
	{
		lua_pushnil(L);
	}
	return 1;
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

// Returns two values, success and error message, once the arguments hold a name and a boolean
// iCloudBackup. Anything else returns no values and touches no file.
int LinuxPlatform::SetSync(lua_State* L)
{
	int kind = 0, optionsIndex = 0;
	const char* name = SyncArguments(L, kind, optionsIndex);
	if (name == nullptr || !lua_istable(L, optionsIndex))
	{
		return 0;
	}
	lua_getfield(L, optionsIndex, "iCloudBackup");
	// The type is checked apart from the value because lua_toboolean turns a missing field into
	// false, which would switch the backup off unasked.
	const bool isBoolean = lua_isboolean(L, -1);
	const bool backedUp = lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);
	if (!isBoolean)
	{
		return 0;
	}
	const std::string path = fDirectories.PathForFile(name, kind, 0);
	// The attribute has the opposite sense of the option: iCloudBackup = true means not excluded.
	const OperationResult result = LinuxBackupAttribute::SetExcludedFromBackup(path.c_str(), !backedUp);
	lua_pushboolean(L, result.HasSucceeded());
	PushSyncError(L, result);
	return 2;
}

int LinuxPlatform::GetSync(lua_State* L)
{
	int kind = 0, optionsIndex = 0;
	const char* name = SyncArguments(L, kind, optionsIndex);
	if (name == nullptr || !lua_istable(L, optionsIndex))
	{
		return 0;
	}
	lua_getfield(L, optionsIndex, "key");
	// The type test comes first, as lua_tostring gives null for a table or nil and strcmp must not
	// get that.
	const bool asksBackup = lua_type(L, -1) == LUA_TSTRING && strcmp(lua_tostring(L, -1), "iCloudBackup") == 0;
	lua_pop(L, 1);
	if (!asksBackup)
	{
		return 0;
	}
	const std::string path = fDirectories.PathForFile(name, kind, 0);
	const TypedResult<bool> result = LinuxBackupAttribute::IsBackedUp(path.c_str());
	// The value is read only after success, so a failed query gives false together with its
	// message.
	lua_pushboolean(L, result.HasSucceeded() && result.GetValue());
	PushSyncError(L, result);
	return 2;
}

void LinuxPlatform::BeginRuntime(const Runtime& runtime)
{
}

void LinuxPlatform::EndRuntime(const Runtime& runtime)
{
}

bool LinuxPlatform::RequestSystem(lua_State* L, const char* action, int optionsIndex)
{
	// A desktop program may quit on its own; the host decides how its run ends.
	if (action != nullptr && strcmp(action, kExitApplicationAction) == 0)
	{
		// Without a handler the request is refused, and the script sees false instead of a quit
		// that does not happen.
		if (!fQuitHandler)
		{
			return false;
		}
		fQuitHandler();
		return true;
	}
	if (action == nullptr || strcmp(action, kValidateResourceFileAction) != 0 || L == nullptr || optionsIndex == 0 || !lua_istable(L, optionsIndex))
	{
		return false;
	}
	if (optionsIndex < 0)
	{
		// The pushes below would move a negative index to another value: with three values on the
		// stack, -1 becomes 3.
		optionsIndex = lua_gettop(L) + optionsIndex + 1;
	}
	lua_getfield(L, optionsIndex, "filename");
	const char* fileName = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
	lua_getfield(L, optionsIndex, "size");
	const bool hasSize = lua_type(L, -1) == LUA_TNUMBER;
	const float size = hasSize ? float(lua_tonumber(L, -1)) : -1.0f;
	// A size no int can hold is no size a file of the game has.
	const bool valid = fileName != nullptr && hasSize && size >= 0.0f && size < 2147483648.0f && fDirectories.ValidateAssetFile(fileName, int(size));
	// Popped only now, because fileName points into a string that Lua keeps alive through its
	// place on the stack.
	lua_pop(L, 2);
	return valid;
}

// Reads headers, body and timeout from the options table and starts the request. It takes
// ownership of the listener in every case, so the caller must not use or delete it afterwards,
// even when false is returned.
bool LinuxPlatform::StartRequest(lua_State* L, LinuxURLRequests::Request& request, LuaResource* listener, int optionsIndex)
{
	// Shared, since std::function needs a callback that can be copied; the listener is deleted
	// with its last holder, including when the request is refused.
	std::shared_ptr<LuaResource> owned(listener);
	if (L != nullptr && optionsIndex > 0 && lua_istable(L, optionsIndex))
	{
		lua_getfield(L, optionsIndex, "headers");
		if (lua_istable(L, -1))
		{
			lua_pushnil(L);
			while (lua_next(L, -2) != 0)
			{
				// Copies, so that converting numbers leaves the keys lua_next walks untouched.
				lua_pushvalue(L, -2);
				lua_pushvalue(L, -2);
				const char* name = lua_tostring(L, -2);
				const char* value = lua_tostring(L, -1);
				if (name != nullptr && value != nullptr)
				{
					request.headers.emplace_back(name, value);
				}
				// Drops the two copies and the value but leaves the key, from which lua_next goes
				// on.
				lua_pop(L, 3);
			}
		}
		lua_getfield(L, optionsIndex, "body");
		if (lua_type(L, -1) == LUA_TSTRING)
		{
			size_t length = 0;
			const char* body = lua_tolstring(L, -1, &length);
			// Assigned with its length, so zero bytes inside a binary body are kept. hasBody tells
			// an empty body from none.
			request.body.assign(body, length);
			request.hasBody = true;
		}
		lua_getfield(L, optionsIndex, "timeout");
		if (lua_type(L, -1) == LUA_TNUMBER)
		{
			const double timeout = lua_tonumber(L, -1);
			// A negative timeout or NaN becomes 0.
			request.timeoutSeconds = timeout > 0.0 ? timeout : 0.0;
		}
		lua_pop(L, 3);
	}
	const std::string refused = fURLRequests.Start(request, [owned](const LinuxURLRequests::Response& response)
		{
		// The runtime may have ended while the request was under way; the answer is then dropped.
		if (owned == nullptr || owned->GetLuaState() == nullptr)
		{
			return;
		}
		if (response.isError)
		{
			NetworkRequestEvent(response.url.c_str(), response.text.c_str()).DispatchToListener(*owned);
		}
		else
		{
			NetworkRequestEvent(response.url.c_str(), response.text.c_str(), response.status, nullptr)
				.DispatchToListener(*owned);
		} });
	if (!refused.empty())
	{
		Vyr_Log("ERROR: network request to %s refused: %s\n", request.url.c_str(), refused.c_str());
		return false;
	}
	return true;
}

bool LinuxPlatform::HttpRequest(lua_State* L, const char* url, const char* method, LuaResource* listener, int optionsIndex)
{
	LinuxURLRequests::Request request;
	request.url = url != nullptr ? url : "";
	// A null or empty method means GET.
	request.method = method != nullptr && method[0] != '\0' ? method : "GET";
	return StartRequest(L, request, listener, optionsIndex);
}

bool LinuxPlatform::HttpDownload(lua_State* L, const char* url, const char* method, LuaResource* listener,
	int optionsIndex, const char* fileName, int directoryKind)
{
	LinuxURLRequests::Request request;
	request.url = url != nullptr ? url : "";
	request.method = method != nullptr && method[0] != '\0' ? method : "GET";
	request.filePath = fDirectories.PathForFile(fileName, directoryKind, 0);
	// The name is tested as well as the path, because a null name can give the path of the folder
	// itself.
	if (fileName == nullptr || request.filePath.empty())
	{
		// StartRequest is not reached on this path, so the listener it would have taken over is
		// deleted here.
		delete listener;
		Vyr_Log("ERROR: network download from %s refused: no file to write\n", request.url.c_str());
		return false;
	}
	return StartRequest(L, request, listener, optionsIndex);
}

PlatformNetworkStatus* LinuxPlatform::CreateReachability(lua_State* L, const char* name, const char* address)
{
	LuaContext* context = L != nullptr ? LuaContext::GetContext(L) : nullptr;
	// The handle is weak, so the status object does not keep the Lua state alive. Without a
	// context it gets an empty handle.
	const LuaStateHandle handle = context != nullptr ? context->GetWeakStateHandle() : LuaStateHandle{};
	return new LinuxNetworkStatus(handle, address, &fReachabilityNotifier);
}

void LinuxPlatform::Suspend()
{
}

void LinuxPlatform::Resume()
{
}

} // namespace Vyr
