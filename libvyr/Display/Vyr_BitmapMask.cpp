#include "Display/Vyr_BitmapMask.h"

#include "Display/Vyr_PlatformBitmap.h"

namespace Vyr
{

BitmapMask::BitmapMask(Texture* texture, PlatformBitmap* bitmap, float contentWidth, float contentHeight) :
	fTexture(texture),
	fBitmap(bitmap),
	fContentWidth(contentWidth),
	fContentHeight(contentHeight)
{
}

void BitmapMask::SetContentSize(float width, float height)
{
	fContentWidth = width;
	fContentHeight = height;
}

void BitmapMask::GetSelfBounds(Rect& rect)
{
	rect = Rect(fContentWidth * 0.5f, fContentHeight * 0.5f);
	fTransform.GetMatrix(nullptr, nullptr).TransformBounds(rect);
}

bool BitmapMask::HitTest(int column, int row) const
{
	if (!fBitmap)
	{
		return false;
	}
	return fBitmap->HitTest(column, row, 0);
}

} // namespace Vyr
