// Vyr::PlayerOptions: the player's command line.
#pragma once

#include <string>

namespace Vyr
{

struct PlayerOptions
{
	std::string gamePath;
	// Frames to run headless before exiting; negative runs until the process is stopped.
	long frames = -1;
	bool help = false;

	static constexpr const char* kUsage =
		"Usage: orvane [--frames N] PATH\n"
		"Runs the game in the folder PATH, which holds main.lua (and config.lua)\n"
		"or a resource.orvane-archive, headless.\n"
		"\n"
		"  --frames N  run N frames as fast as they go, then exit\n"
		"  --help      show this text\n"
		"\n"
		"Exits with status 1 when the game cannot be loaded or ends on a script error.\n";

	// False with a message in error when the arguments are not understood.
	bool Parse(int argc, const char* const argv[], std::string& error);
};

} // namespace Vyr
