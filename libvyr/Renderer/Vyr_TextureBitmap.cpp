/*
 * Ties the pixel buffer to the object's lifetime, allocating in the constructor and freeing in the
 * destructor.
 */
#include "Renderer/Vyr_TextureBitmap.h"

namespace Vyr
{

TextureBitmap::TextureBitmap(Vyr_Allocator* allocator, unsigned width, unsigned height, _Format format, _Filter filter) :
	Texture(allocator),
	fWidth(width),
	fHeight(height),
	fFormat(format),
	fFilter(filter),
	fData(nullptr)
{
	Allocate();
}

TextureBitmap::~TextureBitmap()
{
	Deallocate();
}

void TextureBitmap::Allocate()
{
	const unsigned size = GetSizeInBytes();
	// An existing buffer is kept, and a zero size leaves fData null.
	if (!fData && size > 0)
	{
		fData = (unsigned char*)Vyr_Malloc(GetAllocator(), size);
	}
}

void TextureBitmap::Deallocate()
{
	Vyr_Free(GetAllocator(), fData);
	// Clearing the pointer lets Allocate make a new buffer later.
	fData = nullptr;
}

} // namespace Vyr
