#include "Display/Vyr_BitmapPaint.h"

#include "Display/Vyr_PlatformBitmap.h"
#include "Display/Vyr_TextureResource.h"

namespace Vyr
{

BitmapPaint::BitmapPaint(const SharedPtr<TextureResource>& resource) :
	Paint(resource)
{
	SetType(kBitmap);
}

BitmapPaint::~BitmapPaint() = default;

Paint* BitmapPaint::AsPaint(int kind)
{
	return kBitmap == kind ? this : nullptr;
}

void BitmapPaint::GetTransform(Transform& out) const
{
	out = fTextureTransform;
}

PlatformBitmap* BitmapPaint::GetBitmap() const
{
	return GetTextureResource().IsValid() ? GetTextureResource()->GetBitmap() : nullptr;
}

int BitmapPaint::GetBitmapRotation() const
{
	const PlatformBitmap* bitmap = GetBitmap();
	return bitmap ? bitmap->DegreesToUprightBits() : 0;
}

} // namespace Vyr
