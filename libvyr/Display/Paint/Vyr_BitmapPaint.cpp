/*
 * Makes paints over texture resources that come from a file, from rasterised text or from a ready
 * bitmap, and gives each an optional transform for its texture. The static makers go through the
 * display's texture factory and return null when it gives no valid resource. A paint shares its
 * resource and reads the bitmap through it, while the transform belongs to the paint alone.
 */
#include "Display/Paint/Vyr_BitmapPaint.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_MRuntime.h"

namespace Vyr
{

BitmapPaint* BitmapPaint::NewBitmap(Display& display, const char* name, int directoryKind, unsigned flags)
{
	SharedPtr<TextureResource> resource =
		display.GetTextureFactory().FindOrCreate(name ? name : "", directoryKind, flags, false);
	if (!resource.IsValid())
	{
		return nullptr;
	}
	// A texture made as a mask is not shown as an image.
	const PlatformBitmap* bitmap = resource->GetBitmap();
	// A resource without a bitmap passes: only a bitmap known to be a mask is turned away.
	if (bitmap && bitmap->GetFormat() == PlatformBitmap::kMask)
	{
		return nullptr;
	}
	return new BitmapPaint(resource);
}

BitmapPaint* BitmapPaint::NewBitmap(
	Display& display, const char* name, int directoryKind, unsigned flags, bool isMask)
{
	SharedPtr<TextureResource> resource =
		display.GetTextureFactory().FindOrCreate(name ? name : "", directoryKind, flags, isMask);
	if (!resource.IsValid())
	{
		return nullptr;
	}
	const PlatformBitmap* bitmap = resource->GetBitmap();
	// The format counts only when a mask was asked for; with isMask false even a kMask bitmap gets
	// a paint, unlike in the overload above.
	if (isMask && bitmap && bitmap->GetFormat() != PlatformBitmap::kMask)
	{
		return nullptr;
	}
	return new BitmapPaint(resource);
}

BitmapPaint::BitmapPaint(const SharedPtr<TextureResource>& resource) :
	Paint(resource),
	fTextureTransform(nullptr)
{
	// A derived constructor runs after this one and may replace the type, as GradientPaint does
	// with kGradient.
	SetType(kBitmap);
}

BitmapPaint::~BitmapPaint()
{
	delete fTextureTransform;
}

Transform& BitmapPaint::GetTextureTransform()
{
	// Calling this just to read still allocates a transform; ReadTextureTransform does not.
	if (!fTextureTransform)
	{
		fTextureTransform = new Transform();
	}
	return *fTextureTransform;
}

const Transform& BitmapPaint::ReadTextureTransform() const
{
	// One identity serves every paint without a transform. A reference to it does not follow a
	// transform that GetTextureTransform makes later, so read again after writing.
	static const Transform kIdentity;
	return fTextureTransform ? *fTextureTransform : kIdentity;
}

BitmapPaint* BitmapPaint::NewBitmapFromText(Display& display, const char* text, const PlatformFont& font, float width,
	float height, const char* alignment, float& baselineOffset)
{
	// The platform writes baselineOffset during this call, before it is known whether a paint
	// comes out of it.
	PlatformBitmap* bitmap =
		display.GetRuntime().GetPlatform().CreateTextBitmap(text, font, width, height, alignment, baselineOffset);
	if (!bitmap)
	{
		return nullptr;
	}
	SharedPtr<TextureResource> resource = display.GetTextureFactory().FindOrCreateFromBitmap(bitmap, false);
	return resource.IsValid() ? new BitmapPaint(resource) : nullptr;
}

BitmapPaint* BitmapPaint::NewBitmapFromPlatformBitmap(Display& display, PlatformBitmap* bitmap)
{
	if (!bitmap)
	{
		return nullptr;
	}
	SharedPtr<TextureResource> resource = display.GetTextureFactory().FindOrCreateFromBitmap(bitmap, false);
	if (!resource.IsValid())
	{
		delete bitmap;
		return nullptr;
	}
	return new BitmapPaint(resource);
}

Paint* BitmapPaint::AsPaint(int kind)
{
	// CompositePaint::AsPaint relies on the null for a foreign kind to move on to its second
	// paint.
	return kBitmap == kind ? this : nullptr;
}

void BitmapPaint::GetTransform(Transform& out) const
{
	out = ReadTextureTransform();
}

void BitmapPaint::ApplyPaintUVTransformations(VertexArray& coordinates) const
{
	if (!GetTextureResource().IsValid() || !GetTextureResource()->HasRowsBottomUp())
	{
		return;
	}
	for (Vertex2& point : coordinates)
	{
		// Mirrors v about the middle: 0 becomes 1 and 0.25 becomes 0.75. A second pass over the
		// same coordinates would undo the first, so apply it once to each fresh set.
		point.y = 1.f - point.y;
	}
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
