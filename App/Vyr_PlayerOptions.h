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
	// The headless screen's size in pixels; 0 takes the content size of the game's config.
	int width = 0;
	int height = 0;
	// Where the last frame is written as a PNG; empty writes none.
	std::string screenshotPath;
	bool help = false;
	bool version = false;

	// Large enough for any screen, small enough that a pbuffer of it can be made.
	static constexpr int kMaxSize = 8192;

	static constexpr const char* kUsage =
		"Usage: orvane [--frames N] [--size WxH] [--screenshot PATH] PATH\n"
		"Runs the game in the folder PATH, which holds main.lua (and config.lua)\n"
		"or a resource.orvane-archive, headless.\n"
		"\n"
		"  --frames N         run N frames as fast as they go, then exit\n"
		"  --size WxH         draw on a screen of W by H pixels (default: the content\n"
		"                     size of config.lua, else 320x480)\n"
		"  --screenshot PATH  write the last frame to PATH as a PNG\n"
		"  --help             show this text\n"
		"  --version          show the player's version\n"
		"\n"
		"Exit status:\n"
		"  0  the game ran its frames, or until it was stopped; script errors in its\n"
		"     frames are reported and the game goes on unless config.lua sets\n"
		"     exitOnError; without an OpenGL ES context it runs undrawn and writes\n"
		"     no screenshot\n"
		"  1  the game could not be loaded (no game, a damaged archive, a main chunk\n"
		"     that fails to load or to run), a script error ended it (exitOnError),\n"
		"     or the screenshot could not be written to its file\n"
		"  2  the command line was not understood\n";

	// False with a message in error when the arguments are not understood.
	bool Parse(int argc, const char* const argv[], std::string& error);
};

} // namespace Vyr
