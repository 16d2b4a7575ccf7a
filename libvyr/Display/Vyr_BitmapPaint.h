// Vyr::BitmapPaint: a paint that fills with a texture. It keeps its texture resource
// alive for as long as it lives; captures hand their result back as one.
#pragma once

#include "Core/Vyr_SharedPtr.h"

namespace Vyr
{

class PlatformBitmap;
class Texture;
class TextureResource;

class BitmapPaint
{
public:
	explicit BitmapPaint(const SharedPtr<TextureResource>& resource);
	virtual ~BitmapPaint();

	BitmapPaint(const BitmapPaint&) = delete;
	BitmapPaint& operator=(const BitmapPaint&) = delete;

	// The resource's texture; null without a resource.
	virtual Texture* GetTexture() const;
	// The resource's pixels in memory; null when it has none.
	virtual PlatformBitmap* GetBitmap() const;

	const SharedPtr<TextureResource>& GetTextureResource() const { return fResource; }

private:
	SharedPtr<TextureResource> fResource;
};

} // namespace Vyr
