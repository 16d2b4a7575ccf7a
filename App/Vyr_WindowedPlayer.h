// Vyr::RunWindowed: runs a game in a window with input, at the display's pace.
#pragma once

#include "Vyr_GameScreen.h"
#include "Vyr_PlayerHooks.h"
#include "Vyr_PlayerOptions.h"

#include <filesystem>
#include <string>

namespace Vyr
{

class LinuxBundleSettings;
struct LinuxDeviceProfile;

struct WindowedGame
{
	std::filesystem::path folder;
	// The archive the game runs from; empty when it runs the folder's scripts.
	std::filesystem::path archive;
	// The window's size and the orientation the game launches in.
	const GameScreen& screen;
	const LinuxDeviceProfile& profile;
	const LinuxBundleSettings& settings;
};

// False, with the reason in notice, when no window can be had (no display, no window,
// no OpenGL ES 2 context): the caller then runs the game headless. True once the game ran,
// with the player's exit status in status.
bool RunWindowed(
	const PlayerOptions& options, const WindowedGame& game, const PlayerHooks& hooks, int& status, std::string& notice);

} // namespace Vyr
