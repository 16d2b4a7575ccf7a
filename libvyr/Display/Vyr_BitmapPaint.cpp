#include "Display/Vyr_BitmapPaint.h"

#include "Display/Vyr_TextureResource.h"

namespace Vyr
{

BitmapPaint::BitmapPaint(const SharedPtr<TextureResource>& resource) :
	fResource(resource)
{
}

BitmapPaint::~BitmapPaint() = default;

Texture* BitmapPaint::GetTexture() const
{
	return fResource.IsValid() ? fResource->GetTexture() : nullptr;
}

PlatformBitmap* BitmapPaint::GetBitmap() const
{
	return fResource.IsValid() ? fResource->GetBitmap() : nullptr;
}

} // namespace Vyr
