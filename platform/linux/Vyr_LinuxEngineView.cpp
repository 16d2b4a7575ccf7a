// Input follows the engine view's rules: a single touch remembers where it began, a move
// is followed by a drag, an end with a tap count makes a tap (delayed when a tap delay
// is set), and a press that is part of a multi-tap drops the delayed tap of the press
// before it. Multitouch keeps a start position per touch between began and ended.

#include "linux/Vyr_LinuxEngineView.h"

#include "linux/Vyr_HIDKeyNames.h"
#include "Display/Scene/Vyr_Display.h"
#include "Events/Vyr_Event.h"
#include "Display/Scene/Vyr_HitEvent.h"
#include "Events/Vyr_InputEvent.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "Runtime/Vyr_Runtime.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

// The steady clock does not jump when the system time is set, so delayed taps keep their delay.
double SteadySeconds()
{
	using namespace std::chrono;
	return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// No pressure: the host's pointers and fingers report none.
constexpr float kNoPressure = -1;

} // namespace

// Without a clock the steady one is used. The last sizes start at -1 to mark that no size has been
// seen yet.
LinuxEngineView::LinuxEngineView(Runtime& runtime, LinuxPlatform& platform, Clock clock) :
	fRuntime(runtime),
	fPlatform(platform),
	fClock(clock ? std::move(clock) : Clock(&SteadySeconds)),
	fDelegate(nullptr),
	fSuspendCount(0),
	fInhibitCount(0),
	fLastContentHeight(-1),
	fLastWidth(-1),
	fLastHeight(-1),
	fShouldInvalidate(false),
	fStartX(0),
	fStartY(0)
{
}

void LinuxEngineView::Dispatch(const MEvent& event)
{
	fRuntime.DispatchEvent(event);
}

void LinuxEngineView::Draw()
{
	Runtime::SuspendState state = fRuntime.GetSuspendState();
	// Once started, a runtime in a suspended state is not run; a pending invalidation is still
	// passed on below.
	if (state == Runtime::kNeverStarted || state == Runtime::kRunning)
	{
		fRuntime();
	}
	if (fShouldInvalidate)
	{
		fRuntime.GetDisplay().Invalidate();
		fShouldInvalidate = false;
	}
}

void LinuxEngineView::Suspend()
{
	// Suspends nest: only the first one reaches the runtime and the delegate, later ones just
	// raise the count.
	if (fSuspendCount++ != 0)
	{
		return;
	}
	if (fDelegate)
	{
		fDelegate->WillSuspend();
	}
	fRuntime.Suspend(true);
	if (fDelegate)
	{
		fDelegate->DidSuspend();
	}
}

void LinuxEngineView::Resume()
{
	// Ignores a resume without a suspend, so the count cannot go below 0. After two suspends the
	// first resume lowers it to 1 and returns, and the second one resumes.
	if (fSuspendCount < 1 || --fSuspendCount != 0)
	{
		return;
	}
	if (fDelegate)
	{
		fDelegate->WillResume();
	}
	fRuntime.Resume(true);
	fRuntime.GetDisplay().Invalidate();
	if (fDelegate)
	{
		fDelegate->DidResume();
	}
}

void LinuxEngineView::ContentToWindowPoint(float& x, float& y) const
{
	const Display& display = fRuntime.GetDisplay();
	float sx = 1;
	float sy = 1;
	display.CalculateDeviceContentScale(sx, sy);
	// 2 to the power of -23, the float epsilon. A scale this close to 1 leaves the point as it is,
	// origin included.
	constexpr float kEpsilon = 1.0f / 8388608.0f;
	if (std::fabs(sx - 1) <= kEpsilon && std::fabs(sy - 1) <= kEpsilon)
	{
		return;
	}
	// With origin 10 and scale 0.5, a content x of 110 becomes (110 - 10) / 0.5 = 200.
	x = (x - display.ScreenOriginX()) / sx;
	y = (y - display.ScreenOriginY()) / sy;
}

