/*
 * Converts content coordinates to screen pixels. The factors are content units per pixel, so a
 * conversion adds the origin and divides by the factor. SetScaleMode and UpdateContentScale both
 * recompute the factors through UpdateScale; SetContentSize only stores the size, so the old
 * factors hold until one of them is called.
 */
#include "Renderer/Vyr_RenderingStream.h"

#include "Core/Vyr_NumberConversion.h"

#include "Platform/Vyr_PlatformSurface.h"

#include "Core/Vyr_DeviceOrientation.h"

#include <cmath>
#include <utility>

namespace Vyr
{

RenderingStream::RenderingStream() :
	fFlags(0),
	fXAlign(0),
	fYAlign(0),
	fLaunchOrientation(1),
	fOrientation(1),
	fSurfaceOrientation(1),
	fScaleMode(kNone),
	fXScale(1),
	fYScale(1),
	fSurfaceWidth(0),
	fSurfaceHeight(0),
	fContentWidth(-1),
	fContentHeight(-1),
	fXOrigin(0),
	fYOrigin(0)
{
}

RenderingStream::~RenderingStream() = default;

void RenderingStream::Initialize(const PlatformSurface& surface, int orientation)
{
	fFlags |= kInitialized;
	fSurfaceWidth = surface.ScaledWidth();
	fSurfaceHeight = surface.ScaledHeight();
	// The constructor's -1 marks a size nobody configured, which is then taken from the surface.
	if (fContentWidth < 0 || fContentHeight < 0)
	{
		bool adaptive = fScaleMode == kAdaptive;
		fContentWidth = adaptive ? surface.AdaptiveWidth() : surface.ScaledWidth();
		fContentHeight = adaptive ? surface.AdaptiveHeight() : surface.ScaledHeight();
	}
	if (IsLandscape(orientation) && (fFlags & kKeepSize) == 0)
	{
		std::swap(fContentWidth, fContentHeight);
		std::swap(fXScale, fYScale);
		std::swap(fXAlign, fYAlign);
	}
	fLaunchOrientation = uint8_t(orientation);
	fOrientation = uint8_t(orientation);
	fSurfaceOrientation = uint8_t(surface.GetOrientation());
}

void RenderingStream::Reinitialize(const PlatformSurface& surface, int orientation)
{
	fFlags &= ~kInitialized;
	// The flag is set just for this call. Without it, a landscape content size already swapped to
	// 480 by 320 would be swapped back to 320 by 480.
	fFlags |= kKeepSize;
	Initialize(surface, orientation);
	fFlags &= ~kKeepSize;
}

void RenderingStream::SetOrientation(int orientation)
{
	// Only a change between portrait and landscape exchanges the factors: 1 to 2 does, 1 to 3 does
	// not.
	if (IsLandscape(orientation) != IsLandscape(fOrientation) && (fFlags & kKeepSize) == 0)
	{
		std::swap(fXScale, fYScale);
	}
	fOrientation = uint8_t(orientation);
}

int RenderingStream::GetRelativeOrientation() const
{
	return DeviceOrientation::GetRelativeOrientation(fOrientation, fSurfaceOrientation);
}

void RenderingStream::ContentToPixels(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const
{
	ContentToScreen(x, y, w, h);
}

void RenderingStream::SetContentSize(int32_t width, int32_t height)
{
	fContentWidth = width;
	fContentHeight = height;
}

void RenderingStream::SetAlignment(int8_t x, int8_t y)
{
	fXAlign = x;
	fYAlign = y;
}

void RenderingStream::SetScaleMode(uint8_t mode, float screenWidth, float screenHeight)
{
	fScaleMode = mode;
	UpdateScale(screenWidth, screenHeight);
}

void RenderingStream::UpdateContentScale(float screenWidth, float screenHeight)
{
	UpdateScale(screenWidth, screenHeight);
}

void RenderingStream::UpdateScale(float sw, float sh)
{
	// Without a screen or a content size there is nothing to scale to.
	if (fScaleMode > kAdaptive || sw <= 0 || sh <= 0 || fContentWidth <= 0 || fContentHeight <= 0)
	{
		fXScale = fYScale = 1;
		return;
	}
	float cw = float(fContentWidth);
	float ch = float(fContentHeight);
	float sx = cw / sw;
	float sy = ch / sh;
	bool wider = sw / sh > cw / ch;
	// For content of 100 by 100 on a screen of 200 by 100, sx is 0.5, sy is 1 and wider is true.
	// Zoom-even takes 0.5, so the content covers 200 by 200 pixels and overflows the height;
	// letterbox takes 1 and fits 100 by 100 inside. The default case scales each axis on its own,
	// for kNone as well.
	switch (fScaleMode)
	{
	case kZoomEven:
		fXScale = fYScale = wider ? sx : sy;
		break;
	case kLetterbox:
		fXScale = fYScale = wider ? sy : sx;
		break;
	default:
		fXScale = sx;
		fYScale = sy;
		break;
	}
}

int32_t RenderingStream::ScreenPixelWidth() const
{
	// The margin counts on both sides: content 320 with an origin of 10 and a factor of 0.5 gives
	// 340 / 0.5 = 680 pixels.
	return ClampedInteger<int32_t>((float(fContentWidth) + 2 * fXOrigin) / fXScale + 0.5f);
}

int32_t RenderingStream::ScreenPixelHeight() const
{
	return ClampedInteger<int32_t>((float(fContentHeight) + 2 * fYOrigin) / fYScale + 0.5f);
}

void RenderingStream::ContentToScreen(float& x, float& y, float& w, float& h) const
{
	// The origin shifts positions but not sizes: with origin 5 and factor 0.5, x 10 becomes 30
	// while w 20 becomes 40.
	x = (fXOrigin + x) / fXScale;
	w = w / fXScale;
	y = (fYOrigin + y) / fYScale;
	h = h / fYScale;
}

void RenderingStream::ContentToScreen(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const
{
	float fx = float(x);
	float fy = float(y);
	float fw = float(w);
	float fh = float(h);
	ContentToScreen(fx, fy, fw, fh);
	// Content sizes near the type's limit scale past it; they stop at the limit.
	x = ClampedInteger<int32_t>(fx + 0.5f);
	y = ClampedInteger<int32_t>(fy + 0.5f);
	w = ClampedInteger<int32_t>(fw + 0.5f);
	h = ClampedInteger<int32_t>(fh + 0.5f);
}

void RenderingStream::ContentToScreenTruncated(float& x, float& y, float& w, float& h) const
{
	// Positions lose their fraction before and after scaling, sizes only after: at origin 0 and
	// factor 0.5, x 10.7 gives 20 but w 10.7 gives 21.
	x = std::trunc((fXOrigin + std::trunc(x)) / fXScale);
	w = std::trunc(w / fXScale);
	y = std::trunc((fYOrigin + std::trunc(y)) / fYScale);
	h = std::trunc(h / fYScale);
}

} // namespace Vyr
