// Vyr::TextureFactory: the display's textures. So far only the shared texture that
// containers clip with: 8 x 8 texels with an opaque 4 x 4 centre.
#pragma once

#include "Vyr_Allocator.h"

namespace Vyr
{

class TextureBitmap;

class TextureFactory
{
public:
	explicit TextureFactory(Vyr_Allocator* allocator);
	~TextureFactory();

	TextureFactory(const TextureFactory&) = delete;
	TextureFactory& operator=(const TextureFactory&) = delete;

	TextureBitmap* GetContainerMaskTexture();

private:
	Vyr_Allocator* fAllocator;
	TextureBitmap* fContainerMask;
};

} // namespace Vyr
