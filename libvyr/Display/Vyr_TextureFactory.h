// Vyr::TextureFactory: the display's textures. So far the shared texture that containers
// clip with (8 x 8 texels with an opaque 4 x 4 centre), the name-keyed cache of texture
// resources and the texture-memory total they add up to.
#pragma once

#include "Vyr_Allocator.h"
#include "Vyr_SharedPtr.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Vyr
{

class Display;
class LuaUserdataProxy;
class Runtime;
class Texture;
class TextureBitmap;
class TextureResource;

class TextureFactory
{
public:
	TextureFactory(Runtime& runtime, Display& display);
	// Resources that outlive the factory forget it: they let go of their texture directly.
	~TextureFactory();

	TextureFactory(const TextureFactory&) = delete;
	TextureFactory& operator=(const TextureFactory&) = delete;

	TextureBitmap* GetContainerMaskTexture();

	Display& GetDisplay() const { return fDisplay; }

	// Bytes of the textures of resources made and destroyed while the main chunk was loaded.
	int32_t GetTextureMemoryUsed() const { return fTextureMemoryUsed; }
	void DidAddTexture(const TextureResource& resource);
	void WillRemoveTexture(const TextureResource& resource);

	// To the scene's release lists; both accept null.
	void QueueRelease(Texture* texture);
	void QueueReleaseProxy(LuaUserdataProxy* proxy);

	// Caches the resource under its name, replacing an entry of that name.
	void AddToCache(const SharedPtr<TextureResource>& resource);
	// 1 when an entry of that name was erased (which may destroy its resource), else 0.
	int RemoveFromCache(const std::string& name);

	// Every resource made with this factory registers itself for the factory's destruction.
	void DidAddResource(TextureResource& resource) { fResources.insert(&resource); }
	void WillRemoveResource(TextureResource& resource) { fResources.erase(&resource); }

private:
	bool IsMainLoaded() const;

	Runtime& fRuntime;
	Display& fDisplay;
	Vyr_Allocator* fAllocator;
	TextureBitmap* fContainerMask;
	int32_t fTextureMemoryUsed;
	std::map<std::string, SharedPtr<TextureResource>> fCache;
	std::set<TextureResource*> fResources;
};

} // namespace Vyr
