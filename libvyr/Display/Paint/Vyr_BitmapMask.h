// Vyr::BitmapMask: an alpha image laid over a display object, with its own transform,
// that hides what lies outside it and can limit hits to its opaque pixels. A mask from an
// image file owns the bitmap paint that keeps its texture alive; a container's clip mask
// uses the factory's shared texture.
#pragma once

#include "Display/Geometry/Vyr_Transform.h"

#include <cstdint>
#include <vector>

namespace Vyr
{

class BitmapPaint;
class Display;
class PlatformBitmap;
class Texture;

class BitmapMask
{
public:
	// The mask of an image file, at the image's size; null when the file gives no image or
	// one that is not one byte a pixel.
	static BitmapMask* Create(Display& display, const char* name, int directoryKind);

	// The texture and the bitmap are not owned; either may be null.
	BitmapMask(Texture* texture, PlatformBitmap* bitmap, float contentWidth, float contentHeight);
	// Takes the paint; the mask's size is its image's.
	explicit BitmapMask(BitmapPaint* paint);
	// Over the paint's texture and bitmap; the mask takes the paint.
	BitmapMask(BitmapPaint* paint, float contentWidth, float contentHeight);
	~BitmapMask();

	BitmapMask(const BitmapMask&) = delete;
	BitmapMask& operator=(const BitmapMask&) = delete;

	Texture* GetTexture() const { return fTexture; }
	PlatformBitmap* GetBitmap() const { return fBitmap; }
	Transform& GetTransform() { return fTransform; }
	const Transform& GetTransform() const { return fTransform; }
	float GetContentWidth() const { return fContentWidth; }
	float GetContentHeight() const { return fContentHeight; }
	void SetContentSize(float width, float height);

	// The mask's area in the masked object's coordinates.
	void GetSelfBounds(Rect& rect);
	// True when the bitmap pixel (column, row) has alpha above 0. A mask from an image file
	// keeps its pixels from the first test on, so touches do not decode the file again.
	bool HitTest(int column, int row) const;

private:
	BitmapPaint* fPaint = nullptr;
	Texture* fTexture;
	PlatformBitmap* fBitmap;
	Transform fTransform;
	float fContentWidth;
	float fContentHeight;
	bool fKeepsPixels = false;
	// One byte a pixel, filled by the first hit test of a mask that keeps its pixels.
	mutable std::vector<uint8_t> fPixels;
};

} // namespace Vyr
