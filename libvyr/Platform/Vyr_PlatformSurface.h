// Vyr::PlatformSurface: the render target the display draws into (the window, or a
// headless pbuffer), with its pixel, device, adaptive and upright sizes.
#pragma once

#include <cstdint>
#include <functional>

namespace Vyr
{

class PlatformSurface
{
public:
	virtual ~PlatformSurface() = default;

	virtual void SetCurrent() = 0;
	// The frame's commands are all given: the surface may present it now or later.
	virtual void Flush() = 0;
	// GL work for a new frame or a capture is about to be submitted: a surface that
	// replays frames on a GL thread of its own waits for the last one, and a surface
	// that presents late shows the frame it still holds first.
	virtual void WillRender() {}
	// Replays a frame's GL work and flushes it; a surface may run the replay on a GL
	// thread of its own, and then the caller uses no GL until WillRender.
	virtual void Submit(const std::function<void()>& replay)
	{
		replay();
		Flush();
	}
	virtual int32_t Width() const = 0;
	virtual int32_t Height() const = 0;
	virtual int32_t DeviceWidth() const { return Width(); }
	virtual int32_t DeviceHeight() const { return Height(); }
	virtual int32_t AdaptiveWidth() const { return ScaledWidth(); }
	virtual int32_t AdaptiveHeight() const { return ScaledHeight(); }
	virtual int GetOrientation() const { return 1; }
	virtual int32_t ScaledWidth() const { return Width(); }
	virtual int32_t ScaledHeight() const { return Height(); }
};

// The surface of a display whose platform has no screen: nothing is shown, size 0.
class DetachedSurface : public PlatformSurface
{
public:
	void SetCurrent() override {}
	void Flush() override {}
	int32_t Width() const override { return 0; }
	int32_t Height() const override { return 0; }
};

} // namespace Vyr
