// What scripts see of a plug-in texture: its pixel sizes, invalidate, the base texture
// keys and the plug-in's own fields; and the plug-in's context from a texture argument.
#include "Display/Paint/Vyr_TextureResourceExternal.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_ExternalBitmap.h"
#include "Display/Paint/Vyr_PlatformBitmapTexture.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Lua/Vyr_LuaUserdataProxy.h"

#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Only the adapter of plug-in textures marks their objects, so it tells their kind.
TextureResourceExternal* ExternalOf(const LuaUserdataProxy* proxy)
{
	if (!proxy || proxy->GetAdapter() != &TextureResourceExternalAdapter::Constant())
	{
		return nullptr;
	}
	return static_cast<TextureResourceExternal*>(proxy->GetObject());
}

} // namespace

void* TextureResourceExternal::GetUserDataFromLua(lua_State* L)
{
	const TextureResourceExternal* resource = L ? ExternalOf(LuaUserdataProxy::ToProxy(L, 1)) : nullptr;
	return resource ? resource->GetContext() : nullptr;
}

const TextureResourceExternalAdapter& TextureResourceExternalAdapter::Constant()
{
	static const TextureResourceExternalAdapter sAdapter;
	return sAdapter;
}

int TextureResourceExternalAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	const TextureResourceExternal* resource = ExternalOf(&proxy);
	if (!resource)
	{
		return 0;
	}
	bool width = std::strcmp(key, "width") == 0;
	if (width || std::strcmp(key, "height") == 0)
	{
		const ExternalBitmap& bitmap = resource->GetExternalBitmap();
		lua_pushnumber(L, lua_Number(width ? bitmap.Width() : bitmap.Height()));
		return 1;
	}
	if (std::strcmp(key, "invalidate") == 0)
	{
		return PushMethod(proxy, L, &Invalidate);
	}
	int count = TextureResourceAdapter::ValueForKey(proxy, L, key);
	if (count > 0)
	{
		return count;
	}
	const OrvaneExternalTextureCallbacks& callbacks = resource->GetExternalBitmap().GetCallbacks();
	if (!callbacks.field)
	{
		return 0;
	}
	int top = lua_gettop(L);
	count = callbacks.field(L, key, resource->GetContext());
	// A plug-in that miscounts its values must not make Lua read past the stack.
	int pushed = lua_gettop(L) - top;
	if (count < 0 || pushed < 0)
	{
		return 0;
	}
	return count < pushed ? count : pushed;
}

int TextureResourceExternalAdapter::Invalidate(lua_State* L)
{
	LuaUserdataProxy& proxy = MethodSelf(L, "invalidate");
	// A texture object released already has nothing left to fetch.
	TextureResourceExternal* resource = ExternalOf(&proxy);
	if (resource && resource->GetFactory())
	{
		resource->GetFactory()->GetDisplay().Invalidate();
		resource->GetTexture()->Invalidate();
	}
	return 0;
}

} // namespace Vyr
