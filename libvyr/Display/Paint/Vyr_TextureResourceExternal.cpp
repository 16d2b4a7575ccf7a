/*
 * Ties a plug-in's callbacks to a texture resource. Construction makes an ExternalBitmap and a
 * texture over it, links the two both ways and hands them to the base class; the later calls reach
 * the plug-in through that bitmap.
 */
#include "Display/Paint/Vyr_TextureResourceExternal.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_ExternalBitmap.h"
#include "Display/Paint/Vyr_PlatformBitmapTexture.h"
#include "Display/Paint/Vyr_TextureFactory.h"

namespace Vyr
{

namespace
{

PlatformBitmapTexture* NewExternalTexture(
	Vyr_Allocator* allocator, const OrvaneExternalTextureCallbacks& callbacks, void* context, bool isRetina)
{
	auto* bitmap = new ExternalBitmap(callbacks, context);
	auto* texture = new PlatformBitmapTexture(allocator, *bitmap, isRetina);
	bitmap->SetTexture(texture);
	return texture;
}

} // namespace

// Delegates so that the texture exists before the base class is built, which needs both the
// texture and its bitmap.
TextureResourceExternal::TextureResourceExternal(
	TextureFactory& factory, const OrvaneExternalTextureCallbacks& callbacks, void* context, bool isRetina) :
	TextureResourceExternal(factory, NewExternalTexture(factory.GetDisplay().GetAllocator(), callbacks, context, isRetina))
{
}

TextureResourceExternal::TextureResourceExternal(TextureFactory& factory, PlatformBitmapTexture* texture) :
	TextureResource(factory, texture, texture->GetBitmap(), kTextureResourceExternal)
{
}

TextureResourceExternal::~TextureResourceExternal()
{
	// With no factory there is no list to leave.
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
	// The cast holds because the private constructor is reached only with a texture from
	// NewExternalTexture, whose bitmap is an ExternalBitmap.
	return *static_cast<ExternalBitmap*>(GetBitmap());
}

void* TextureResourceExternal::GetContext() const
{
	return GetExternalBitmap().GetContext();
}

} // namespace Vyr
