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
	// Where the last frame is written, as a PNG or a JPEG by its name; empty writes none.
	std::string screenshotPath;
	// Runs without a window even where a display exists.
	bool headless = false;
	// Draws each frame as soon as the one before is done instead of at the game's frame rate.
	bool unpaced = false;
	// The device the game sees: "phone" or "tablet".
	std::string device = "phone";
	// The frame before which the game is sent "memoryWarning" in place of the system's reports
	// of memory pressure; 0 passes the system's on.
	long memoryWarningFrame = 0;
	// The URL the app is opened with; empty for none.
	std::string url;
	bool help = false;
	bool version = false;

	// Large enough for any screen, small enough that a pbuffer of it can be made.
	static constexpr int kMaxSize = 8192;

	static constexpr const char* kUsage =
		"Usage: orvane [--headless] [--device phone|tablet] [--url URL] [--frames N]\n"
		"              [--unpaced] [--size WxH] [--screenshot FILE]\n"
		"              [--memory-warning N] PATH\n"
		"Runs the game in the folder PATH, which holds main.lua (and config.lua)\n"
		"or a resource.orvane-archive of its scripts (its other files lie beside it);\n"
		"a folder with both runs main.lua. PATH may also name an archive file\n"
		"(NAME.orvane-archive), which then runs with the files of its folder.\n"
		"Where a display exists the game opens a window and takes mouse, touch,\n"
		"keyboard, text and game-controller input; without one it runs headless.\n"
		"\n"
		"  --headless         run without a window even where a display exists\n"
		"  --device KIND      pose as a phone (the default) or a tablet\n"
		"  --url URL          open the app with URL, as a link would\n"
		"  --frames N         run N frames (headless as fast as they go, in a window\n"
		"                     at the display's pace), then exit\n"
		"  --unpaced          draw each frame as soon as the one before is done, not at\n"
		"                     the game's frame rate (to measure how fast it can go)\n"
		"  --size WxH         draw on a screen (or open a window) of W by H pixels\n"
		"                     (default: the content size of config.lua, else 320x480),\n"
		"                     turned wider than tall for a game that launches in landscape\n"
		"  --screenshot FILE  write the last frame to FILE, a PNG or a JPEG as its name\n"
		"                     ends in .png, .jpg or .jpeg\n"
		"  --memory-warning N tell the game at frame N that memory is low, in place of\n"
		"                     the system's reports of memory pressure\n"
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
