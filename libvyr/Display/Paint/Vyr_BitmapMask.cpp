/*
 * Joins a texture, the bitmap behind it and a size of its own into a mask that reports bounds and
 * tests single pixels. Create loads a file through BitmapPaint and hands the paint to the mask,
 * whose destructor deletes it. A mask built straight from a texture and a bitmap holds no paint,
 * so both must outlive it. HitTest reads a kept copy of the pixels for masks from Create and asks
 * the bitmap itself for the others.
 */
#include "Display/Paint/Vyr_BitmapMask.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Renderer/Vyr_Texture.h"
#include "Display/Paint/Vyr_TextureResource.h"

namespace Vyr
{

BitmapMask* BitmapMask::Create(Display& display, const char* name, int directoryKind)
{
	BitmapPaint* paint =
		BitmapPaint::NewBitmap(display, name, directoryKind, TextureFactory::kFullResolutionFlag, true);
	if (!paint)
	{
		return nullptr;
	}
	const PlatformBitmap* bitmap = paint->GetBitmap();
	// An undecodable file gives a bitmap without pixels, which would mask with nothing.
	if (!bitmap || bitmap->GetFormat() != PlatformBitmap::kMask || bitmap->NumBytes() == 0)
	{
		// No mask holds the paint yet, so this exit has to delete it.
		delete paint;
		return nullptr;
	}
	auto* mask = new BitmapMask(paint);
	// HitTest copies one byte a pixel when this is set, which the kMask check above makes valid.
	mask->fKeepsPixels = true;
	return mask;
}

BitmapMask::BitmapMask(BitmapPaint* paint) :
	fPaint(paint),
	fTexture(paint->GetTexture()),
	fBitmap(paint->GetBitmap()),
	fContentWidth(fTexture ? float(fTexture->GetWidth()) : 0.f),
	fContentHeight(fTexture ? float(fTexture->GetHeight()) : 0.f)
{
}

BitmapMask::~BitmapMask()
{
	delete fPaint;
}

BitmapMask::BitmapMask(Texture* texture, PlatformBitmap* bitmap, float contentWidth, float contentHeight) :
	fPaint(nullptr),
	fTexture(texture),
	fBitmap(bitmap),
	fContentWidth(contentWidth),
	fContentHeight(contentHeight)
{
}

// A null paint gives a mask without texture or bitmap, for which HitTest answers false everywhere.
BitmapMask::BitmapMask(BitmapPaint* paint, float contentWidth, float contentHeight) :
	fPaint(paint),
	fTexture(paint && paint->GetTextureResource().IsValid() ? paint->GetTextureResource()->GetTexture() : nullptr),
	fBitmap(paint ? paint->GetBitmap() : nullptr),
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
	if (!fKeepsPixels)
	{
		return fBitmap->HitTest(column, row, 0);
	}
	const uint32_t width = fBitmap->Width();
	const uint32_t height = fBitmap->Height();
	// Past this test width and height are above 0, so an empty fPixels cannot match the size
	// below.
	if (column < 0 || row < 0 || uint32_t(column) >= width || uint32_t(row) >= height)
	{
		return false;
	}
	const size_t size = size_t(width) * size_t(height);
	if (fPixels.size() != size)
	{
		// A file bitmap decodes on every GetBits and frees on FreeBits.
		const auto* bits = static_cast<const uint8_t*>(fBitmap->GetBits());
		if (!bits)
		{
			// fPixels stays empty here, so the next test asks the bitmap again.
			return false;
		}
		fPixels.assign(bits, bits + size);
		fBitmap->FreeBits();
	}
	// Rows follow each other without gaps: in a bitmap 4 wide, column 3 of row 2 is byte 2 x 4 + 3
	// = 11.
	return fPixels[size_t(row) * width + size_t(column)] > 0;
}

} // namespace Vyr
