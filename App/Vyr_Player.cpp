#include "Vyr_Player.h"

#include "Display/Scene/Vyr_Display.h"
#include "Archive/Vyr_Archive.h"
#include "Vyr_GameScreen.h"
#include "linux/EGL/Vyr_EGLHost.h"
#include "Renderer/GL/Vyr_GLRenderer.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "linux/Native/Vyr_NativeViewsPainter.h"
#include "linux/Video/Vyr_LinuxVideoPlayer.h"
#include "Core/Vyr_DeviceOrientation.h"
#include "Core/Vyr_Log.h"
#include "Runtime/Vyr_Runtime.h"
#include "Vyr_LaunchUrl.h"
#include "Vyr_PlayerDelegate.h"
#include "linux/Vyr_LinuxBundleSettings.h"
#include "linux/Vyr_LinuxMemoryPressure.h"
#include "Vyr_Screenshot.h"
#include "Vyr_ServiceKits.h"
#include "Renderer/GL/Vyr_GLWorker.h"
#include "Vyr_WindowedPlayer.h"
#include "Core/Vyr_Time.h"

#include <atomic>
#include <memory>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

namespace Vyr
{

namespace
{

volatile std::sig_atomic_t sStopRequested = 0;

void OnTerminate(int)
{
	sStopRequested = 1;
}

// A counted run steps its frames as fast as it can; the engine's clock then
// moves by one frame interval per step, so a run of N frames sees N frames of time.
std::atomic<uint64_t> sFrameClock{0};

uint64_t FrameClock()
{
	return sFrameClock.load(std::memory_order_relaxed);
}

// A game whose archive cannot give its main chunk would run nothing and say nothing.
// kCorrupted when the archive or the record of its main chunk is damaged.
Archive::LookupResult FindMainChunk(const std::filesystem::path& archivePath)
{
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	Archive::LookupResult result = Archive::kNotFound;
	{
		Archive archive(allocator, archivePath.c_str());
		const uint8_t* data = nullptr;
		uint32_t size = 0;
		result = archive.HasTableOfContents() ? archive.Find("main.lu", data, size) : Archive::kCorrupted;
	}
	Vyr_AllocatorDestroy(allocator);
	return result;
}

Renderer* MakeGLRenderer(Vyr_Allocator* allocator, const char*, void*)
{
	return new GLRenderer(allocator);
}

// One host for the process, terminated at exit: that ends the driver's rasteriser threads
// before the process does, so nothing is left running while the leak checker stops the world.
EGLHost* ScreenHost(int width, int height, std::string& error)
{
	static std::unique_ptr<EGLHost> sHost = EGLHost::Create(width, height, error);
	return sHost.get();
}

// The game's folder and the archive it runs from (empty when it runs the folder's scripts);
// false, having said why, when there is no game or its archive cannot give the main chunk.
// An archive file may be named itself; a folder that holds both runs its main.lua, the
// scripts being edited, and says so.
bool OpenGameFolder(const std::string& gamePath, std::filesystem::path& folder, std::filesystem::path& archive)
{
	namespace fs = std::filesystem;
	std::error_code failure;
	const fs::path given = fs::absolute(gamePath, failure);
	archive.clear();
	if (!failure && fs::is_regular_file(given, failure) && given.extension() == ".orvane-archive")
	{
		folder = given.parent_path();
		archive = given;
	}
	else if (failure || !fs::is_directory(given, failure))
	{
		Vyr_Log("ERROR: '%s' is neither a game folder nor a .orvane-archive file", gamePath.c_str());
		return false;
	}
	else
	{
		folder = given;
		const bool hasArchive = fs::is_regular_file(folder / "resource.orvane-archive", failure);
		const bool hasMain = fs::is_regular_file(folder / "main.lua", failure);
		if (!hasArchive && !hasMain)
		{
			Vyr_Log("ERROR: '%s' holds neither main.lua nor resource.orvane-archive", gamePath.c_str());
			return false;
		}
		if (hasArchive && hasMain)
		{
			Vyr_Log("'%s' holds both main.lua and resource.orvane-archive: running main.lua and the scripts beside it "
					"(name the archive, '%s', to run it instead)",
				gamePath.c_str(), (fs::path(gamePath) / "resource.orvane-archive").c_str());
		}
		else if (hasArchive)
		{
			archive = folder / "resource.orvane-archive";
		}
	}
	const Archive::LookupResult mainChunk = archive.empty() ? Archive::kFound : FindMainChunk(archive);
	if (mainChunk == Archive::kCorrupted)
	{
		Vyr_Log("ERROR: the archive in '%s' is damaged", gamePath.c_str());
		return false;
	}
	if (mainChunk == Archive::kNotFound)
	{
		Vyr_Log("ERROR: the archive in '%s' holds no main.lu", gamePath.c_str());
		return false;
	}
	return true;
}

// The one line that tells a headless run, why it is one and the screen it runs on.
void SayHeadless(const char* reason, const GameScreen& screen)
{
	Vyr_Log("%s; running headless on a %dx%d screen, %s", reason, screen.width, screen.height,
		DeviceOrientation::StringForType(screen.orientation));
}

// A counted run reads the frame clock instead of the real one.
void UseFrameClockWhenCounted(const PlayerOptions& options)
{
	if (options.frames >= 0)
	{
		sFrameClock.store(Vyr_GetAbsoluteTime(), std::memory_order_relaxed);
		Vyr_SetAbsoluteTimeSource(&FrameClock);
	}
}

// No one is there to answer an alert in a headless run: on the frame's turn after it came up,
// its first button is pressed, as the log says.
void AnswerOpenAlert(LinuxAlerts& alerts)
{
	const AlertRequest* alert = alerts.GetOpenAlert();
	if (!alert)
	{
		return;
	}
	const std::string button = alert->buttonLabels.empty() ? "" : alert->buttonLabels.front();
	Vyr_Log("The alert '%s' is answered with its first button '%s' (no one to ask in a headless run)",
		alert->title.c_str(), button.c_str());
	alerts.Complete(0, false);
}

// Steps the runtime until the counted frames are done, the main chunk failed or the
// process is asked to stop.
void RunHeadlessFrames(Runtime& runtime, LinuxPlatform& platform, const PlayerOptions& options,
	const PlayerHooks& hooks)
{
	LinuxMemoryPressure memoryPressure;
	const auto interval = std::chrono::nanoseconds(1000000000 / runtime.GetFPS());
	auto due = std::chrono::steady_clock::now();
	for (long frame = 1; (options.frames < 0 || frame < options.frames) && !sStopRequested; ++frame)
	{
		// Headless, a game whose main chunk failed has nothing left to show.
		if (runtime.GetMainStatus() != 0)
		{
			break;
		}
		std::chrono::nanoseconds step = interval;
		if (options.frames >= 0)
		{
			sFrameClock.fetch_add(uint64_t(interval.count()), std::memory_order_relaxed);
		}
		else if (options.unpaced)
		{
			// Media keep the real time of frames that come as fast as they can.
			const auto now = std::chrono::steady_clock::now();
			step = std::chrono::duration_cast<std::chrono::nanoseconds>(now - due);
			due = now;
		}
		else
		{
			due += interval;
			std::this_thread::sleep_until(due);
		}
		platform.PollNetwork();
		platform.AdvanceMedia(double(step.count()) / 1e9);
		if (hooks.eachFrame)
		{
			hooks.eachFrame();
		}
		if (options.memoryWarningFrame > 0 ? frame == options.memoryWarningFrame : memoryPressure.Poll())
		{
			LinuxMemoryPressure::SendWarning(runtime);
		}
		AnswerOpenAlert(platform.GetAlerts());
		AnswerOpenShareSheet();
		runtime();
	}
}

// The native views (text, web pages, video) over the frame read back (rows from the bottom
// up), as a window shows them over the game.
void DrawNativeViews(LinuxPlatform& platform, int width, int height, std::vector<unsigned char>& frame)
{
	// A game without native views never loads the painter's libraries.
	const LinuxVideoPlayer* player = platform.GetLinuxVideoPlayer();
	if (!platform.GetNativeViews().MayShowAnything(player))
	{
		return;
	}
	std::vector<uint8_t> views;
	if (!NativeViewsPainter::Paint(platform.GetNativeViews(), player, width, height, views))
	{
		return;
	}
	for (int y = 0; y < height; ++y)
	{
		const uint8_t* in = views.data() + size_t(y) * size_t(width) * 4;
		unsigned char* out = frame.data() + size_t(height - 1 - y) * size_t(width) * 4;
		for (int x = 0; x < width * 4; x += 4)
		{
			// The painter's pixels are premultiplied.
			const unsigned keep = 255u - in[x + 3];
			for (int c = 0; c < 3; ++c)
			{
				out[x + c] = static_cast<unsigned char>(in[x + c] + (out[x + c] * keep + 127) / 255);
			}
			out[x + 3] = static_cast<unsigned char>(in[x + 3] + (out[x + 3] * keep + 127) / 255);
		}
	}
}

// The exit status of the screenshot: 1 only when one was drawn and could not be written.
int WriteHeadlessScreenshot(EGLHost* host, LinuxPlatform& platform, const std::string& path, const PlayerHooks& hooks)
{
	if (!host)
	{
		Vyr_Log("WARNING: no screenshot written to '%s': nothing was drawn", path.c_str());
		return 0;
	}
	std::string error;
	GLWorker::JoinActive();
	host->MakeCurrent();
	std::vector<unsigned char> pixels = host->ReadPixels(0, 0, host->GetWidth(), host->GetHeight());
	DrawNativeViews(platform, host->GetWidth(), host->GetHeight(), pixels);
	if (hooks.drawOverFrame)
	{
		hooks.drawOverFrame(host->GetWidth(), host->GetHeight(), pixels);
	}
	if (!WriteScreenshot(pixels, host->GetWidth(), host->GetHeight(), path.c_str(), error))
	{
		Vyr_Log("ERROR: could not write the screenshot '%s': %s", path.c_str(), error.c_str());
		return 1;
	}
	Vyr_Log("Screenshot of %dx%d pixels written to '%s'", host->GetWidth(), host->GetHeight(), path.c_str());
	return 0;
}

// Loads the game on a headless screen, runs its frames and answers the exit status.
int RunHeadless(const PlayerOptions& options, const PlayerHooks& hooks, const std::filesystem::path& folder,
	const std::filesystem::path& archive, const GameScreen& screen, const LinuxDeviceProfile& profile, const LinuxBundleSettings& settings)
{
	UseFrameClockWhenCounted(options);
	std::string hostError;
	EGLHost* host = ScreenHost(screen.width, screen.height, hostError);
	if (!host)
	{
		Vyr_Log("WARNING: no OpenGL ES context (%s): the game runs without drawing", hostError.c_str());
	}

	LinuxPlatform platform;
	// The game's own exit ends the frames as a stop signal does.
	platform.SetQuitHandler([]
		{ sStopRequested = 1; });
	platform.SetResourceDirectory(folder.c_str());
	platform.SetArchiveFile(archive.string());
	platform.SetScreenHost(host, screen.orientation, true);
	// Counted frames come as fast as they can: a frame waits for the pages that load (each
	// load holds frames for ten seconds at most), so that a run's events and screenshot do
	// not depend on how fast WebKit is.
	if (options.frames >= 0)
	{
		platform.SetWebPageWait(10.0);
	}
	platform.SetDeviceProfile(profile);
	ConnectServiceKits(platform, profile);
	StartResourcePackCopies();
	NoFrameCallback noFrames;
	PlayerDelegate delegate(folder.filename().string(), &hooks);
	Runtime runtime(platform, &noFrames);
	runtime.SetDelegate(&delegate);
	if (host)
	{
		runtime.GetDisplay().SetRendererFactory(&MakeGLRenderer);
	}
	runtime.SetProperty(Runtime::kLoadFromFilesProperty, archive.empty());
	runtime.SetProperty(Runtime::kNoInitialFrameProperty, options.frames == 0);
	runtime.SetProperty(Runtime::kFixedOrientationProperty, screen.launch.fixedContent);

	Runtime::LoadParameters parameters;
	parameters.orientation = uint32_t(screen.orientation);
	if (runtime.LoadApplication(parameters) != Runtime::kMainQueued)
	{
		Vyr_Log("ERROR: could not load the game in '%s'", options.gamePath.c_str());
		return 1;
	}
	std::signal(SIGTERM, OnTerminate);
	PushLaunchUrl(runtime, options.url);
	PushDelegateLaunchArguments(runtime, platform);
	runtime.BeginRunLoop();
	OpenLaunchUrl(runtime, settings, options.url);
	RunHeadlessFrames(runtime, platform, options, hooks);
	Vyr_SetAbsoluteTimeSource(nullptr);
	if (runtime.GetMainStatus() != 0)
	{
		Vyr_Log("ERROR: the main chunk of the game in '%s' failed", options.gamePath.c_str());
		return 1;
	}
	return options.screenshotPath.empty() ? 0 : WriteHeadlessScreenshot(host, platform, options.screenshotPath, hooks);
}

} // namespace

int Player::Run(const PlayerOptions& options, const PlayerHooks& hooks)
{
	std::filesystem::path folder;
	std::filesystem::path archive;
	if (!OpenGameFolder(options.gamePath, folder, archive))
	{
		return 1;
	}
	const LinuxDeviceProfile& profile = *LinuxDeviceProfile::FromName(options.device.c_str());
	LinuxBundleSettings settings;
	settings.Load(folder.string());
	const GameScreen screen = ChooseGameScreen(options, folder, archive, profile, settings);
	if (!options.headless)
	{
		WindowedGame game{folder, archive, screen, profile, settings};
		int status = 0;
		std::string notice;
		if (RunWindowed(options, game, hooks, status, notice))
		{
			return status;
		}
		SayHeadless(notice.c_str(), screen);
	}
	else
	{
		SayHeadless("--headless", screen);
	}
	return RunHeadless(options, hooks, folder, archive, screen, profile, settings);
}

} // namespace Vyr
