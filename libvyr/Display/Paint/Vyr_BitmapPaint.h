// Vyr::BitmapPaint: a paint that fills with a texture, moved, turned and scaled inside the
// shape by its own texture transform. It keeps its texture resource alive while it lives.
#pragma once

#include "Display/Paint/Vyr_Paint.h"
#include "Display/Geometry/Vyr_Transform.h"

namespace Vyr
{

class Display;
class PlatformFont;

class BitmapPaint : public Paint
{
public:
	// A paint over the display's texture of the file (texture flags of the factory); null
	// when the file gives no texture or only a mask.
	static BitmapPaint* NewBitmap(Display& display, const char* name, int directoryKind, unsigned flags);
	// With isMask, the texture of the file as a mask (null when it is not one byte a pixel);
	// without, any texture of the file.
	static BitmapPaint* NewBitmap(Display& display, const char* name, int directoryKind, unsigned flags, bool isMask);

	explicit BitmapPaint(const SharedPtr<TextureResource>& resource);
	// The platform rasterises the text into a bitmap that a new texture resource takes; null
	// when the platform gives no bitmap. Writes the bitmap's baseline offset.
	static BitmapPaint* NewBitmapFromText(Display& display, const char* text, const PlatformFont& font, float width,
		float height, const char* alignment, float& baselineOffset);
	// A paint over a new texture resource that takes the bitmap; null (the bitmap deleted)
	// when no resource could be made.
	static BitmapPaint* NewBitmapFromPlatformBitmap(Display& display, PlatformBitmap* bitmap);
	~BitmapPaint() override;

	Paint* AsPaint(int kind) override;
	const MLuaUserdataAdapter& GetAdapter() const override;
	void GetTransform(Transform& out) const override;
	// Turns the picture of a texture whose rows run bottom up the right way.
	void ApplyPaintUVTransformations(VertexArray& coordinates) const override;
	// The resource's pixels in memory; null when it has none.
	PlatformBitmap* GetBitmap() const override;

	// The turn that brings the bitmap upright; 0 without a bitmap.
	int GetBitmapRotation() const;
	// Made when first written: most pictures keep their texture where it is.
	Transform& GetTextureTransform();
	// The identity while none was written.
	const Transform& ReadTextureTransform() const;

private:
	Transform* fTextureTransform;
};

} // namespace Vyr
