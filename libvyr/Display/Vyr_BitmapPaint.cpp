/*
 * Fills with a texture resource and reaches its bitmap through that resource. NewBitmapFromText
 * renders text to a bitmap, has the texture factory wrap it and returns a paint.
 */
#include "Display/Vyr_BitmapPaint.h"

#include "Display/Vyr_Display.h"
#include "Display/Vyr_PlatformBitmap.h"
#include "Display/Vyr_TextureFactory.h"
#include "Display/Vyr_TextureResource.h"

#include "Platform/Vyr_MPlatform.h"
#include "Runtime/Vyr_Runtime.h"

namespace Vyr
{

BitmapPaint::BitmapPaint(const SharedPtr<TextureResource>& resource) :
	Paint(resource)
{
	SetType(kBitmap);
}

BitmapPaint::~BitmapPaint() = default;

// Returns null when the platform makes no bitmap or the factory gives no resource. The caller owns
// the returned paint.
BitmapPaint* BitmapPaint::NewBitmapFromText(Display& display, const char* text, const PlatformFont& font, float width,
	float height, const char* alignment, float& baselineOffset)
{
	PlatformBitmap* bitmap =
		display.GetRuntime().GetPlatform().CreateTextBitmap(text, font, width, height, alignment, baselineOffset);
	if (!bitmap)
	{
		return nullptr;
	}
	SharedPtr<TextureResource> resource = display.GetTextureFactory().FindOrCreateFromBitmap(bitmap, false);
	return resource.IsValid() ? new BitmapPaint(resource) : nullptr;
}

Paint* BitmapPaint::AsPaint(int kind)
{
	// Any other kind gets null, so callers can use this as a checked cast.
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
	// Without a bitmap the rotation counts as 0 degrees.
	return bitmap ? bitmap->DegreesToUprightBits() : 0;
}

} // namespace Vyr
