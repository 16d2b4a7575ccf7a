// What scripts see of an image texture: the base texture keys, its wrap modes and preload.
#include "Display/Paint/Vyr_TextureResourceBitmap.h"

#include "Display/Paint/Vyr_TextureFactory.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Renderer/Vyr_RenderTypes.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

const TextureResourceBitmapAdapter& TextureResourceBitmapAdapter::Constant()
{
	static const TextureResourceBitmapAdapter sAdapter;
	return sAdapter;
}

// Keys specific to image textures are tried first and all others go to the base adapter, so
// "filename" or "releaseSelf" work as on any texture.
int TextureResourceBitmapAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	const auto* resource = static_cast<const TextureResource*>(proxy.GetObject());
	if (!resource)
	{
		return 0;
	}
	if (std::strcmp(key, "preload") == 0)
	{
		return PushMethod(proxy, L, &Preload);
	}
	bool wrapX = std::strcmp(key, "wrapX") == 0;
	if (wrapX || std::strcmp(key, "wrapY") == 0)
	{
		const PlatformBitmap* bitmap = resource->GetBitmap();
		// Without a bitmap there is no wrap mode to report, and the script reads nil.
		if (!bitmap)
		{
			return 0;
		}
		// One branch serves both axes: the key has already been narrowed to two names, so a false
		// wrapX means "wrapY".
		uint8_t wrap = wrapX ? bitmap->GetWrapX() : bitmap->GetWrapY();
		lua_pushstring(L, RenderTypes::StringForTextureWrap(RenderTypes::_TextureWrap(wrap)));
		return 1;
	}
	return TextureResourceAdapter::ValueForKey(proxy, L, key);
}

int TextureResourceBitmapAdapter::Preload(lua_State* L)
{
	LuaUserdataProxy& proxy = MethodSelf(L, "preload");
	// A texture object released already has nothing left to preload.
	auto* resource = static_cast<TextureResource*>(proxy.GetObject());
	if (resource && resource->GetFactory())
	{
		// The texture is queued by name and the call returns at once. A resource without a factory
		// has no queue to join, so nothing happens.
		resource->GetFactory()->QueuePreload(resource->GetName());
	}
	return 0;
}

} // namespace Vyr
