// The windowed run: SDL's video comes up first, then the window and its ES context; only
// then is the runtime made, so that a missing display or context leaves nothing behind
// for the headless run that follows. Objects are declared so that they go in reverse:
// the host and the controllers before the runtime (whose end sends the exit event),
// the runtime while the window whose context its resources live in is still up.

#include "Vyr_WindowedPlayer.h"

#include "Core/Vyr_Log.h"
#include "Display/Scene/Vyr_Display.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "Runtime/Vyr_Runtime.h"
#include "Vyr_LaunchUrl.h"
#include "Vyr_PlayerDelegate.h"
#include "Vyr_Screenshot.h"
#include "Vyr_ServiceKits.h"
#include "linux/SDL/Vyr_NativeViewsOverlay.h"
#include "linux/SDL/Vyr_SDLControllerListener.h"
#include "linux/SDL/Vyr_SDLHost.h"
#include "linux/SDL/Vyr_SDLWindow.h"
#include "linux/SDL/Vyr_SDLWindowSurface.h"
#include "linux/SDL/Vyr_UIAlertDriver.h"
#include "linux/SDL/Vyr_UIGameViews.h"
#include "linux/SDL/Vyr_UIShareSheetDriver.h"
#include "linux/SDL/Vyr_WindowOverlay.h"
#include "linux/Vyr_LinuxBundleSettings.h"
#include "linux/Vyr_LinuxDeviceProfile.h"
#include "linux/Vyr_LinuxEngineView.h"
#include "linux/Vyr_LinuxFramePacer.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "linux/Vyr_LinuxMemoryPressure.h"

#include "GameService.h"

#include <SDL.h>

#include <chrono>

#include <cstdlib>

