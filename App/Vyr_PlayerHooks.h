// Vyr::PlayerHooks: what an app built on the player adds to its run: work of its own on each
// frame's turn, a word before the game's main chunk, and overlays over the game's window.
#pragma once

#include <functional>
#include <memory>
#include <vector>

struct SDL_Window;

namespace Vyr
{

class MWindowOverlay;
class Runtime;

struct PlayerHooks
{
	// Before each frame, headless and in a window.
	std::function<void()> eachFrame;
	// Before the game's main chunk runs.
	std::function<void(const Runtime&)> willLoadMain;
	// Headless, before the screenshot is written: draws over the frame's pixels (RGBA, rows from the
	// bottom up, as read back) what a window shows over the game, so the picture is the window's.
	std::function<void(int width, int height, std::vector<unsigned char>& pixels)> drawOverFrame;
	// In a window, once it and its context are up: what is drawn over the game, in order
	// (the last on top); kept until the run ends, while the context is still current.
	std::function<std::vector<std::unique_ptr<MWindowOverlay>>(SDL_Window* window)> makeOverlays;
};

} // namespace Vyr
