// Vyr::SDLWindowSurface: the display's surface on a window. The display's flush only
// marks the frame ready; the host presents it, after any overlay is drawn over it.
#pragma once

#include "Platform/Vyr_PlatformSurface.h"

#include <functional>
#include <memory>

namespace Vyr
{

class GLWorker;
class SDLWindow;

class SDLWindowSurface : public PlatformSurface
{
public:
	SDLWindowSurface(SDLWindow& window, int orientation);
	~SDLWindowSurface() override;

	// Frames replay on a GL thread while the next frame's scripts run.
	void SetReplaysOffThread(bool offThread);
	// Waits for a frame replaying on the GL thread; GL may be used here after.
	void Acquire();

	void SetCurrent() override;
	void Flush() override;
	void WillRender() override;
	void Submit(const std::function<void()>& replay) override;
	int32_t Width() const override;
	int32_t Height() const override;
	int32_t DeviceWidth() const override;
	int32_t DeviceHeight() const override;
	int GetOrientation() const override { return fOrientation; }
	// The upright sizes: a landscape window's are its height and width.
	int32_t ScaledWidth() const override;
	int32_t ScaledHeight() const override;
	int32_t AdaptiveWidth() const override;
	int32_t AdaptiveHeight() const override;

	// Whether a frame was drawn since the last call.
	bool TakeFrameReady();
	bool IsFrameReady() const { return fFrameReady; }
	// Runs before GL work is submitted while a drawn frame waits to be presented.
	void SetPresentHook(std::function<void()> hook) { fPresentHook = std::move(hook); }

private:
	bool IsUpright() const { return fOrientation != 2 && fOrientation != 4; }

	SDLWindow& fWindow;
	int fOrientation;
	bool fFrameReady;
	std::function<void()> fPresentHook;
	std::unique_ptr<GLWorker> fWorker;
};

} // namespace Vyr
