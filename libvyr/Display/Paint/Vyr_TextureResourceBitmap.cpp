/*
 * Gives image textures their resource type and the one shared adapter through which scripts read
 * their keys.
 */
#include "Display/Paint/Vyr_TextureResourceBitmap.h"

#include "Display/Paint/Vyr_TextureFactory.h"

namespace Vyr
{

TextureResourceBitmap::TextureResourceBitmap(TextureFactory& factory, Texture* texture, PlatformBitmap* bitmap) :
	TextureResource(factory, texture, bitmap, kTextureResourceBitmap)
{
}

const MLuaUserdataAdapter& TextureResourceBitmap::GetAdapter() const
{
	return TextureResourceBitmapAdapter::Constant();
}

} // namespace Vyr
