/*
 * Works out how the content area sits on the screen and maps content rectangles to frame buffer
 * pixels. Initialize turns the surface's scaled size into content units, and SetOrientation swaps
 * those sizes when portrait and landscape change places. Both end in UpdateOffsets, which derives
 * the margins and screen bounds from the sizes, so the sizes must be settled first.
 */
#include "Display/Scene/Vyr_GLRenderingStream.h"

#include "Core/Vyr_NumberConversion.h"

#include "Renderer/GL/Vyr_GLReadBack.h"

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Platform/Vyr_PlatformSurface.h"


#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace Vyr
{

GLRenderingStream::GLRenderingStream(Vyr_Allocator* allocator) :
	fAllocator(allocator),
	fPixelWidth(0),
	fPixelHeight(0),
	fScreenContentWidth(0),
	fScreenContentHeight(0),
	fInitialScreenContentWidth(0),
	fInitialScreenContentHeight(0)
{
}

void GLRenderingStream::Initialize(const PlatformSurface& surface, int orientation)
{
	if (IsInitialized())
	{
		return;
	}
	RenderingStream::Initialize(surface, orientation);

	// The pixel size is kept as the surface gives it, whereas the scaled size below is swapped for
	// landscape. ContentToPixels bridges the two by rotating.
	fPixelWidth = surface.Width();
	fPixelHeight = surface.Height();
	int32_t w = surface.ScaledWidth();
	int32_t h = surface.ScaledHeight();
	if (IsLandscape(orientation))
	{
		std::swap(w, h);
	}
	// A scale of 1 keeps the integer as it is, avoiding a trip through float that could round a
	// large one. Otherwise a scale of 0.5 turns 640 into 320.
	int32_t screenWidth = std::fabs(fXScale - 1.0f) < FLT_EPSILON ? w : ClampedInteger<int32_t>(fXScale * float(w));
	int32_t screenHeight = std::fabs(fYScale - 1.0f) < FLT_EPSILON ? h : ClampedInteger<int32_t>(fYScale * float(h));
	SetScreenContentSize(screenWidth, screenHeight);
	UpdateOffsets(fScreenContentWidth, fScreenContentHeight);
}

void GLRenderingStream::Refresh()
{
	if (IsInitialized())
	{
		UpdateOffsets(fScreenContentWidth, fScreenContentHeight);
	}
}

void GLRenderingStream::SetOrientation(int orientation)
{
	if (orientation == fOrientation)
	{
		return;
	}
	// A turn between two orientations of the same class, such as one landscape to the other, keeps
	// all sizes and only refreshes the offsets.
	bool classChanged = IsLandscape(orientation) != IsLandscape(fOrientation);
	// The base only records the code here: the swaps below are the whole change.
	uint8_t flags = fFlags;
	fFlags |= kKeepSize;
	RenderingStream::SetOrientation(orientation);
	fFlags = flags;
	if (classChanged)
	{
		std::swap(fContentWidth, fContentHeight);
		std::swap(fXScale, fYScale);
		// The arguments are copies, so passing them crossed swaps both fields without a temporary.
		SetScreenContentSize(fScreenContentHeight, fScreenContentWidth);
	}
	UpdateOffsets(fScreenContentWidth, fScreenContentHeight);
}

void GLRenderingStream::ReadFrameBuffer(BufferBitmap& bitmap, int x, int y, int width, int height)
{
	// The rows must fit the bitmap's buffer: a larger rectangle would write past its end.
	uint8_t* bits = bitmap.WriteAccess();
	// A rectangle that fails any test leaves the bitmap untouched. Four bytes per pixel are
	// required because the read-back writes straight into the buffer.
	if (!bits || width <= 0 || height <= 0 || uint32_t(width) > bitmap.Width() ||
		uint32_t(height) > bitmap.Height() || PlatformBitmap::BytesPerPixel(bitmap.GetFormat()) != 4)
	{
		return;
	}
	GLReadFrameBuffer(x, y, width, height, bits);
}

// Affects only the ratio ContentToPixels uses; content sizes and margins stay as they were.
void GLRenderingStream::SetPixelSize(int32_t width, int32_t height)
{
	fPixelWidth = width;
	fPixelHeight = height;
}

void GLRenderingStream::UpdateOffsets(int32_t m, int32_t t)
{
	// The alignments belong to the launch orientation's axes, so they trade places when the
	// current class differs.
	bool swapped = IsLandscape(fLaunchOrientation) != IsLandscape(fOrientation);
	int ax = swapped ? fYAlign : fXAlign;
	int ay = swapped ? fXAlign : fYAlign;
	auto origin = [](int align, int32_t screen, int32_t content)
	{
		// A screen of 360 with content of 320 leaves 40: alignment 1 puts it all before the
		// content, 0 gives 20, and other values give 0. Content wider than the screen makes the
		// margin negative.
		float margin = float(screen) - float(content);
		return align == 1 ? margin : (align == 0 ? margin * 0.5f : 0.0f);
	};
	fXOrigin = origin(ax, m, fContentWidth);
	fYOrigin = origin(ay, t, fContentHeight);
	// Bounds are relative to the content's origin: with 360 and an origin of 20 they run from -20
	// to 340.
	fScreenBounds = Rect(-fXOrigin, -fYOrigin, float(m) - fXOrigin, float(t) - fYOrigin);
}

void GLRenderingStream::SetScreenContentSize(int32_t width, int32_t height)
{
	fScreenContentWidth = fInitialScreenContentWidth = width;
	fScreenContentHeight = fInitialScreenContentHeight = height;
}

float GLRenderingStream::ViewableContentWidth() const
{
	return float(std::min(fContentWidth, ScreenContentWidth()));
}

float GLRenderingStream::ViewableContentHeight() const
{
	return float(std::min(fContentHeight, ScreenContentHeight()));
}

float GLRenderingStream::ActualContentWidth() const
{
	switch (fScaleMode)
	{
	case kZoomEven:
		return ViewableContentWidth();
	case kZoomStretch:
	case kAdaptive:
		return float(fContentWidth);
	case kLetterbox:
		// In landscape the sides cross over: the width comes from the surface's height and the y
		// scale.
		return IsLandscape(fOrientation) ? fYScale * float(fSurfaceHeight) : fXScale * float(fSurfaceWidth);
	default:
		return float(fSurfaceWidth);
	}
}

float GLRenderingStream::ActualContentHeight() const
{
	switch (fScaleMode)
	{
	case kZoomEven:
		return ViewableContentHeight();
	case kZoomStretch:
	case kAdaptive:
		return float(fContentHeight);
	case kLetterbox:
		return IsLandscape(fOrientation) ? fXScale * float(fSurfaceWidth) : fYScale * float(fSurfaceHeight);
	default:
		return float(fSurfaceHeight);
	}
}

void GLRenderingStream::ContentToPixels(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const
{
	ContentToScreen(x, y, w, h);
	int32_t W = ScreenPixelWidth();
	int32_t H = ScreenPixelHeight();
	int r = GetRelativeOrientation();
	if (IsLandscape(r))
	{
		std::swap(x, y);
		std::swap(w, h);
		std::swap(W, H);
	}
	if (r == 2 || r == 3)
	{
		// Measures from the opposite edge: with W 100, x 10 and w 20 the new x is 70. Orientation
		// 2 flips x, 4 flips y, and 3 flips both.
		x = W - x - w;
	}
	if (r == 3 || r == 4)
	{
		y = H - y - h;
	}
	// Prevents a division by zero; the rectangle then stays in rotated screen units.
	if (W <= 0 || H <= 0)
	{
		return;
	}
	float fx = float(fPixelWidth) / float(W);
	float fy = float(fPixelHeight) / float(H);
	// Adding 0.5 before the cast rounds non-negative values to the nearest pixel: 3 at a ratio of
	// 1.5 is 4.5 and becomes 5.
	x = int32_t(fx * float(x) + 0.5f);
	y = int32_t(fy * float(y) + 0.5f);
	w = int32_t(fx * float(w) + 0.5f);
	h = int32_t(fy * float(h) + 0.5f);
}

} // namespace Vyr
