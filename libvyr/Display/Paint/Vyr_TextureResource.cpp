/*
 * Ties a renderer texture, its optional bitmap and its Lua object to one lifetime. A resource
 * registers with the factory when built and signs off when destroyed. While the factory exists,
 * the texture and the Lua object go to the scene's release lists; after ForgetFactory the resource
 * lets go of them itself.
 */
#include "Display/Paint/Vyr_TextureResource.h"

#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Display/Paint/Vyr_PlatformBitmapTexture.h"
#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

TextureResource::TextureResource(TextureFactory& factory, Texture* texture, PlatformBitmap* bitmap, _Type type) :
	fName(),
	fFactory(&factory),
	fTexture(texture),
	fBitmap(bitmap),
	fType(type),
	fProxy(nullptr)
{
	// The derived part does not exist yet, so the factory may store the reference here but must
	// not call GetAdapter, which is still pure virtual.
	factory.DidAddResource(*this);
	if (fTexture)
	{
		factory.DidAddTexture(*this);
	}
}

TextureResource::~TextureResource()
{
	// Comes first because GetWidth and GetHeight read fBitmap and fTexture, which are both cleared
	// below.
	if (fFactory && fTexture)
	{
		fFactory->WillRemoveTexture(*this);
	}
	// A waiting texture may still read its pixels, so it takes the bitmap along; otherwise nothing
	// else needs the bitmap.
	if (fBitmapTexture && fBitmapTexture == fTexture)
	{
		fBitmapTexture->AdoptBitmap();
	}
	else
	{
		delete fBitmap;
	}
	fBitmap = nullptr;
	if (fFactory)
	{
		fFactory->QueueRelease(fTexture);
	}
	else
	{
		// No scene to wait in: nothing can draw with the texture any more.
		delete fTexture;
	}
	fTexture = nullptr;
	ReleaseProxy();
	if (fFactory)
	{
		fFactory->WillRemoveResource(*this);
	}
}

uint32_t TextureResource::GetWidth() const
{
	if (fBitmap)
	{
		return fBitmap->Width();
	}
	return fTexture ? fTexture->GetWidth() : 0;
}

uint32_t TextureResource::GetHeight() const
{
	if (fBitmap)
	{
		return fBitmap->Height();
	}
	return fTexture ? fTexture->GetHeight() : 0;
}

void TextureResource::PushProxy(lua_State* L)
{
	if (!fProxy)
	{
		fProxy = LuaUserdataProxy::New(L, this);
		fProxy->SetAdapter(&GetAdapter());
	}
	fProxy->Push(L);
}

void TextureResource::ReleaseProxy()
{
	LuaUserdataProxy* proxy = fProxy;
	if (!proxy)
	{
		return;
	}
	if (fFactory)
	{
		fFactory->QueueReleaseProxy(proxy);
	}
	// Scripts that still hold the object now hold nothing.
	proxy->Detach();
	fProxy = nullptr;
}

void TextureResource::ReleaseSelf()
{
	ReleaseProxy();
	TextureFactory* factory = fFactory;
	if (!factory)
	{
		return;
	}
	// The erase may destroy this resource and its name: nothing of it is touched after.
	std::string name(fName);
	// Other holders of a shared pointer still keep the resource alive.
	factory->RemoveFromCache(name);
}

PlatformBitmap::Format TextureResource::ConvertFormat(TextureFormat format)
{
	switch (format)
	{
	case kTextureFormatRGB:
		return PlatformBitmap::kRGB;
	case kTextureFormatBGRA:
		return PlatformBitmap::kBGRA;
	case kTextureFormatABGR:
		return PlatformBitmap::kABGR;
	default:
		// RGBA and every format not listed above end here.
		return PlatformBitmap::kRGBA;
	}
}

} // namespace Vyr
