/*
 * Holds a mask's texture, bitmap and content size, and answers bounds and hit tests from them.
 */
#include "Display/Vyr_BitmapMask.h"

#include "Display/Vyr_BitmapPaint.h"
#include "Display/Vyr_PlatformBitmap.h"
#include "Display/Vyr_TextureResource.h"

namespace Vyr
{

BitmapMask::BitmapMask(Texture* texture, PlatformBitmap* bitmap, float contentWidth, float contentHeight) :
	fTexture(texture),
	fBitmap(bitmap),
	fContentWidth(contentWidth),
	fContentHeight(contentHeight)
{
}

// Texture and bitmap are taken from the paint once, and either is null when the paint lacks it.
// The mask deletes the paint, so the caller must not.
BitmapMask::BitmapMask(BitmapPaint* paint, float contentWidth, float contentHeight) :
	fPaint(paint),
	fTexture(paint && paint->GetTextureResource().IsValid() ? paint->GetTextureResource()->GetTexture() : nullptr),
	fBitmap(paint ? paint->GetBitmap() : nullptr),
	fContentWidth(contentWidth),
	fContentHeight(contentHeight)
{
}

BitmapMask::~BitmapMask()
{
	delete fPaint;
}

void BitmapMask::SetContentSize(float width, float height)
{
	fContentWidth = width;
	fContentHeight = height;
}

void BitmapMask::GetSelfBounds(Rect& rect)
{
	// Bounds come from the content size, then go through the mask's own transform.
	rect = Rect(fContentWidth * 0.5f, fContentHeight * 0.5f);
	fTransform.GetMatrix(nullptr, nullptr).TransformBounds(rect);
}

bool BitmapMask::HitTest(int column, int row) const
{
	if (!fBitmap)
	{
		// Without a bitmap there is nothing to test, so each position misses.
		return false;
	}
	return fBitmap->HitTest(column, row, 0);
}

} // namespace Vyr
