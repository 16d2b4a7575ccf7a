// Vyr::SDLHost: the windowed host's loop. It waits for input until the next frame is
// due (or, while paused or at a rate of 0, only for input), hands the window's events
// to the overlays (topmost first), the controllers and the engine view, draws a frame at
// the pacer's rate and presents it with the overlays over it, in the order they were added.
// A frame is presented late, before the next one submits its GL work or when the loop
// waits, so the rasteriser draws it while the next frame's scripts run.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

namespace Vyr
{

class LinuxEngineView;
class LinuxFramePacer;
class MWindowOverlay;
class SDLControllerListener;
class SDLWindow;
class SDLWindowSurface;

class SDLHost
{
public:
	SDLHost(SDLWindow& window, SDLWindowSurface& surface, LinuxFramePacer& pacer, LinuxEngineView& view);

	~SDLHost();

	SDLHost(const SDLHost&) = delete;
	SDLHost& operator=(const SDLHost&) = delete;

	void SetControllers(SDLControllerListener* controllers) { fControllers = controllers; }
	// Several overlays may be up at once: each added one is drawn over the ones before it and
	// hears the window's events before them.
	void AddOverlay(MWindowOverlay* overlay);
	void RemoveOverlay(MWindowOverlay* overlay);
	// Replaces every overlay with this one (none for null).
	void SetOverlay(MWindowOverlay* overlay);
	// Runs before each frame is drawn: work of the app that belongs to the frame's turn.
	void SetFrameHook(std::function<void()> hook) { fFrameHook = std::move(hook); }

	// Runs until the window is closed or the process is asked to quit, or, with a frame
	// limit of 0 or more, until that many frames were drawn.
	void Run(long frameLimit);
	// Presents the frame the engine drew since the last present, if any.
	void Present();
	// One window event; false when it asks the loop to end.
	bool HandleEvent(const SDL_Event& event);

	long GetFrameCount() const { return fFrames; }

private:
	void HandleWindowEvent(const SDL_WindowEvent& event);
	void FlushFingers();
	// A "mouse" event of a MouseEvent type, with the buttons and modifiers held now.
	void SendMouse(int type, float x, float y, float scrollX, float scrollY, int clicks);
	void Frame();

	SDLWindow& fWindow;
	SDLWindowSurface& fSurface;
	LinuxFramePacer& fPacer;
	LinuxEngineView& fView;
	SDLControllerListener* fControllers;
	std::vector<MWindowOverlay*> fOverlays;
	std::function<void()> fFrameHook;
	long fFrames;
	bool fMinimized;
	bool fMouseDown;
	bool fPressMoved;
	int fPressX;
	int fPressY;
	// Finger events of one kind that arrived together, delivered as one multitouch event.
	Uint32 fFingerType;
	struct Finger
	{
		SDL_FingerID id;
		float x;
		float y;
	};
	Finger fFingers[16];
	int fFingerCount;
	long fPresents;
};

} // namespace Vyr
