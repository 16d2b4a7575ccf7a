// Vyr::LinuxEngineView: hosts one runtime in a window. It runs one runtime step per
// draw, counts suspensions, reports content-height changes as "resize", and turns the
// window's pointer, finger, key and text input into touch, tap, drag, key and
// character events. It knows no windowing library; the host feeds it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vyr
{

class MEvent;
class LinuxPlatform;
class Runtime;

// The host's hooks around the view's suspension.
class MEngineViewDelegate
{
public:
	virtual void WillSuspend() {}
	virtual void DidSuspend() {}
	virtual void WillResume() {}
	virtual void DidResume() {}
	virtual ~MEngineViewDelegate() = default;
};

class LinuxEngineView
{
public:
	// Seconds on a steady clock; tests give their own.
	using Clock = std::function<double()>;

	// The tap delay and whether multitouch is on come from the platform.
	LinuxEngineView(Runtime& runtime, LinuxPlatform& platform, Clock clock = Clock());

	LinuxEngineView(const LinuxEngineView&) = delete;
	LinuxEngineView& operator=(const LinuxEngineView&) = delete;

	void SetDelegate(MEngineViewDelegate* delegate) { fDelegate = delegate; }
	Runtime& GetRuntime() const { return fRuntime; }

	// One runtime step unless suspended; then the display is invalidated when the
	// window changed since the last draw.
	void Draw();
	// Counted: only the first suspend and the matching last resume reach the runtime.
	void Suspend();
	void Resume();
	int GetSuspendCount() const { return fSuspendCount; }

	// The window's size changed: the display takes the new size, and a change of the
	// content height or of the window's pixel size becomes a "resize" event (not on the
	// very first check).
	void SizeChanged();

	struct Touch
	{
		const void* id;
		float x;
		float y;
	};
	// Touches of one phase, in pixels of the view; the first one stands for the set where
	// one touch is needed (single-touch mode, drags, taps). tapCount is the press's click count.
	void TouchesBegan(const std::vector<Touch>& touches, int tapCount);
	void TouchesMoved(const std::vector<Touch>& touches);
	void TouchesEnded(const std::vector<Touch>& touches, int tapCount);
	void TouchesCancelled(const std::vector<Touch>& touches);
	// Several touches of one phase (0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled)
	// as one multitouch event.
	void DispatchTouches(int phase, const std::vector<Touch>& touches);
	bool IsMultitouchEnabled() const;

	// A "mouse" event at a point in pixels of the view: type is a MouseEvent type, buttons
	// and modifiers its flags; scrollX and scrollY how far the wheel asks to scroll.
	void Mouse(int type, float x, float y, float scrollX, float scrollY, int clickCount, uint8_t buttons,
		uint8_t modifiers);

	// code is the HID usage code; shift also stands for caps lock.
	void Key(int phase, int code, bool shift, bool alt, bool ctrl, bool command);
	// UTF-8 text typed; a lone unprintable byte is dropped.
	void Characters(const char* text);

	// A point in content units as a point of the window, for what the host places over
	// the view; unchanged when content units are the window's points.
	void ContentToWindowPoint(float& x, float& y) const;

	// Delivers the delayed taps that are due.
	void RunDue();
	// Seconds until the next delayed tap, or a negative number when none waits.
	double SecondsUntilDue() const;

	void SetInhibitCount(int count) { fInhibitCount = count; }
	int GetInhibitCount() const { return fInhibitCount; }

private:
	struct PendingTap
	{
		double due;
		float x;
		float y;
		int numTaps;
	};

	void Dispatch(const MEvent& event);
	void DispatchTouch(int phase, const Touch& touch);
	void Tap(float x, float y, int tapCount);

	Runtime& fRuntime;
	LinuxPlatform& fPlatform;
	Clock fClock;
	MEngineViewDelegate* fDelegate;
	int fSuspendCount;
	int fInhibitCount;
	int fLastContentHeight;
	int fLastWidth;
	int fLastHeight;
	bool fShouldInvalidate;
	float fStartX;
	float fStartY;
	std::map<const void*, std::pair<float, float>> fTouchStarts;
	std::vector<PendingTap> fPendingTaps;
};

} // namespace Vyr