void LinuxEngineView::SizeChanged()
{
	// Draw does the invalidation, after it has run the runtime.
	fShouldInvalidate = true;
	Display& display = fRuntime.GetDisplay();
	display.WindowSizeChanged();
	// The new scale alone would stretch the old screen over the window: the stream works out
	// the screen's content size, margins and bounds again for the new surface.
	display.RestartWithCurrentOrientation();
	// A window changes size without turning: its pixel size counts as much as the content height.
	int height = display.ContentHeight();
	int width = display.WindowWidth();
	int pixelHeight = display.WindowHeight();
	bool changed = height != fLastContentHeight || width != fLastWidth || pixelHeight != fLastHeight;
	// The first call merely records the sizes: there is no earlier size to have changed from.
	if (fLastContentHeight >= 0 && changed)
	{
		Dispatch(ResizeEvent());
	}
	fLastContentHeight = height;
	fLastWidth = width;
	fLastHeight = pixelHeight;
}

bool LinuxEngineView::IsMultitouchEnabled() const
{
	return fPlatform.GetDevice().DoesNotify(MPlatformDevice::kMultitouchEvent);
}

void LinuxEngineView::DispatchTouch(int phase, const Touch& touch)
{
	// Later phases report where the press began, so TouchesBegan must have stored fStartX and
	// fStartY first.
	float startX = phase == TouchEvent::kBegan ? touch.x : fStartX;
	float startY = phase == TouchEvent::kBegan ? touch.y : fStartY;
	TouchEvent event(unsigned(phase), touch.x, touch.y, startX, startY, kNoPressure);
	event.SetId(touch.id);
	Dispatch(event);
}

void LinuxEngineView::TouchesBegan(const std::vector<Touch>& touches, int tapCount)
{
	if (fInhibitCount >= 1 || touches.empty())
	{
		return;
	}
	// Stored in multitouch mode too, because the drag event in TouchesMoved uses this start in
	// both modes.
	fStartX = touches[0].x;
	fStartY = touches[0].y;
	if (IsMultitouchEnabled())
	{
		DispatchTouches(TouchEvent::kBegan, touches);
	}
	else
	{
		DispatchTouch(TouchEvent::kBegan, touches[0]);
	}
	// A multi-tap supersedes the single tap still waiting.
	if (fPlatform.GetTapDelay() > 0 && tapCount > 1)
	{
		fPendingTaps.clear();
	}
}

void LinuxEngineView::TouchesMoved(const std::vector<Touch>& touches)
{
	if (fInhibitCount >= 1 || touches.empty())
	{
		return;
	}
	if (IsMultitouchEnabled())
	{
		DispatchTouches(TouchEvent::kMoved, touches);
	}
	else
	{
		DispatchTouch(TouchEvent::kMoved, touches[0]);
	}
	// Follows the move event and tracks the first touch alone, even when several moved.
	Dispatch(DragEvent(fStartX, fStartY, touches[0].x, touches[0].y));
}

void LinuxEngineView::TouchesEnded(const std::vector<Touch>& touches, int tapCount)
{
	if (fInhibitCount > 0 || touches.empty())
	{
		return;
	}
	if (IsMultitouchEnabled())
	{
		DispatchTouches(TouchEvent::kEnded, touches);
	}
	else
	{
		DispatchTouch(TouchEvent::kEnded, touches[0]);
	}
	// A count of 0 means the press was no tap. The ended event goes out before the tap.
	if (tapCount != 0)
	{
		Tap(touches[0].x, touches[0].y, tapCount);
	}
}

void LinuxEngineView::TouchesCancelled(const std::vector<Touch>& touches)
{
	if (fInhibitCount >= 1 || touches.empty())
	{
		return;
	}
	if (IsMultitouchEnabled())
	{
		DispatchTouches(TouchEvent::kCancelled, touches);
	}
	else
	{
		DispatchTouch(TouchEvent::kCancelled, touches[0]);
	}
}

