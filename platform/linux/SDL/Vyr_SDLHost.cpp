// The mouse is a single touch (its click count is the tap count); fingers are touches
// of the multitouch path, so the mouse that SDL makes from a finger is ignored while
// multitouch is on, and fingers are ignored while it is off. A press that moved farther
// than a tap's slop is a drag, not a tap. Minimising (or hiding) suspends the view and
// pauses the loop; restoring resumes both.

#include "linux/SDL/Vyr_SDLHost.h"

#include "linux/SDL/Vyr_SDLControllerListener.h"
#include "linux/SDL/Vyr_SDLWindow.h"
#include "linux/SDL/Vyr_SDLWindowSurface.h"
#include "linux/SDL/Vyr_WindowOverlay.h"
#include "linux/Vyr_LinuxEngineView.h"
#include "linux/Vyr_LinuxFramePacer.h"
#include "linux/Vyr_LinuxMemoryPressure.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_HitEvent.h"
#include "Events/Vyr_Event.h"
#include "Runtime/Vyr_Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Vyr
{

namespace
{

// The identity of the one mouse touch.
const char kMouseTouch = 0;
// Points one notch of the wheel scrolls.
const float kWheelStep = 40.0f;

// How far, in window points, a press may wander and still be a tap.
constexpr int kTapSlop = 8;

const void* FingerTouch(SDL_FingerID id)
{
	return reinterpret_cast<const void*>(static_cast<intptr_t>(id) + 1);
}

double Now()
{
	using namespace std::chrono;
	return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SDLHost::SDLHost(SDLWindow& window, SDLWindowSurface& surface, LinuxFramePacer& pacer, LinuxEngineView& view) :
	fWindow(window),
	fSurface(surface),
	fPacer(pacer),
	fView(view),
	fControllers(nullptr),
	fFrames(0),
	fMinimized(false),
	fMouseDown(false),
	fPressMoved(false),
	fPressX(0),
	fPressY(0),
	fFingerType(0),
	fFingers{},
	fFingerCount(0),
	fPresents(0)
{
	// A frame is presented when the next one is about to draw or when the loop waits, so
	// the rasteriser works on it while the next frame runs its scripts.
	fSurface.SetPresentHook([this]()
		{ Present(); });
}

SDLHost::~SDLHost()
{
	fSurface.SetPresentHook(nullptr);
}

void SDLHost::AddOverlay(MWindowOverlay* overlay)
{
	if (overlay && std::find(fOverlays.begin(), fOverlays.end(), overlay) == fOverlays.end())
	{
		fOverlays.push_back(overlay);
	}
}

void SDLHost::RemoveOverlay(MWindowOverlay* overlay)
{
	fOverlays.erase(std::remove(fOverlays.begin(), fOverlays.end(), overlay), fOverlays.end());
}

void SDLHost::SetOverlay(MWindowOverlay* overlay)
{
	fOverlays.clear();
	AddOverlay(overlay);
}

void SDLHost::Present()
{
	fSurface.Acquire();
	if (!fSurface.TakeFrameReady())
	{
		return;
	}
	++fPresents;
	if (!fOverlays.empty())
	{
		int width = 0;
		int height = 0;
		fWindow.GetPixelSize(width, height);
		for (MWindowOverlay* overlay : fOverlays)
		{
			overlay->Draw(width, height);
		}
	}
	fSurface.Present();
}

void SDLHost::Frame()
{
	if (fFrameHook)
	{
		fFrameHook();
	}
	Display& display = fView.GetRuntime().GetDisplay();
	const bool redraw = std::any_of(fOverlays.begin(), fOverlays.end(), [](const MWindowOverlay* overlay)
		{ return overlay->NeedsRedraw(); });
	if (redraw)
	{
		display.Invalidate();
	}
	bool waiting = fSurface.IsFrameReady();
	long presents = fPresents;
	fView.Draw();
	// A stopped game (under an error report) draws its last picture again for the overlays.
	if (redraw && fView.GetRuntime().GetSuspendState() == Runtime::kSuspended)
	{
		display.Render();
	}
	++fFrames;
	// A frame that drew nothing did not present the one still waiting.
	if (waiting && presents == fPresents)
	{
		Present();
	}
}

void SDLHost::Run(long frameLimit)
{
	bool running = frameLimit < 0 || fFrames < frameLimit;
	double due = Now();
	while (running)
	{
		// Held-back events belong to the turn after the one that made them.
		if (fControllers)
		{
			fControllers->RunDeferred();
		}
		double timeout = -1;
		if (fPacer.IsRunning())
		{
			timeout = std::max(0.0, due - Now());
		}
		double tapWait = fView.SecondsUntilDue();
		if (tapWait >= 0)
		{
			timeout = timeout < 0 ? tapWait : std::min(timeout, tapWait);
		}
		// A late schedule draws the next frame at once, which presents this one first.
		if (timeout != 0)
		{
			Present();
		}
		SDL_Event event;
		bool got = timeout < 0 ? SDL_WaitEvent(&event) != 0
							   : SDL_WaitEventTimeout(&event, int(std::ceil(timeout * 1000.0))) != 0;
		while (got && running)
		{
			running = HandleEvent(event);
			got = SDL_PollEvent(&event) != 0;
		}
		FlushFingers();
		fView.RunDue();
		if (!running || !fPacer.IsRunning())
		{
			continue;
		}
		double now = Now();
		if (now + 0.0005 < due)
		{
			continue;
		}
		Frame();
		// A late frame moves the schedule on rather than drawing a burst to catch up.
		due = std::max(due + fPacer.GetFrameInterval(), now);
		running = frameLimit < 0 || fFrames < frameLimit;
	}
	Present();
}

void SDLHost::FlushFingers()
{
	if (fFingerCount == 0)
	{
		return;
	}
	std::vector<LinuxEngineView::Touch> touches;
	for (int i = 0; i < fFingerCount; ++i)
	{
		touches.push_back({FingerTouch(fFingers[i].id), fFingers[i].x, fFingers[i].y});
	}
	fFingerCount = 0;
	if (fFingerType == SDL_FINGERDOWN)
	{
		fView.TouchesBegan(touches, 0);
	}
	else if (fFingerType == SDL_FINGERUP)
	{
		fView.TouchesEnded(touches, 0);
	}
	else
	{
		fView.TouchesMoved(touches);
	}
}

void SDLHost::SendMouse(int type, float x, float y, float scrollX, float scrollY, int clicks)
{
	Uint32 state = SDL_GetMouseState(nullptr, nullptr);
	uint8_t buttons = ((state & SDL_BUTTON_LMASK) ? MouseEvent::kPrimaryButton : 0) |
		((state & SDL_BUTTON_RMASK) ? MouseEvent::kSecondaryButton : 0) |
		((state & SDL_BUTTON_MMASK) ? MouseEvent::kMiddleButton : 0);
	SDL_Keymod mod = SDL_GetModState();
	uint8_t modifiers = ((mod & KMOD_SHIFT) ? MouseEvent::kShift : 0) | ((mod & KMOD_ALT) ? MouseEvent::kAlt : 0) |
		((mod & KMOD_CTRL) ? MouseEvent::kCtrl : 0) | ((mod & KMOD_GUI) ? MouseEvent::kCommand : 0);
	fView.Mouse(type, x, y, scrollX, scrollY, clicks, buttons, modifiers);
}

bool SDLHost::HandleEvent(const SDL_Event& event)
{
	for (auto it = fOverlays.rbegin(); it != fOverlays.rend(); ++it)
	{
		if ((*it)->HandleEvent(event))
		{
			return true;
		}
	}
	if (event.type != fFingerType || fFingerCount == int(std::size(fFingers)))
	{
		FlushFingers();
	}
	if (fControllers && fControllers->HandleEvent(event))
	{
		return true;
	}
	float scale = fWindow.GetPixelScale();
	bool multitouch = fView.IsMultitouchEnabled();
	switch (event.type)
	{
	case SDL_QUIT:
		return false;
	case SDL_WINDOWEVENT:
		// The hidden window the context may draw on keeps SDL from quitting when this one closes.
		if (event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == fWindow.GetId())
		{
			return false;
		}
		HandleWindowEvent(event.window);
		return true;
	case SDL_APP_LOWMEMORY:
		LinuxMemoryPressure::SendWarning(fView.GetRuntime());
		return true;
	case SDL_MOUSEWHEEL:
	{
		int x = 0;
		int y = 0;
		SDL_GetMouseState(&x, &y);
		// A notch asks for kWheelStep points; positive scrollY scrolls down the page. The values
		// come as the desktop's scrolling preference turns them.
		SendMouse(MouseEvent::kScroll, x * scale, y * scale, event.wheel.preciseX * kWheelStep * scale,
			-event.wheel.preciseY * kWheelStep * scale, 0);
		return true;
	}
	case SDL_MOUSEBUTTONDOWN:
		if (!(multitouch && event.button.which == SDL_TOUCH_MOUSEID))
		{
			SendMouse(MouseEvent::kDown, event.button.x * scale, event.button.y * scale, 0, 0, event.button.clicks);
		}
		if (event.button.button == SDL_BUTTON_LEFT && !(multitouch && event.button.which == SDL_TOUCH_MOUSEID))
		{
			fMouseDown = true;
			fPressX = event.button.x;
			fPressY = event.button.y;
			fPressMoved = false;
			fView.TouchesBegan({{&kMouseTouch, event.button.x * scale, event.button.y * scale}}, event.button.clicks);
		}
		return true;
	case SDL_MOUSEMOTION:
		if (!(multitouch && event.motion.which == SDL_TOUCH_MOUSEID))
		{
			SendMouse(event.motion.state != 0 ? MouseEvent::kDrag : MouseEvent::kMove, event.motion.x * scale,
				event.motion.y * scale, 0, 0, 0);
		}
		if (fMouseDown && !(multitouch && event.motion.which == SDL_TOUCH_MOUSEID))
		{
			fPressMoved = fPressMoved || std::abs(event.motion.x - fPressX) > kTapSlop ||
				std::abs(event.motion.y - fPressY) > kTapSlop;
			fView.TouchesMoved({{&kMouseTouch, event.motion.x * scale, event.motion.y * scale}});
		}
		return true;
	case SDL_MOUSEBUTTONUP:
		if (!(multitouch && event.button.which == SDL_TOUCH_MOUSEID))
		{
			SendMouse(MouseEvent::kUp, event.button.x * scale, event.button.y * scale, 0, 0, event.button.clicks);
		}
		if (fMouseDown && event.button.button == SDL_BUTTON_LEFT)
		{
			fMouseDown = false;
			int taps = fPressMoved ? 0 : event.button.clicks;
			fView.TouchesEnded({{&kMouseTouch, event.button.x * scale, event.button.y * scale}}, taps);
		}
		return true;
	case SDL_FINGERDOWN:
	case SDL_FINGERMOTION:
	case SDL_FINGERUP:
		if (multitouch)
		{
			int width = 0;
			int height = 0;
			fWindow.GetPixelSize(width, height);
			fFingerType = event.type;
			fFingers[fFingerCount++] = {event.tfinger.fingerId, event.tfinger.x * width, event.tfinger.y * height};
		}
		return true;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		if (!event.key.repeat)
		{
			Uint16 mod = event.key.keysym.mod;
			fView.Key(event.type == SDL_KEYDOWN ? 0 : 1, event.key.keysym.scancode,
				(mod & (KMOD_SHIFT | KMOD_CAPS)) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0,
				(mod & KMOD_GUI) != 0);
		}
		return true;
	case SDL_TEXTINPUT:
		fView.Characters(event.text.text);
		return true;
	default:
		return true;
	}
}

void SDLHost::HandleWindowEvent(const SDL_WindowEvent& event)
{
	switch (event.event)
	{
	case SDL_WINDOWEVENT_SIZE_CHANGED:
		fView.SizeChanged();
		break;
	case SDL_WINDOWEVENT_MINIMIZED:
	case SDL_WINDOWEVENT_HIDDEN:
		if (!fMinimized)
		{
			fMinimized = true;
			fPacer.SetPaused(true);
			fView.Suspend();
		}
		break;
	case SDL_WINDOWEVENT_RESTORED:
	case SDL_WINDOWEVENT_MAXIMIZED:
	case SDL_WINDOWEVENT_SHOWN:
		if (fMinimized)
		{
			fMinimized = false;
			fPacer.SetPaused(false);
			fView.Resume();
		}
		break;
	case SDL_WINDOWEVENT_EXPOSED:
		// The window lost what it showed: the next frame draws everything again.
		fView.GetRuntime().GetDisplay().Invalidate();
		break;
	default:
		break;
	}
}

} // namespace Vyr
