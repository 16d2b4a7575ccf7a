// Vyr::RenderingStream: how content coordinates land on a surface: the content size, the
// scale mode and factors, the alignment margins, the orientations and the screen's bounds.
// Back ends derive from it to answer the screen's size and to read back the frame buffer.
#pragma once

#include "Core/Vyr_Rect.h"

#include <cstdint>

namespace Vyr
{

class BufferBitmap;
class PlatformSurface;

class RenderingStream
{
public:
	enum ScaleMode : uint8_t
	{
		kNone = 0,
		kZoomEven,
		kZoomStretch,
		kLetterbox,
		kAdaptive,
	};

	RenderingStream();
	// Abstract: only back ends' streams are made.
	virtual ~RenderingStream() = 0;

	RenderingStream(const RenderingStream&) = delete;
	RenderingStream& operator=(const RenderingStream&) = delete;

	// Reads the surface's size and orientation; a landscape launch swaps the configured
	// size, scale and alignment unless the size is kept.
	virtual void Initialize(const PlatformSurface& surface, int orientation);
	// For a new surface or a resize: reads it again without the landscape swaps.
	virtual void Reinitialize(const PlatformSurface& surface, int orientation);
	virtual void Refresh() {}
	virtual int32_t ScreenContentWidth() const { return -1; }
	virtual int32_t ScreenContentHeight() const { return -1; }
	virtual float ViewableContentWidth() const { return 0; }
	virtual float ViewableContentHeight() const { return 0; }
	virtual float ActualContentWidth() const { return 0; }
	virtual float ActualContentHeight() const { return 0; }
	// The screen's size in content units.
	virtual void UpdateOffsets(int32_t, int32_t) {}
	virtual void SetOrientation(int orientation);
	virtual void DeviceOrientationChanged(int, bool) {}
	virtual int GetRelativeOrientation() const;
	// RGBA bytes of the current frame buffer, bottom row first, into the bitmap's bits.
	virtual void ReadFrameBuffer(BufferBitmap&, int, int, int, int) {}
	// A content rectangle in frame-buffer pixels.
	virtual void ContentToPixels(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;

	void SetContentSize(int32_t width, int32_t height);
	void SetAlignment(int8_t x, int8_t y);
	void SetScaleMode(uint8_t mode, float screenWidth, float screenHeight);
	void UpdateContentScale(float screenWidth, float screenHeight);
	int32_t ScreenPixelWidth() const;
	int32_t ScreenPixelHeight() const;
	void ContentToScreen(float& x, float& y, float& w, float& h) const;
	void ContentToScreen(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
	void ContentToScreenTruncated(float& x, float& y, float& w, float& h) const;

	int32_t ContentWidth() const { return fContentWidth; }
	int32_t ContentHeight() const { return fContentHeight; }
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

	static bool IsLandscape(int orientation) { return orientation == 2 || orientation == 4; }

protected:
	enum : uint8_t
	{
		kInitialized = 0x01,
		kKeepSize = 0x10,
	};

	uint8_t fFlags;
	int8_t fXAlign;
	int8_t fYAlign;
	uint8_t fLaunchOrientation;
	uint8_t fOrientation;
	uint8_t fSurfaceOrientation;
	uint8_t fScaleMode;
	float fXScale;
	float fYScale;
	int32_t fSurfaceWidth;
	int32_t fSurfaceHeight;
	int32_t fContentWidth;
	int32_t fContentHeight;
	float fXOrigin;
	float fYOrigin;
	Rect fScreenBounds;

private:
	void UpdateScale(float screenWidth, float screenHeight);
};

} // namespace Vyr
