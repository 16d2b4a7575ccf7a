/*
 * Keeps named textures alive, builds the container mask on demand and totals the bytes of textures
 * in use. Resources refer back to the factory, so its destructor first cuts those links and only
 * then drops the cached references. Textures and proxies to be released are passed on to the
 * display's scene.
 */
#include "Display/Vyr_TextureFactory.h"

#include "Display/Vyr_Display.h"
#include "Display/Vyr_Scene.h"
#include "Display/Vyr_StageObject.h"
#include "Display/Vyr_TextureResource.h"

#include "Vyr_Runtime.h"
#include "Vyr_TextureBitmap.h"

namespace Vyr
{

TextureFactory::TextureFactory(Runtime& runtime, Display& display) :
	fRuntime(runtime),
	fDisplay(display),
	fAllocator(runtime.GetAllocator()),
	fContainerMask(nullptr),
	fTextureMemoryUsed(0)
{
}

TextureFactory::~TextureFactory()
{
	// This must come before the cache is emptied, or a dying resource could call back into a
	// factory that is being destroyed.
	for (TextureResource* resource : fResources)
	{
		resource->ForgetFactory();
	}
	fResources.clear();
	// Cached resources go now, without the factory.
	std::map<std::string, SharedPtr<TextureResource>> cache;
	// After the swap fCache is already empty while the resources are being destroyed.
	cache.swap(fCache);
	cache.clear();
	delete fContainerMask;
}

// Built on first use and owned by the factory, so callers must not delete it.
TextureBitmap* TextureFactory::GetContainerMaskTexture()
{
	if (!fContainerMask)
	{
		const unsigned kSize = 8;
		fContainerMask = new TextureBitmap(fAllocator, kSize, kSize, kTextureFormatAlpha, kTextureFilterLinear);
		unsigned char* texels = fContainerMask->WriteAccess();
		for (unsigned row = 0; row < kSize; ++row)
		{
			for (unsigned column = 0; column < kSize; ++column)
			{
				// Rows and columns 2 to 5 are opaque, 16 texels of 64: row 2, column 5 is texel 21
				// and gets 255.
				bool centre = row >= 2 && row < 6 && column >= 2 && column < 6;
				texels[row * kSize + column] = centre ? 255 : 0;
			}
		}
	}
	return fContainerMask;
}

bool TextureFactory::IsMainLoaded() const
{
	return fRuntime.IsProperty(Runtime::kMainLoadedProperty);
}

void TextureFactory::DidAddTexture(const TextureResource& resource)
{
	if (resource.GetTexture() && IsMainLoaded())
	{
		// Wraps like the 32-bit total it mirrors instead of overflowing.
		fTextureMemoryUsed = int32_t(uint32_t(fTextureMemoryUsed) + resource.GetTexture()->GetSizeInBytes());
	}
}

void TextureFactory::WillRemoveTexture(const TextureResource& resource)
{
	if (resource.GetTexture() && IsMainLoaded())
	{
		// Unsigned arithmetic lets an addition and a removal of the same size cancel out even when
		// the total wrapped in between.
		fTextureMemoryUsed = int32_t(uint32_t(fTextureMemoryUsed) - resource.GetTexture()->GetSizeInBytes());
	}
}

void TextureFactory::QueueRelease(Texture* texture)
{
	fDisplay.GetScene().QueueRelease(texture);
}

void TextureFactory::QueueReleaseProxy(LuaUserdataProxy* proxy)
{
	fDisplay.GetStage().GetScene().QueueReleaseProxy(proxy);
}

void TextureFactory::AddToCache(const SharedPtr<TextureResource>& resource)
{
	if (resource.IsValid())
	{
		fCache[resource->GetName()] = resource;
	}
}

int TextureFactory::RemoveFromCache(const std::string& name)
{
	auto found = fCache.find(name);
	if (found == fCache.end())
	{
		return 0;
	}
	// The entry's reference goes after the entry is out of the map: its destructor may use the cache.
	SharedPtr<TextureResource> doomed = found->second;
	fCache.erase(found);
	return 1;
}

} // namespace Vyr
