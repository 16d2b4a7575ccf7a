// Vyr::TextureResourceExternal: a texture whose pixels come from a compiled plug-in, and
// its texture object, which adds "width", "height", "invalidate" and the plug-in's own keys.
#pragma once

#include "orvane/OrvaneExternalTexture.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Lua/Vyr_TextureResourceAdapter.h"

namespace Vyr
{

class ExternalBitmap;
class PlatformBitmapTexture;

class TextureResourceExternal : public TextureResource
{
public:
	TextureResourceExternal(
		TextureFactory& factory, const OrvaneExternalTextureCallbacks& callbacks, void* context, bool isRetina);
	// Leaves the factory's list of plug-in textures; the bitmap then finalizes the plug-in's side.
	~TextureResourceExternal() override;

	// Finalizes the plug-in's side while the engine shuts down.
	void Teardown() override;
	const MLuaUserdataAdapter& GetAdapter() const override;

	ExternalBitmap& GetExternalBitmap() const;
	// The plug-in's context; null once torn down.
	void* GetContext() const;

	// The context of the plug-in texture whose object is at index 1; null for any other value.
	static void* GetUserDataFromLua(lua_State* L);

private:
	// The texture comes over its bitmap, both new.
	TextureResourceExternal(TextureFactory& factory, PlatformBitmapTexture* texture);
};

class TextureResourceExternalAdapter : public TextureResourceAdapter
{
public:
	static const TextureResourceExternalAdapter& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;

private:
	TextureResourceExternalAdapter() = default;

	static int Invalidate(lua_State* L);
};

} // namespace Vyr
