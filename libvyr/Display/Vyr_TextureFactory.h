// Vyr::TextureFactory: the display's textures. So far the shared texture that containers
// clip with (8 x 8 texels with an opaque 4 x 4 centre), the named textures it keeps alive,
// the weak cache of every resource made under a key, plug-in textures and the
// texture-memory total they add up to.
#pragma once

#include "Vyr_Allocator.h"
#include "Vyr_SharedPtr.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct OrvaneExternalTextureCallbacks;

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

	// Keeps the resource alive under its name (an empty name is ignored), replacing an entry of that name.
	void AddToCache(const SharedPtr<TextureResource>& resource);
	// 1 when an entry of that name was erased (which may destroy its resource), else 0.
	int RemoveFromCache(const std::string& name);
	// texture:releaseSelf: the factory stops keeping the texture of that name alive.
	void Release(const std::string& name) { RemoveFromCache(name); }
	// Kind 4 lets go of every texture kept by name; another kind of those of that kind only.
	void ReleaseByType(int kind);

	// Enters the resource under key without keeping it alive; its name becomes the key.
	void Remember(const std::string& key, const SharedPtr<TextureResource>& resource);
	// The live resource entered under key; an entry whose resource died is erased here.
	SharedPtr<TextureResource> Find(const std::string& key);

	// The texture kept under name when there is one, else a new plug-in texture entered
	// under name; empty when none could be made.
	SharedPtr<TextureResource> CreateExternal(
		const std::string& name, const OrvaneExternalTextureCallbacks& callbacks, void* context);
	// Every live plug-in texture lets go of its plug-in; their names are forgotten.
	void TeardownExternals();
	// A plug-in texture is going.
	void RemoveExternal(const std::string& name) { fExternals.erase(name); }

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
	// Named textures the factory keeps alive (canvases, captures, plug-in textures).
	std::map<std::string, SharedPtr<TextureResource>> fCache;
	std::set<TextureResource*> fResources;
	// Every resource made under a key, without keeping it alive.
	std::map<std::string, WeakPtr<TextureResource>> fWeakCache;
	// Names of the live plug-in textures.
	std::set<std::string> fExternals;
};

} // namespace Vyr
