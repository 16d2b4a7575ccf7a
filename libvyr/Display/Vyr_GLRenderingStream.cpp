/*
 * Converts content coordinates to screen units and to surface pixels. The scale factors are
 * content units per screen unit, so conversions add the origin and then divide. Content size has
 * to be set before the scale mode, because the factors are derived from it; Initialize then reads
 * the surface, works out the screen's size in content units and derives the origins and bounds.
 * The plain setters leave those origins alone: they follow at the next Initialize, Refresh or
 * SetOrientation.
 */
#include "Display/Vyr_GLRenderingStream.h"

#include "Display/Vyr_PlatformSurface.h"

#include "Vyr_DeviceOrientation.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace Vyr
{

GLRenderingStream::GLRenderingStream(Vyr_Allocator* allocator) :
	fAllocator(allocator),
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
	fYOrigin(0),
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
	fFlags |= kInitialized;
	fSurfaceWidth = surface.ScaledWidth();
	fSurfaceHeight = surface.ScaledHeight();
	// A negative size means none was set, so the content takes the surface's size.
	if (fContentWidth < 0 || fContentHeight < 0)
	{
		bool adaptive = fScaleMode == kAdaptive;
		fContentWidth = adaptive ? surface.AdaptiveWidth() : surface.ScaledWidth();
		fContentHeight = adaptive ? surface.AdaptiveHeight() : surface.ScaledHeight();
	}
	// A landscape start turns the configured values, so 320 by 480 becomes 480 by 320.
	// Reinitialize sets kKeepSize because its values are turned already and a second swap would
	// undo that.
	if (IsLandscape(orientation) && (fFlags & kKeepSize) == 0)
	{
		std::swap(fContentWidth, fContentHeight);
		std::swap(fXScale, fYScale);
		std::swap(fXAlign, fYAlign);
	}
	fLaunchOrientation = uint8_t(orientation);
	fOrientation = uint8_t(orientation);
	fSurfaceOrientation = uint8_t(surface.GetOrientation());

	fPixelWidth = surface.Width();
	fPixelHeight = surface.Height();
	int32_t w = surface.ScaledWidth();
	int32_t h = surface.ScaledHeight();
	// The surface size gets the same turn, so that each length meets the factor of its own axis.
	if (IsLandscape(orientation))
	{
		std::swap(w, h);
	}
	// A factor of 1 bypasses the float round trip and keeps the integer exact. Otherwise the
	// result is cut to a whole unit: 640 at factor 0.5 gives 320.
	int32_t screenWidth = std::fabs(fXScale - 1.0f) < FLT_EPSILON ? w : int32_t(fXScale * float(w));
	int32_t screenHeight = std::fabs(fYScale - 1.0f) < FLT_EPSILON ? h : int32_t(fYScale * float(h));
	SetScreenContentSize(screenWidth, screenHeight);
	UpdateOffsets(fScreenContentWidth, fScreenContentHeight);
}

void GLRenderingStream::Reinitialize(const PlatformSurface& surface, int orientation)
{
	// Initialize returns early while this flag is set, so it has to be cleared first.
	fFlags &= ~kInitialized;
	fFlags |= kKeepSize;
	Initialize(surface, orientation);
	fFlags &= ~kKeepSize;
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
	// Must be worked out before fOrientation is overwritten. A half turn, such as 1 to 3, keeps
	// the sizes and factors and just refreshes the offsets.
	bool classChanged = IsLandscape(orientation) != IsLandscape(fOrientation);
	fOrientation = uint8_t(orientation);
	if (classChanged)
	{
		std::swap(fContentWidth, fContentHeight);
		std::swap(fXScale, fYScale);
		// Height and width are passed in exchanged order and by value, so storing the first does
		// not disturb the second. The alignments are not swapped here, as UpdateOffsets picks the
		// right one.
		SetScreenContentSize(fScreenContentHeight, fScreenContentWidth);
	}
	UpdateOffsets(fScreenContentWidth, fScreenContentHeight);
}

int GLRenderingStream::GetRelativeOrientation() const
{
	return DeviceOrientation::GetRelativeOrientation(fOrientation, fSurfaceOrientation);
}

void GLRenderingStream::CaptureFrameBuffer(BufferBitmap&, int, int, int, int)
{
	// The GL back end reads the frame buffer; the stream only fixes the rectangle.
}

void GLRenderingStream::SetContentSize(int32_t width, int32_t height)
{
	fContentWidth = width;
	fContentHeight = height;
}

void GLRenderingStream::SetAlignment(int8_t x, int8_t y)
{
	fXAlign = x;
	fYAlign = y;
}

void GLRenderingStream::SetScaleMode(uint8_t mode, float screenWidth, float screenHeight)
{
	fScaleMode = mode;
	UpdateScale(screenWidth, screenHeight);
}

void GLRenderingStream::UpdateContentScale(float screenWidth, float screenHeight)
{
	UpdateScale(screenWidth, screenHeight);
}

void GLRenderingStream::SetPixelSize(int32_t width, int32_t height)
{
	fPixelWidth = width;
	fPixelHeight = height;
}

// With content of 320 by 480 on a screen of 640 by 1136, sx is 0.5 and sy about 0.42. kZoomEven
// takes the smaller factor: the screen is then about 270 by 480 content units, so it is filled and
// the sides are cut. kLetterbox takes the larger: the screen is 320 by 568 units and all content
// shows, with 88 units to spare.
void GLRenderingStream::UpdateScale(float sw, float sh)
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
	switch (fScaleMode)
	{
	case kZoomEven: fXScale = fYScale = wider ? sx : sy; break;
	case kLetterbox: fXScale = fYScale = wider ? sy : sx; break;
	// Here each axis gets its own factor, so proportions can change.
	default:
		fXScale = sx;
		fYScale = sy;
		break;
	}
}

