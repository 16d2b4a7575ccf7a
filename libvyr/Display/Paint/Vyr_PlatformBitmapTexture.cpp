/*
 * Presents a platform bitmap to the renderer as a texture by forwarding each query to the bitmap
 * and translating its format, filter and wrap codes. Nothing is cached, so later changes to the
 * bitmap show up in the next query. Once the bitmap is forgotten, the size and data queries report
 * an empty texture.
 */
#include "Display/Paint/Vyr_PlatformBitmapTexture.h"

#include "Display/Paint/Vyr_PlatformBitmap.h"

#include "Renderer/Vyr_RenderTypes.h"

namespace Vyr
{

PlatformBitmapTexture::PlatformBitmapTexture(Vyr_Allocator* allocator, PlatformBitmap& bitmap, bool isRetina) :
	Texture(allocator),
	fBitmap(&bitmap),
	fIsRetina(isRetina)
{
}

PlatformBitmapTexture::~PlatformBitmapTexture()
{
	// Set only by AdoptBitmap; otherwise the bitmap belongs to someone else and must outlive this
	// texture or be forgotten first.
	if (fOwnsBitmap)
	{
		delete fBitmap;
	}
}

Texture::_Format PlatformBitmapTexture::ConvertBitmapFormat(int bitmapFormat)
{
	switch (bitmapFormat)
	{
	case PlatformBitmap::kMask:
		return kTextureFormatAlpha;
	case PlatformBitmap::kRGB:
		return kTextureFormatRGB;
	case PlatformBitmap::kBGRA:
		return kTextureFormatBGRA;
	case PlatformBitmap::kABGR:
		return kTextureFormatABGR;
	case PlatformBitmap::kLuminanceAlpha:
		// This format keeps its bitmap number, 7, as the texture format value.
		return _Format(PlatformBitmap::kLuminanceAlpha);
	// kRGBA and kARGB arrive here too, as does kUndefined, which GetFormat passes when there is no
	// bitmap.
	default:
		return kTextureFormatRGBA;
	}
}

unsigned PlatformBitmapTexture::GetWidth() const
{
	return fBitmap ? fBitmap->Width() : 0;
}

unsigned PlatformBitmapTexture::GetHeight() const
{
	return fBitmap ? fBitmap->Height() : 0;
}

Texture::_Format PlatformBitmapTexture::GetFormat() const
{
	return ConvertBitmapFormat(fBitmap ? fBitmap->GetFormat() : PlatformBitmap::kUndefined);
}

Texture::_Filter PlatformBitmapTexture::GetFilter() const
{
	// The magnification filter alone decides; the bitmap's minification filter is not consulted
	// here.
	uint8_t filter = fBitmap ? fBitmap->GetMagFilter() : 0;
	return RenderTypes::Convert(RenderTypes::_TextureFilter(filter));
}

Texture::_Wrap PlatformBitmapTexture::GetWrapX() const
{
	uint8_t wrap = fBitmap ? fBitmap->GetWrapX() : 0;
	return RenderTypes::Convert(RenderTypes::_TextureWrap(wrap));
}

Texture::_Wrap PlatformBitmapTexture::GetWrapY() const
{
	uint8_t wrap = fBitmap ? fBitmap->GetWrapY() : 0;
	return RenderTypes::Convert(RenderTypes::_TextureWrap(wrap));
}

unsigned PlatformBitmapTexture::GetSizeInBytes() const
{
	return fBitmap ? fBitmap->NumBytes() : 0;
}

unsigned PlatformBitmapTexture::GetByteAlignment() const
{
	return fBitmap ? unsigned(fBitmap->GetByteAlignment()) : 4;
}

const unsigned char* PlatformBitmapTexture::GetData() const
{
	return fBitmap ? static_cast<const unsigned char*>(fBitmap->GetBits()) : nullptr;
}

void PlatformBitmapTexture::ReleaseData()
{
	if (fBitmap)
	{
		// Counterpart of GetData: pointers obtained there should not be used after this call.
		fBitmap->FreeBits();
	}
}

} // namespace Vyr
