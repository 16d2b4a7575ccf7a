/*
 * Works out a texture's byte size from the dimensions and format its subclass reports.
 */
#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

unsigned
Texture::GetBytesPerPixel(_Format format)
{
	switch (format)
	{
	case kTextureFormatAlpha:
		return 1;
	case kTextureFormatRGB:
		return 3;
	case kTextureFormatRGBA:
	case kTextureFormatBGRA:
	case kTextureFormatARGB:
	case kTextureFormatABGR:
		return 4;
	default:
		// An unknown format counts as 0 bytes, which makes GetSizeInBytes 0 as well.
		return 0;
	}
}

Texture::Texture(Vyr_Allocator* allocator) :
	CPUResource(allocator),
	fContentScaled(false),
	fRenderTarget(false)
{
}

unsigned
Texture::GetSizeInBytes() const
{
	return GetWidth() * GetHeight() * GetBytesPerPixel(GetFormat());
}

} // namespace Vyr
