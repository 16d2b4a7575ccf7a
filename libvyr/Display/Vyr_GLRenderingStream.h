// Vyr::GLRenderingStream: how content coordinates land on the surface: content size,
// scale mode and factors, alignment margins, orientations and the screen's bounds.
#pragma once

#include "Vyr_RenderingStream.h"

#include "Vyr_Allocator.h"
#include "Vyr_Rect.h"

#include <cstdint>

namespace Vyr
{

class PlatformSurface;

class GLRenderingStream : public RenderingStream
{
public:
	// UpdateScale treats a value above kAdaptive as unknown and uses factors of 1, so a mode added
	// after it needs that limit moved.
	enum ScaleMode : uint8_t
	{
		kNone = 0,
		kZoomEven,
		kZoomStretch,
		kLetterbox,
		kAdaptive,
	};

	explicit GLRenderingStream(Vyr_Allocator* allocator);

	// Reads the surface once; a second call does nothing until Reinitialize.
	void Initialize(const PlatformSurface& surface, int orientation);
	// For a new surface or a resize: reads it again without the landscape swaps.
	void Reinitialize(const PlatformSurface& surface, int orientation);
	// Recomputes origins and bounds after a change of content size or alignment; does nothing
	// before Initialize.
	void Refresh();
	void SetOrientation(int orientation);
	int GetRelativeOrientation() const;

	void CaptureFrameBuffer(BufferBitmap& bitmap, int x, int y, int width, int height) override;

	// Stores the size alone. Call it before SetScaleMode, or follow it with UpdateContentScale,
	// for the factors to match.
	void SetContentSize(int32_t width, int32_t height);
	// For each axis 0 centres the content, 1 moves it to the far end, and other values leave it at
	// the near end.
	void SetAlignment(int8_t x, int8_t y);
	void SetScaleMode(uint8_t mode, float screenWidth, float screenHeight);
	void UpdateContentScale(float screenWidth, float screenHeight);
	// Replaces the pixel size read from the surface, until the next Initialize or Reinitialize
	// reads it again.
	void SetPixelSize(int32_t width, int32_t height);

	int32_t ContentWidth() const { return fContentWidth; }
	int32_t ContentHeight() const { return fContentHeight; }
	int32_t ScreenContentWidth() const { return fScreenContentWidth; }
	int32_t ScreenContentHeight() const { return fScreenContentHeight; }
	float ViewableContentWidth() const;
	float ViewableContentHeight() const;
	float ActualContentWidth() const;
	float ActualContentHeight() const;
	int32_t ScreenPixelWidth() const;
	int32_t ScreenPixelHeight() const;

	void ContentToScreen(float& x, float& y, float& w, float& h) const;
	void ContentToScreen(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
	void ContentToScreenTruncated(float& x, float& y, float& w, float& h) const;
	void ContentToPixels(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;

	uint8_t GetScaleMode() const { return fScaleMode; }
	float GetSx() const { return fXScale; }
	float GetSy() const { return fYScale; }
	float GetXOrigin() const { return fXOrigin; }
	float GetYOrigin() const { return fYOrigin; }
	const Rect& GetScreenContentBounds() const { return fScreenBounds; }
	int GetLaunchOrientation() const { return fLaunchOrientation; }
	int GetOrientation() const { return fOrientation; }
	int GetSurfaceOrientation() const { return fSurfaceOrientation; }
	int32_t GetSurfaceWidth() const { return fSurfaceWidth; }
	int32_t GetSurfaceHeight() const { return fSurfaceHeight; }
	bool IsInitialized() const { return (fFlags & kInitialized) != 0; }

	// Orientations are numbered from 1, and the even ones lie on their side.
	static bool IsLandscape(int orientation) { return orientation == 2 || orientation == 4; }

private:
	enum : uint8_t
	{
		kInitialized = 0x01,
		// Set just for the length of a Reinitialize call.
		kKeepSize = 0x10,
	};

	void UpdateScale(float screenWidth, float screenHeight);
	void UpdateOffsets(int32_t screenWidth, int32_t screenHeight);
	void SetScreenContentSize(int32_t width, int32_t height);

	Vyr_Allocator* fAllocator;
	uint8_t fFlags;
	int8_t fXAlign;
	int8_t fYAlign;
	// Kept beside the current orientation because the alignments refer to its axes.
	uint8_t fLaunchOrientation;
	uint8_t fOrientation;
	uint8_t fSurfaceOrientation;
	uint8_t fScaleMode;
	// Content units per screen unit: at 0.5 one content unit covers two screen units.
	float fXScale;
	float fYScale;
	int32_t fSurfaceWidth;
	int32_t fSurfaceHeight;
	// Negative until set, which makes Initialize take the size from the surface.
	int32_t fContentWidth;
	int32_t fContentHeight;
	// Distance from the screen's edge to the content's, in content units; negative when that edge
	// of the content is cut off.
	float fXOrigin;
	float fYOrigin;
	// The screen's rectangle in content coordinates, so its corner is the negated origin.
	Rect fScreenBounds;
	int32_t fPixelWidth;
	int32_t fPixelHeight;
	// The whole screen measured in content units, margins included. It is turned together with the
	// content size.
	int32_t fScreenContentWidth;
	int32_t fScreenContentHeight;
	int32_t fInitialScreenContentWidth;
	int32_t fInitialScreenContentHeight;
};

} // namespace Vyr