void LinuxEngineView::Tap(float x, float y, int tapCount)
{
	double delay = fPlatform.GetTapDelay();
	if (delay > 0)
	{
		// With the clock at 10 and a delay of 0.5 the tap is due at 10.5; RunDue sends it at the
		// first call from then on.
		fPendingTaps.push_back(PendingTap{fClock() + delay, x, y, tapCount});
	}
	else
	{
		Dispatch(TapEvent(tapCount, x, y));
	}
}

void LinuxEngineView::RunDue()
{
	double now = fClock();
	while (!fPendingTaps.empty() && fPendingTaps.front().due <= now)
	{
		// Copied and removed before the dispatch, because a listener may cause touches that add to
		// or clear the list.
		PendingTap tap = fPendingTaps.front();
		fPendingTaps.erase(fPendingTaps.begin());
		Dispatch(TapEvent(tap.numTaps, tap.x, tap.y));
	}
}

double LinuxEngineView::SecondsUntilDue() const
{
	if (fPendingTaps.empty())
	{
		return -1;
	}
	// 0 for a tap that is overdue; -1 above means that none is waiting, so a caller must not take
	// it for a time.
	return std::max(0.0, fPendingTaps.front().due - fClock());
}

void LinuxEngineView::DispatchTouches(int phase, const std::vector<Touch>& touches)
{
	if (touches.empty())
	{
		return;
	}
	bool beginning = phase == TouchEvent::kBegan;
	std::vector<TouchEvent> events;
	events.reserve(touches.size());
	for (const Touch& touch : touches)
	{
		// The map holds a start per touch id from began until ended or cancelled. An id it does
		// not know, such as one whose began was inhibited, reports its current position as its
		// start.
		auto start = fTouchStarts.find(touch.id);
		if (beginning && start == fTouchStarts.end())
		{
			start = fTouchStarts.emplace(touch.id, std::make_pair(touch.x, touch.y)).first;
		}
		else if (beginning)
		{
			// A second began for an id still in the map starts that touch afresh.
			start->second = {touch.x, touch.y};
		}
		float startX = start != fTouchStarts.end() ? start->second.first : touch.x;
		float startY = start != fTouchStarts.end() ? start->second.second : touch.y;
		events.emplace_back(unsigned(phase), touch.x, touch.y, startX, startY, kNoPressure);
		events.back().SetId(touch.id);
		// Erased once the start has been copied into the event, so that a later touch reusing the
		// id gets its own start.
		if ((phase == TouchEvent::kEnded || phase == TouchEvent::kCancelled) && start != fTouchStarts.end())
		{
			fTouchStarts.erase(start);
		}
	}
	// All the touches travel in a single event, not one event each.
	Dispatch(MultitouchEvent(events.data(), int(events.size())));
}

// Unlike the touch methods, mouse, key and character input is passed on whatever fInhibitCount is.
void LinuxEngineView::Mouse(int type, float x, float y, float scrollX, float scrollY, int clickCount,
	uint8_t buttons, uint8_t modifiers)
{
	Dispatch(MouseEvent(MouseEvent::Type(type), x, y, scrollX, scrollY, clickCount, buttons, modifiers));
}

void LinuxEngineView::Key(int phase, int code, bool shift, bool alt, bool ctrl, bool command)
{
	// Keeps the low 16 bits for both the name and the code: 0x70004 becomes 0x0004.
	code &= 0xFFFF;
	Dispatch(KeyEvent(nullptr, phase, HIDKeyNames::GetNameForKey(code), code, shift, alt, ctrl, command));
}

void LinuxEngineView::Characters(const char* text)
{
	if (!text)
	{
		return;
	}
	size_t length = std::strlen(text);
	// Drops empty text and a single unprintable byte such as a newline. Longer text passes
	// unchecked, which lets a character of several UTF-8 bytes through. The cast matters because
	// isprint is undefined for negative values.
	if (length <= 1 && (length == 0 || !std::isprint(static_cast<unsigned char>(text[0]))))
	{
		return;
	}
	Dispatch(CharacterEvent(nullptr, text));
}

} // namespace Vyr