namespace Vyr
{

namespace
{

// The window, its context and SDL's video stay up until the process ends, as the headless
// host's EGL display does: Mesa leaks blocks when its display goes.
SDLWindow* sWindow = nullptr;

bool OpenVideo(std::string& error)
{
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
	{
		error = std::string("no display (") + SDL_GetError() + ")";
		return false;
	}
	return true;
}

bool HasDisplay()
{
	const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
	for (const char* name : names)
	{
		const char* value = std::getenv(name);
		if (value && value[0] != '\0')
		{
			return true;
		}
	}
	return false;
}

// Ends the host's loop as closing the window does.
void PushQuit()
{
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	SDL_PushEvent(&quit);
}

Renderer* MakeRenderer(Vyr_Allocator* allocator, const char*, void*)
{
	return new GLRenderer(allocator);
}

// The window the game opens in, of the game screen's size; null, with the
// reason in notice, when there is no display or no window can be made.
SDLWindow* OpenGameWindow(const WindowedGame& game, const std::string& title, std::string& notice)
{
	if (!HasDisplay())
	{
		notice = "no display";
		return nullptr;
	}
	// ES contexts through EGL, as in the headless host, so GL entry points resolve alike.
	SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
	SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
	if (!OpenVideo(notice))
	{
		return nullptr;
	}
	sWindow = SDLWindow::Create(title.c_str(), game.screen.width, game.screen.height, notice).release();
	return sWindow;
}

// The platform's quit, frame pacing, view size and surface come from the window; the
// surface is made when the display asks for it, and recorded in surface.
void ConnectPlatformToWindow(
	LinuxPlatform& platform, SDLWindow& window, LinuxFramePacer& pacer, int orientation, SDLWindowSurface*& surface)
{
	platform.SetQuitHandler(&PushQuit);
	platform.SetFramePacer(&pacer);
	platform.SetViewSizeSource([&window](int& width, int& height)
		{ window.GetPixelSize(width, height); });
	platform.SetWindowSurfaceFactory(
		[&window, &surface, orientation]
		{
			surface = new SDLWindowSurface(window, orientation);
			surface->SetReplaysOffThread(true);
			surface->SetPresentsOffThread(true);
			return surface;
		});
}

// The native views lie on the game, under the app's own overlays; alerts and error reports
// lie on top of everything, over the share sheet and the game service's views.
std::vector<std::unique_ptr<MWindowOverlay>> MakeOverlays(SDLWindow& window, LinuxPlatform& platform,
	const PlayerHooks& hooks, UIGameViews& gameViews, UIAlertDriver& alerts, UIShareSheetDriver& shareSheet)
{
	std::vector<std::unique_ptr<MWindowOverlay>> overlays;
	auto nativeViews = std::make_unique<NativeViewsOverlay>(platform);
	int pixelWidth = 0;
	int pixelHeight = 0;
	int pointWidth = 0;
	int pointHeight = 0;
	window.GetPixelSize(pixelWidth, pixelHeight);
	SDL_GetWindowSize(window.Get(), &pointWidth, &pointHeight);
	const float scale = pointWidth > 0 ? float(pixelWidth) / float(pointWidth) : 1.0f;
	nativeViews->SetPixelsPerPoint(scale);
	platform.GetNativeViews().SetContentScaleFactor(scale);
	overlays.push_back(std::move(nativeViews));
	if (hooks.makeOverlays)
	{
		for (auto& overlay : hooks.makeOverlays(window.Get()))
		{
			overlays.push_back(std::move(overlay));
		}
	}
	overlays.push_back(gameViews.MakeAccessPointOverlay(window.Get()));
	overlays.push_back(gameViews.MakeOverlay(window.Get()));
	overlays.push_back(shareSheet.MakeOverlay(window.Get()));
	overlays.push_back(alerts.MakeOverlay(window.Get()));
	return overlays;
}

// The shot shows what the window shows: the game drawn once more, the overlays over it.
// The exit status: 1 when it could not be written.
int WriteWindowScreenshot(SDLWindow& window, Runtime& runtime, SDLWindowSurface* surface,
	const std::vector<std::unique_ptr<MWindowOverlay>>& overlays, const std::string& path)
{
	int width = 0;
	int height = 0;
	window.GetPixelSize(width, height);
	window.MakeCurrent();
	runtime.GetDisplay().Invalidate();
	runtime.GetDisplay().Render();
	if (surface)
	{
		surface->Acquire();
	}
	for (const auto& overlay : overlays)
	{
		overlay->Draw(width, height);
	}
	std::string error;
	if (!WriteScreenshot(window.ReadPixels(width, height), width, height, path.c_str(), error))
	{
		Vyr_Log("ERROR: could not write the screenshot '%s': %s", path.c_str(), error.c_str());
		return 1;
	}
	Vyr_Log("Screenshot of %dx%d pixels written to '%s'", width, height, path.c_str());
	return 0;
}

} // namespace

bool RunWindowed(
	const PlayerOptions& options, const WindowedGame& game, const PlayerHooks& hooks, int& status, std::string& notice)
{
	std::string title = game.folder.filename().string();
	SDLWindow* opened = OpenGameWindow(game, title, notice);
	if (!opened)
	{
		return false;
	}
	SDLWindow& window = *opened;
	const int orientation = game.screen.orientation;

	LinuxPlatform platform;
	platform.SetResourceDirectory(game.folder.c_str());
	platform.SetArchiveFile(game.archive.string());
	platform.SetDeviceProfile(game.profile);
	// Alerts and error reports are drawn over the game, which never waits for them.
	UIAlertDriver alerts(platform.GetAlerts());
	platform.GetAlerts().SetDriver(&alerts);
	// So are the game service's views.
	UIGameViews gameViews(Kit::Games::Service::shared());
	// So is the share sheet; its copy activity writes the window's clipboard.
	UIShareSheetDriver shareSheet;
	ConnectServiceKits(platform, game.profile, [](const std::string& text)
		{ return SDL_SetClipboardText(text.c_str()) == 0; });
	StartResourcePackCopies();
	// A clicked desktop notification brings the window back and to the front.
	NotificationForeground foreground([sdlWindow = window.Get()]
		{
			if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MINIMIZED) != 0)
			{
				SDL_RestoreWindow(sdlWindow);
			}
			SDL_RaiseWindow(sdlWindow); });
	LinuxFramePacer pacer;
	pacer.SetUnpaced(options.unpaced);
	SDLWindowSurface* surface = nullptr;
	ConnectPlatformToWindow(platform, window, pacer, orientation, surface);

	NoFrameCallback noFrames;
	PlayerDelegate delegate(title, &hooks);
	Runtime runtime(platform, &noFrames);
	runtime.SetDelegate(&delegate);
	runtime.GetDisplay().SetRendererFactory(&MakeRenderer);
	runtime.SetProperty(Runtime::kLoadFromFilesProperty, game.archive.empty());
	runtime.SetProperty(Runtime::kNoInitialFrameProperty, options.frames == 0);
	runtime.SetProperty(Runtime::kFixedOrientationProperty, game.screen.launch.fixedContent);
	SDLControllerListener controllers(
		platform.GetLinuxDevice().GetLinuxInputDevices(), [&runtime](const MEvent& event)
		{ runtime.DispatchEvent(event); });

	status = 0;
	Runtime::LoadParameters parameters;
	parameters.orientation = uint32_t(orientation);
	if (runtime.LoadApplication(parameters) != Runtime::kMainQueued)
	{
		Vyr_Log("ERROR: could not load the game in '%s'", options.gamePath.c_str());
		status = 1;
		return true;
	}
	if (!surface)
	{
		Vyr_Log("ERROR: the display made no surface on the window");
		status = 1;
		return true;
	}
	controllers.Start();
	LinuxEngineView view(runtime, platform);
	// A script error's report stops the game under it; its button ends the run.
	alerts.SetReportHandler([&view]
		{ view.Suspend(); });
	alerts.SetQuitHandler(&PushQuit);
	SDLHost host(window, *surface, pacer, view);
	host.SetControllers(&controllers);
	// Videos and the network move on with the host's clock, before the app's own work.
	auto lastFrame = std::chrono::steady_clock::now();
	LinuxMemoryPressure memoryPressure;
	long frame = 0;
	host.SetFrameHook(
		[&, eachFrame = hooks.eachFrame]
		{
			if (options.memoryWarningFrame > 0 ? ++frame == options.memoryWarningFrame : memoryPressure.Poll())
			{
				LinuxMemoryPressure::SendWarning(runtime);
			}
			const auto now = std::chrono::steady_clock::now();
			platform.PollNetwork();
			platform.AdvanceMedia(std::chrono::duration<double>(now - lastFrame).count());
			lastFrame = now;
			alerts.RunFrame();
			gameViews.RunFrame();
			shareSheet.RunFrame();
			if (eachFrame)
			{
				eachFrame();
			}
		});
	window.MakeCurrent();
	std::vector<std::unique_ptr<MWindowOverlay>> overlays = MakeOverlays(window, platform, hooks, gameViews, alerts, shareSheet);
	for (const auto& overlay : overlays)
	{
		host.AddOverlay(overlay.get());
	}
	view.SizeChanged();
	PushLaunchUrl(runtime, options.url);
	PushDelegateLaunchArguments(runtime, platform);
	runtime.BeginRunLoop();
	host.Present();
	OpenLaunchUrl(runtime, game.settings, options.url);
	host.Run(options.frames < 0 ? -1 : (options.frames > 0 ? options.frames - 1 : 0));
	// A reported script error ended the game, whether its report was answered or the window closed.
	if (alerts.HasReportedError())
	{
		status = 1;
	}

	if (!options.screenshotPath.empty() &&
		WriteWindowScreenshot(window, runtime, surface, overlays, options.screenshotPath) != 0)
	{
		status = 1;
	}
	// The window goes as soon as the game ends, whatever the process still has to finish.
	SDL_HideWindow(window.Get());
	return true;
}

} // namespace Vyr
