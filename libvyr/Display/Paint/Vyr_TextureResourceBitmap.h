// Vyr::TextureResourceBitmap: an image texture (a built-in texture, a platform bitmap or
// the render target of a capture) and the texture object scripts see of it.
#pragma once

#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Lua/Vyr_TextureResourceAdapter.h"

namespace Vyr
{

class TextureResourceBitmap : public TextureResource
{
public:
	// Takes ownership of texture and bitmap; the bitmap may be null.
	TextureResourceBitmap(TextureFactory& factory, Texture* texture, PlatformBitmap* bitmap);

	const MLuaUserdataAdapter& GetAdapter() const override;
};

// Adds "preload", "wrapX" and "wrapY" to the keys of every texture object.
class TextureResourceBitmapAdapter : public TextureResourceAdapter
{
public:
	static const TextureResourceBitmapAdapter& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;

private:
	TextureResourceBitmapAdapter() = default;

	static int Preload(lua_State* L);
};

} // namespace Vyr
