// Vyr::SDLWindowSurface: the display's surface on a window. The display's flush only
// marks the frame ready; the host presents it, after any overlay is drawn over it. When
// presenting off thread, frames are drawn into textures in turn, which a presenter shows
// on the window while the next frames are drawn into the others.
#pragma once

#include "Platform/Vyr_PlatformSurface.h"

#include <functional>
#include <memory>
#include <string>

namespace Vyr
{

class GLWorker;
class SDLPresenter;
class SDLWindow;

class SDLWindowSurface : public PlatformSurface
{
public:
	SDLWindowSurface(SDLWindow& window, int orientation);
	~SDLWindowSurface() override;

	// Frames replay on a GL thread while the next frame's scripts run.
	void SetReplaysOffThread(bool offThread);
	// Frames are shown from a thread and a context of their own. Set before the display
	// is initialised: the renderer takes the frame buffer bound then for the screen. False
	// (frames then shown here) when the window's context cannot share.
	bool SetPresentsOffThread(bool offThread);
	bool PresentsOffThread() const { return fPresenter != nullptr; }
	// Waits for a frame replaying on the GL thread; GL may be used here after.
	void Acquire();
	// Shows the last frame drawn (with whatever was drawn over it since) on the window.
	void Present();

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
	bool CreateScreen(std::string& error);
	void DeleteScreen();
	// Back to swapping on the drawing thread, on the window itself.
	void StopPresenting();
	// Turns the screen to the next texture, sized to the window, once it is not shown.
	void NextScreenTexture();

	SDLWindow& fWindow;
	int fOrientation;
	bool fFrameReady;
	std::function<void()> fPresentHook;
	std::unique_ptr<GLWorker> fWorker;
	std::unique_ptr<SDLPresenter> fPresenter;
	// The screen while presenting off thread: a frame buffer and colour textures used in
	// turn. No draw of the engine tests depth or stencil, so it has neither: a software
	// rasteriser bins screen-aligned pictures as rectangles only without them. Two textures
	// let the next frame be set up and rasterised while one is shown; each more would hold
	// one more frame of the rasteriser's binned pictures and the texture itself in memory.
	static constexpr int kScreenTextures = 2;
	unsigned fFramebuffer;
	unsigned fTextures[kScreenTextures];
	int fTextureSizes[kScreenTextures][2];
	int fCurrent;
	// GL_BGRA_EXT or GL_RGBA.
	unsigned fScreenFormat;
};

} // namespace Vyr
