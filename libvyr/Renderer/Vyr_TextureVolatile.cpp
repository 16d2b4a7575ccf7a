/*
 * Keeps the sampling state, which can change after construction; each setter stores its value
 * before calling Invalidate, so the new state is already in place when that call runs.
 */
#include "Renderer/Vyr_TextureVolatile.h"

namespace Vyr
{

TextureVolatile::TextureVolatile(Vyr_Allocator* allocator, unsigned width, unsigned height, _Format format, _Filter filter, _Wrap wrapX, _Wrap wrapY) :
	Texture(allocator),
	fWidth(width),
	fHeight(height),
	fFormat(format),
	fFilter(filter),
	fWrapX(wrapX),
	fWrapY(wrapY)
{
}

void TextureVolatile::SetFilter(_Filter filter)
{
	fFilter = filter;
	Invalidate();
}

void TextureVolatile::SetWrapX(_Wrap wrap)
{
	fWrapX = wrap;
	Invalidate();
}

void TextureVolatile::SetWrapY(_Wrap wrap)
{
	fWrapY = wrap;
	Invalidate();
}

} // namespace Vyr
