/*
 * Presents a plug-in's texture callbacks as a texture resource that scripts can hold. Construction
 * wraps the callbacks in a bitmap and the bitmap in a texture. The adapter answers script keys
 * from the bitmap first, then from the base adapter, and last from the plug-in's own field
 * callback. Objects arriving from Lua are recognised by their adapter's address before they are
 * cast.
 */
#include "Display/Vyr_TextureResourceExternal.h"

#include "Display/Vyr_Display.h"
#include "Display/Vyr_ExternalBitmap.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Display/Vyr_PlatformBitmapTexture.h"
#include "Display/Vyr_TextureFactory.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

PlatformBitmapTexture* NewExternalTexture(
	Vyr_Allocator* allocator, const OrvaneExternalTextureCallbacks& callbacks, void* context, bool isRetina)
{
	auto* bitmap = new ExternalBitmap(callbacks, context);
	auto* texture = new PlatformBitmapTexture(allocator, *bitmap, isRetina);
	// Bitmap and texture refer to each other, so this second link can only be made once both
	// exist.
	bitmap->SetTexture(texture);
	return texture;
}

// Only the adapter of plug-in textures marks their objects, so it tells their kind.
TextureResourceExternal* ExternalOf(const LuaUserdataProxy* proxy)
{
	// A detached proxy fails this test as well, because Detach forgets the adapter along with the
	// object.
	if (!proxy || proxy->GetAdapter() != &TextureResourceExternalAdapter::Constant())
	{
		return nullptr;
	}
	return static_cast<TextureResourceExternal*>(proxy->GetObject());
}

} // namespace

TextureResourceExternal::TextureResourceExternal(
	TextureFactory& factory, const OrvaneExternalTextureCallbacks& callbacks, void* context, bool isRetina) :
	TextureResourceExternal(factory, NewExternalTexture(factory.GetDisplay().GetAllocator(), callbacks, context, isRetina))
{
}

// Taking the finished texture lets one pointer supply both the texture and its bitmap to the base
// constructor.
TextureResourceExternal::TextureResourceExternal(TextureFactory& factory, PlatformBitmapTexture* texture) :
	TextureResource(factory, texture, texture->GetBitmap(), kTextureResourceExternal)
{
}

TextureResourceExternal::~TextureResourceExternal()
{
	// A resource that outlived its factory has no list of names left to leave.
	if (GetFactory())
	{
		GetFactory()->RemoveExternal(GetName());
	}
}

void TextureResourceExternal::Teardown()
{
	GetExternalBitmap().Teardown();
}

const MLuaUserdataAdapter& TextureResourceExternal::GetAdapter() const
{
	return TextureResourceExternalAdapter::Constant();
}

ExternalBitmap& TextureResourceExternal::GetExternalBitmap() const
{
	// The cast holds because NewExternalTexture put an ExternalBitmap into the texture.
	return *static_cast<ExternalBitmap*>(GetBitmap());
}

void* TextureResourceExternal::GetContext() const
{
	return GetExternalBitmap().GetContext();
}

void* TextureResourceExternal::GetUserDataFromLua(lua_State* L)
{
	// A null state, or a first argument that is not a live plug-in texture, gives null.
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
	// Built-in names are matched before the plug-in is asked, so its field callback cannot replace
	// them.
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
	// A negative difference means the callback removed values that were there before it ran;
	// nothing is returned then.
	if (count < 0 || pushed < 0)
	{
		return 0;
	}
	// The smaller count wins: a callback that claims 3 but pushed 2 returns 2, and one that claims
	// 1 but pushed 2 returns only the topmost.
	return count < pushed ? count : pushed;
}

int TextureResourceExternalAdapter::Invalidate(lua_State* L)
{
	LuaUserdataProxy& proxy = MethodSelf(L, "invalidate");
	// A texture object released already has nothing left to fetch.
	TextureResourceExternal* resource = ExternalOf(&proxy);
	// Without a factory there is no display to reach, so the call does nothing.
	if (resource && resource->GetFactory())
	{
		resource->GetFactory()->GetDisplay().Invalidate();
		resource->GetTexture()->Invalidate();
	}
	return 0;
}

} // namespace Vyr
