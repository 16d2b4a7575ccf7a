// A platform for runtime tests: resources come from one folder, the frame timer only
// records what it is asked, and alerts and begin/end brackets are counted.
#pragma once

#include "Platform/Vyr_MPlatform.h"
#include "TestDevice.h"
#include "TestTextService.h"
#include "Core/Vyr_OperationResult.h"
#include "Platform/Vyr_PlatformTimer.h"
#include "Preferences/Vyr_PreferenceValueResult.h"
#include "Core/Vyr_String.h"

#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace VyrTest
{

// The callback goes to the base class and is never called from here, so no frame runs by itself: a
// test drives each one by calling the runtime.
class TestTimer : public Vyr::PlatformTimer
{
public:
	explicit TestTimer(Vyr::MCallback& callback) :
		PlatformTimer(callback)
	{
	}
	void Start() override
	{
		fRunning = true;
		// Counts calls, not changes of state, so a start while already running would show up as an
		// extra one.
		++starts;
	}
	void Stop() override
	{
		fRunning = false;
		++stops;
	}
	void SetInterval(uint32_t milliseconds) override { interval = milliseconds; }
	bool IsRunning() const override { return fRunning; }

	int starts = 0;
	int stops = 0;
	uint32_t interval = 0;

private:
	bool fRunning = false;
};

// Gives the runtime just enough of a platform to run without a window. Most services answer null,
// false or zero or do nothing, while the calls that tests look at leave a count or a record in the
// public fields.
class TestPlatform : public Vyr::MPlatform
{
public:
	explicit TestPlatform(std::string resourceDirectory) :
		fAllocator(Vyr_AllocatorCreate()),
		device(fAllocator),
		fResourceDirectory(std::move(resourceDirectory))
	{
	}
	~TestPlatform() override { Vyr_AllocatorDestroy(fAllocator); }

	Vyr_Allocator* GetAllocator() override { return fAllocator; }
	Vyr::MPlatformDevice& GetDevice() override { return device; }
	Vyr::PlatformSurface* CreateScreenSurface() override { return nullptr; }
	Vyr::OffscreenSurface* CreateOffscreenSurface(const Vyr::PlatformSurface&) override { return nullptr; }
	Vyr::PlatformTimer* CreateTimerWithCallback(Vyr::MCallback& callback) override
	{
		// The pointer is kept so that tests can read the counts; this class never deletes the
		// timer. It is valid only as long as the runtime's timer exists, and a second call would
		// replace it.
		timer = new TestTimer(callback);
		return timer;
	}
	Vyr::PlatformBitmap* CreateBitmap(const char*, bool) override { return nullptr; }
	Vyr::PlatformBitmap* CreateTextBitmap(const char* text, const Vyr::PlatformFont& font, float width, float height,
		const char* alignment, float& baselineOffset) override
	{
		// Unlike CreateBitmap this gives a real bitmap, because text layout needs its size. With
		// no box, "abc" in a 17 point font becomes 30 by 17 pixels.
		return textService.CreateTextBitmap(fAllocator, text, font, width, height, alignment, baselineOffset);
	}
	bool SaveImageToPhotoLibrary(const char*) override { return false; }
	bool SaveBitmap(Vyr::PlatformBitmap*, const char*, float) override { return false; }
	bool AddBitmapToPhotoLibrary(Vyr::PlatformBitmap*) override { return false; }
	bool OpenURL(const char*) override { return false; }
	int CanOpenURL(const char*) override { return -1; }
	FontMetrics GetFontMetrics(const Vyr::PlatformFont& font) override { return textService.Metrics(font); }
	// The result is a reference, so there is no null to return; a test that gets here ends the
	// process at once.
	const Vyr::MCrypto& GetCrypto() override { std::abort(); }
	void GetLocalePreference(int, Vyr::String&) override {}
	Vyr::PreferenceValueResult GetPreference(const char* category, const char* key) override
	{
		// Category "a" and key "b" are looked up as "a/b". Neither may be null, since both become
		// part of a std::string. An absent entry is reported as not found, not as an empty value.
		auto found = preferences.find(std::string(category) + "/" + key);
		return found != preferences.end() ? Vyr::PreferenceValueResult::SucceededWith(found->second)
										  : Vyr::PreferenceValueResult::kPreferenceNotFound;
	}
	// Reports success but stores nothing, so GetPreference goes on answering from the map that the
	// test filled.
	Vyr::OperationResult SetPreferences(const char*, const Vyr::PreferenceCollection&) override
	{
		return Vyr::OperationResult::kSucceeded;
	}
	// Likewise leaves the map as it is.
	Vyr::OperationResult DeletePreferences(const char*, const char**, unsigned) override
	{
		return Vyr::OperationResult::kSucceeded;
	}
	Vyr::PlatformEventSound* CreateEventSound(const Vyr::LuaStateHandle&, const char*) override { return nullptr; }
	void ReleaseEventSound(Vyr::PlatformEventSound*) override {}
	void PlayEventSound(Vyr::PlatformEventSound*) override {}
	Vyr::PlatformAudioRecorder* CreateAudioRecorder(const Vyr::LuaStateHandle&, const char*) override
	{
		return nullptr;
	}
	Vyr::PlatformStreamSoundPlayer* GetAudioPlayer(const Vyr::LuaStateHandle&) override { return nullptr; }
	Vyr::PlatformVideoPlayer* GetVideoPlayer(const Vyr::LuaStateHandle&) override { return nullptr; }
	Vyr::PlatformImageProvider* GetImageProvider(const Vyr::LuaStateHandle&) override { return nullptr; }
	Vyr::PlatformVideoProvider* GetVideoProvider(const Vyr::LuaStateHandle&) override { return nullptr; }
	Vyr::PlatformStoreProvider* GetStoreProvider(const Vyr::LuaStateHandle&) override { return nullptr; }
	void SetStatusBarMode(int) override {}
	int GetStatusBarMode() override { return 0; }
	int GetStatusBarHeight() override { return 0; }
	int GetTopStatusBarHeightPixels() override { return 0; }
	int GetBottomStatusBarHeightPixels() override { return 0; }
	void SetIdleTimer(bool) override {}
	bool GetIdleTimer() override { return true; }
	void GetSafeAreaInsetsPixels(float& top, float& left, float& bottom, float& right) override
	{
		top = left = bottom = right = 0;
	}
	NativeAlertHandle ShowNativeAlert(const char*, const char*, const char**, int, Vyr::LuaResource*) override
	{
		return nullptr;
	}
	void CancelNativeAlert(NativeAlertHandle, int) override {}
	void SetActivityIndicator(bool) override {}
	Vyr::PlatformWebPopup* GetWebPopup() override { return nullptr; }
	bool CanShowPopup(const char*) override { return false; }
	bool ShowPopup(lua_State*, const char*, int) override { return false; }
	bool HidePopup(const char*) override { return false; }
	Vyr::PlatformDisplayObject* CreateNativeTextBox(const Vyr::Rect&) override { return nullptr; }
	Vyr::PlatformDisplayObject* CreateNativeTextField(const Vyr::Rect&) override { return nullptr; }
	void SetKeyboardFocus(Vyr::PlatformDisplayObject*) override {}
	Vyr::PlatformDisplayObject* CreateNativeMapView(const Vyr::Rect&) override { return nullptr; }
	Vyr::PlatformDisplayObject* CreateNativeWebView(const Vyr::Rect&) override { return nullptr; }
	Vyr::PlatformDisplayObject* CreateNativeVideo(const Vyr::Rect&) override { return nullptr; }
	float GetStandardFontSize() override { return 17; }
	int PushSystemFontNames(lua_State*, int) override { return 0; }
	Vyr::PlatformFont* CreateFont(int kind, float size) override
	{
		// Kind 1 gives the bold name and every other kind the plain one, so a test can tell by
		// name which was asked for.
		return new TestFont(kind == 1 ? "TestBold" : "Test", size);
	}
	Vyr::PlatformFont* CreateFontByName(const char* name, float size) override
	{
		// A null name must be caught here, because TestFont takes a std::string, which cannot be
		// built from null.
		return name ? new TestFont(name, size) : nullptr;
	}
	void SetTapDelay(float) override {}
	NotificationHandle ScheduleNotification(lua_State*, int) override { return nullptr; }
	void ReleaseNotification(NotificationHandle) override {}
	void CancelNotification(NotificationHandle) override {}
	void RuntimeErrorNotification(const char* title, const char* message) override
	{
		// Kept as "title: message", so a test can check an error without a dialog being shown.
		alerts.push_back(std::string(title) + ": " + message);
	}
	void SetNativeProperty(lua_State*, const char*, int) override {}
	int PushNativeProperty(lua_State*, const char*) override { return 0; }
	int PushSystemInfo(lua_State*, const char*) override { return 0; }
	void ReportRuntimeCreationFailure() override { ++creationFailures; }
	// Builds the path as folder, slash and name: folder "/r" and "main.lua" give "/r/main.lua".
	// The result is set on every way out, and null means there is no such path.
	void PathForFile(const char* fileName, int kind, unsigned flags, Vyr::String& result) override
	{
		// The test platform has just a resource folder, so every other kind, the writable ones
		// included, has no path.
		if (kind != kResourceDirectory && kind != kSystemResourceDirectory)
		{
			result.Set(nullptr);
			return;
		}
		std::string path = fResourceDirectory;
		// A null name asks for the folder itself, which is returned without a trailing slash.
		if (fileName)
		{
			path += "/";
			path += fileName;
		}
		struct stat info;
		// The disk is consulted only when the flag asks for it; otherwise a path comes back even
		// for a file that is not there. A directory passes the test too, since stat succeeds on
		// it.
		if ((flags & kTestFileExists) && stat(path.c_str(), &info) != 0)
		{
			result.Set(nullptr);
			return;
		}
		result.Set(path.c_str());
	}
	int SetSync(lua_State*) override { return 0; }
	int GetSync(lua_State*) override { return 0; }
	// Paired with EndRuntime, so depth is back at 0 once every bracket has been closed.
	void BeginRuntime(const Vyr::Runtime&) override { ++depth; }
	void EndRuntime(const Vyr::Runtime&) override { --depth; }
	bool RequestSystem(lua_State*, const char*, int) override { return false; }
	void Suspend() override { ++suspends; }
	void Resume() override { ++resumes; }

	// Answers of GetPreference by "category/key".
	std::map<std::string, Vyr::PreferenceValue> preferences;
	// Null until the runtime has asked for its timer.
	TestTimer* timer = nullptr;
	std::vector<std::string> alerts;
	int creationFailures = 0;
	int depth = 0;
	int suspends = 0;
	int resumes = 0;
	// Fonts and text bitmaps, with the text requests they were asked.
	TestTextService textService;

private:
	// Must stay declared before device: members are initialised in the order of declaration, and
	// the device's constructor takes this allocator.
	Vyr_Allocator* fAllocator;

public:
	// Public for tests, but placed down here instead of with the other public fields because of
	// that order.
	TestDevice device;

private:
	std::string fResourceDirectory;
};

} // namespace VyrTest