// Alignments are kept in the axes of the launch orientation and are exchanged when the current one
// is of the other class. An alignment of 1 puts the whole margin before the content, 0 puts half,
// and other values put none. A height of 480 centred in 568 gives an origin of 44 and bounds from
// -44 to 524. Content larger than the screen gives a negative origin.
void GLRenderingStream::UpdateOffsets(int32_t m, int32_t t)
{
	bool swapped = IsLandscape(fLaunchOrientation) != IsLandscape(fOrientation);
	int ax = swapped ? fYAlign : fXAlign;
	int ay = swapped ? fXAlign : fYAlign;
	auto origin = [](int align, int32_t screen, int32_t content) {
		float margin = float(screen - content);
		return align == 1 ? margin : (align == 0 ? margin * 0.5f : 0.0f);
	};
	fXOrigin = origin(ax, m, fContentWidth);
	fYOrigin = origin(ay, t, fContentHeight);
	fScreenBounds = Rect(-fXOrigin, -fYOrigin, float(m) - fXOrigin, float(t) - fYOrigin);
}

void GLRenderingStream::SetScreenContentSize(int32_t width, int32_t height)
{
	fScreenContentWidth = fInitialScreenContentWidth = width;
	fScreenContentHeight = fInitialScreenContentHeight = height;
}

// The smaller of the two: cropped content counts up to the screen's edge, and content with margins
// counts without them.
float GLRenderingStream::ViewableContentWidth() const
{
	return float(std::min(fContentWidth, fScreenContentWidth));
}

float GLRenderingStream::ViewableContentHeight() const
{
	return float(std::min(fContentHeight, fScreenContentHeight));
}

float GLRenderingStream::ActualContentWidth() const
{
	switch (fScaleMode)
	{
	case kZoomEven: return ViewableContentWidth();
	case kZoomStretch:
	case kAdaptive: return float(fContentWidth);
	case kLetterbox:
		// The stored surface size is not turned, so landscape takes the other side. Either factor
		// would serve, since they are equal in this mode.
		return IsLandscape(fOrientation) ? fYScale * float(fSurfaceHeight) : fXScale * float(fSurfaceWidth);
	default: return float(fSurfaceWidth);
	}
}

float GLRenderingStream::ActualContentHeight() const
{
	switch (fScaleMode)
	{
	case kZoomEven: return ViewableContentHeight();
	case kZoomStretch:
	case kAdaptive: return float(fContentHeight);
	case kLetterbox:
		return IsLandscape(fOrientation) ? fXScale * float(fSurfaceWidth) : fYScale * float(fSurfaceHeight);
	default: return float(fSurfaceHeight);
	}
}

// Counts the origin on both sides, as for centred content, and rounds: a height of (480 + 88) /
// 0.5 gives 1136.
int32_t GLRenderingStream::ScreenPixelWidth() const
{
	return int32_t((float(fContentWidth) + 2 * fXOrigin) / fXScale + 0.5f);
}

int32_t GLRenderingStream::ScreenPixelHeight() const
{
	return int32_t((float(fContentHeight) + 2 * fYOrigin) / fYScale + 0.5f);
}

void GLRenderingStream::ContentToScreen(float& x, float& y, float& w, float& h) const
{
	// Positions include the origin, while sizes are scaled alone. With an origin of 44 and a
	// factor of 0.5, y = 0 lands at 88.
	x = (fXOrigin + x) / fXScale;
	w = w / fXScale;
	y = (fYOrigin + y) / fYScale;
	h = h / fYScale;
}

void GLRenderingStream::ContentToScreen(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const
{
	float fx = float(x);
	float fy = float(y);
	float fw = float(w);
	float fh = float(h);
	ContentToScreen(fx, fy, fw, fh);
	// Adding 0.5 before the cut rounds to the nearest whole number for values that are not
	// negative.
	x = int32_t(fx + 0.5f);
	y = int32_t(fy + 0.5f);
	w = int32_t(fw + 0.5f);
	h = int32_t(fh + 0.5f);
}

void GLRenderingStream::ContentToScreenTruncated(float& x, float& y, float& w, float& h) const
{
	// The fraction is dropped before and after scaling, so 10.7 is placed exactly as 10 is.
	x = std::trunc((fXOrigin + std::trunc(x)) / fXScale);
	w = std::trunc(w / fXScale);
	y = std::trunc((fYOrigin + std::trunc(y)) / fYScale);
	h = std::trunc(h / fYScale);
}

// Works in three steps: round to screen units, turn into the surface's orientation, then scale to
// pixels.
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
		// The full size turns along with the rectangle, because the flips below measure from the
		// far edge in the new axes.
		std::swap(W, H);
	}
	if (r == 2 || r == 3)
	{
		// A flip makes the far edge the new start, hence the size is subtracted too: x = 10 and w
		// = 100 in a width of 640 give 530.
		x = W - x - w;
	}
	if (r == 3 || r == 4)
	{
		y = H - y - h;
	}
	// Avoids a division by zero; the rectangle then stays in turned screen units.
	if (W <= 0 || H <= 0)
	{
		return;
	}
	float fx = float(fPixelWidth) / float(W);
	float fy = float(fPixelHeight) / float(H);
	x = int32_t(fx * float(x) + 0.5f);
	y = int32_t(fy * float(y) + 0.5f);
	w = int32_t(fx * float(w) + 0.5f);
	h = int32_t(fy * float(h) + 0.5f);
}

} // namespace Vyr
