#include "Vyr_Player.h"

#include "Vyr_Archive.h"
#include "Vyr_LinuxPlatform.h"
#include "Vyr_Log.h"
#include "Vyr_Runtime.h"
#include "Vyr_RuntimeDelegate.h"
#include "Vyr_Time.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace Vyr
{

namespace
{

volatile std::sig_atomic_t sStopRequested = 0;

void OnTerminate(int)
{
	sStopRequested = 1;
}

// The player steps the frames itself, so a platform timer must never step them too.
class NoFrameCallback : public MCallback
{
public:
	void operator()() override {}
};

class PlayerDelegate : public MRuntimeDelegate
{
};

// A counted run steps its frames as fast as it can; the engine's clock then
// moves by one frame interval per step, so a run of N frames sees N frames of time.
std::atomic<uint64_t> sFrameClock{0};

uint64_t FrameClock()
{
	return sFrameClock.load(std::memory_order_relaxed);
}

// A game whose archive cannot give its main chunk would run nothing and say nothing.
bool HasMainChunk(const std::filesystem::path& archivePath)
{
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	bool found = false;
	{
		Archive archive(allocator, archivePath.c_str());
		const uint8_t* data = nullptr;
		uint32_t size = 0;
		found = archive.Find("main.lu", data, size) == Archive::kFound;
	}
	Vyr_AllocatorDestroy(allocator);
	return found;
}

} // namespace

int Player::Run(const PlayerOptions& options)
{
	namespace fs = std::filesystem;
	std::error_code failure;
	fs::path folder = fs::absolute(options.gamePath, failure);
	if (failure || !fs::is_directory(folder, failure))
	{
		Vyr_Log("ERROR: '%s' is not a folder", options.gamePath.c_str());
		return 1;
	}
	bool hasArchive = fs::is_regular_file(folder / "resource.orvane-archive", failure);
	if (!hasArchive && !fs::is_regular_file(folder / "main.lua", failure))
	{
		Vyr_Log("ERROR: '%s' holds neither main.lua nor resource.orvane-archive", options.gamePath.c_str());
		return 1;
	}

	if (hasArchive && !HasMainChunk(folder / "resource.orvane-archive"))
	{
		Vyr_Log("ERROR: the archive in '%s' holds no main.lu", options.gamePath.c_str());
		return 1;
	}

	if (options.frames >= 0)
	{
		sFrameClock.store(Vyr_GetAbsoluteTime(), std::memory_order_relaxed);
		Vyr_SetAbsoluteTimeSource(&FrameClock);
	}

	LinuxPlatform platform;
	platform.SetResourceDirectory(folder.c_str());
	NoFrameCallback noFrames;
	PlayerDelegate delegate;
	Runtime runtime(platform, &noFrames);
	runtime.SetDelegate(&delegate);
	runtime.SetProperty(Runtime::kLoadFromFilesProperty, !hasArchive);
	runtime.SetProperty(Runtime::kNoInitialFrameProperty, options.frames == 0);

	int result = runtime.LoadApplication(Runtime::LoadParameters());
	if (result != Runtime::kMainQueued)
	{
		Vyr_Log("ERROR: could not load the game in '%s'", options.gamePath.c_str());
		return 1;
	}
	std::signal(SIGTERM, OnTerminate);
	runtime.BeginRunLoop();
	const auto interval = std::chrono::nanoseconds(1000000000 / runtime.GetFPS());
	auto due = std::chrono::steady_clock::now();
	for (long frame = 1; (options.frames < 0 || frame < options.frames) && !sStopRequested; ++frame)
	{
		if (options.frames < 0)
		{
			due += interval;
			std::this_thread::sleep_until(due);
		}
		else
		{
			sFrameClock.fetch_add(uint64_t(interval.count()), std::memory_order_relaxed);
		}
		runtime();
	}
	Vyr_SetAbsoluteTimeSource(nullptr);
	return 0;
}

} // namespace Vyr
