// Runs a service plug-in's test game as the player does (its runtime hooks, the application
// delegates and their launch arguments): a copy of the game folder under a fresh data root, a
// runtime stepped frame by frame until the game prints that its checks passed or one failed;
// before each frame the test plays the platform's side.
#pragma once

#include "linux/Vyr_LinuxPlatform.h"
#include "Core/Vyr_Log.h"
#include "Runtime/Vyr_Runtime.h"
#include "support/TemporaryFolder.h"

#include "Vyr_PlayerDelegate.h"
#include "Vyr_ServiceKits.h"
#include "plugins/PluginGameHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace VyrTest
{

struct ServiceGame
{
	TemporaryFolder folder{"vyr-services"};
	std::string log;

	std::string GamePath() const { return folder.Path() + "/game"; }
	std::string DataRoot() const { return folder.Path() + "/data"; }

	// Copies the game and points the data root into the folder.
	explicit ServiceGame(const char* game)
	{
		std::filesystem::copy(std::string(VYR_SERVICE_GAMES) + "/" + game, GamePath(), std::filesystem::copy_options::recursive);
		std::filesystem::create_directories(DataRoot());
		setenv("ORVANE_DATA_ROOT", DataRoot().c_str(), 1);
	}

	// Another game in the same data root (the app run again, with a new main chunk).
	void Replace(const char* game)
	{
		std::filesystem::remove_all(GamePath());
		std::filesystem::copy(std::string(VYR_SERVICE_GAMES) + "/" + game, GamePath(), std::filesystem::copy_options::recursive);
		log.clear();
	}

	// Runs the game until it ends (and, with `until`, until the log also holds what it waits
	// for); `setUp` prepares the platform, `eachFrame` runs before every frame.
	void Run(const std::function<void(Vyr::LinuxPlatform&)>& setUp = nullptr,
		const std::function<void(Vyr::Runtime&)>& eachFrame = nullptr,
		const std::function<bool(const std::string& log)>& until = nullptr)
	{
		Vyr_LogSetSink(CaptureLog, &log);
		{
			Vyr::LinuxPlatform platform;
			platform.SetResourceDirectory(GamePath().c_str());
			if (setUp)
			{
				setUp(platform);
			}
			Vyr::PlayerDelegate delegate("game");
			Vyr::Runtime runtime(platform);
			runtime.SetDelegate(&delegate);
			runtime.SetProperty(Vyr::Runtime::kLoadFromFilesProperty, true);
			EXPECT_EQ(Vyr::Runtime::kMainQueued, runtime.LoadApplication(Vyr::Runtime::LoadParameters()));
			Vyr::PushDelegateLaunchArguments(runtime, platform);
			runtime.BeginRunLoop();
			// A generous limit for a loaded machine; the games end by themselves well before.
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
			while (!(Ended() && (!until || until(log))) && std::chrono::steady_clock::now() < deadline)
			{
				if (eachFrame)
				{
					eachFrame(runtime);
				}
				runtime();
			}
		}
		Vyr_LogSetSink(nullptr, nullptr);
	}

	bool Ended() const
	{
		return log.find("checks passed") != std::string::npos || log.find("check failed") != std::string::npos ||
			log.find("ERROR: Runtime error") != std::string::npos || log.find("ERROR: Syntax error") != std::string::npos;
	}

	void ExpectPassed() const
	{
		EXPECT_NE(std::string::npos, log.find("checks passed")) << log;
		EXPECT_EQ(std::string::npos, log.find("check failed")) << log;
		EXPECT_EQ(std::string::npos, log.find("ERROR: Runtime error")) << log;
	}
};

} // namespace VyrTest
