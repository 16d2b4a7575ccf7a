#include "Display/Vyr_TextureFactory.h"

#include "Vyr_TextureBitmap.h"

namespace Vyr
{

TextureFactory::TextureFactory(Vyr_Allocator* allocator) : fAllocator(allocator), fContainerMask(nullptr) {}

TextureFactory::~TextureFactory()
{
	delete fContainerMask;
}

TextureBitmap* TextureFactory::GetContainerMaskTexture()
{
	if (!fContainerMask)
	{
		const unsigned kSize = 8;
		fContainerMask = new TextureBitmap(fAllocator, kSize, kSize, kTextureFormatAlpha, kTextureFilterLinear);
		unsigned char* texels = fContainerMask->WriteAccess();
		for (unsigned row = 0; row < kSize; ++row)
		{
			for (unsigned column = 0; column < kSize; ++column)
			{
				bool centre = row >= 2 && row < 6 && column >= 2 && column < 6;
				texels[row * kSize + column] = centre ? 255 : 0;
			}
		}
	}
	return fContainerMask;
}

} // namespace Vyr
