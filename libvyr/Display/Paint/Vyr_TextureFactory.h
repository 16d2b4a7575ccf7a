// Vyr::TextureFactory: the display's textures. So far the shared texture that containers
// clip with (8 x 8 texels with an opaque 4 x 4 centre), the named textures it keeps alive,
// the weak cache of every resource made under a key, plug-in textures, the white default
// texture, render targets, the preloads and redraws the render pass runs at the start of
// a frame, and the texture-memory total they add up to.
#pragma once

#include "Core/Vyr_Allocator.h"
#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_TextureEnums.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct OrvaneExternalTextureCallbacks;

namespace Vyr
{

class Display;
class LuaUserdataProxy;
class PlatformBitmap;
class Renderer;
class MRuntime;
class Texture;
class TextureBitmap;
class TextureResource;

class TextureFactory
{
public:
	TextureFactory(MRuntime& runtime, Display& display);
	// Resources that outlive the factory forget it: they let go of their texture directly.
	~TextureFactory();

	TextureFactory(const TextureFactory&) = delete;
	TextureFactory& operator=(const TextureFactory&) = delete;

	TextureBitmap* GetContainerMaskTexture();

	// Texture flags given with a file name; all but kImageSuffix become bitmap properties.
	enum FileFlags : unsigned
	{
		kPremultipliedFlag = 0x1,
		kFullResolutionFlag = 0x2,
		kAutoRotatedFlag = 0x4,
		kImageSuffixFlag = 0x8,
	};
	// The live texture of the file (of that mask kind), else one decoded from it; empty with a
	// warning when the file is missing. Directory kind 10 only looks script textures up by name.
	SharedPtr<TextureResource> FindOrCreate(const std::string& name, int directoryKind, unsigned flags, bool isMask);
	// A texture over the bitmap, which it takes; with useCache, one texture per bitmap.
	SharedPtr<TextureResource> FindOrCreateFromBitmap(PlatformBitmap* bitmap, bool useCache);

	// The shared 1 x 1 opaque white texture; made again once every holder let go of it.
	SharedPtr<TextureResource> GetDefault();
	// An uncached render target of that size; withBitmap adds memory to read its pixels into.
	SharedPtr<TextureResource> CreateVolatile(
		uint32_t width, uint32_t height, TextureFormat format, TextureFilter filter, TextureWrap wrap, bool withBitmap);

	// The live texture cached under name, else a new canvas entered under name.
	SharedPtr<TextureResource> CreateCanvas(
		const std::string& name, int32_t pixelWidth, int32_t pixelHeight, bool isMask, float width, float height);

	// The live texture cached under name, else a new capture texture entered under name.
	SharedPtr<TextureResource> CreateCapture(
		const std::string& name, int32_t pixelWidth, int32_t pixelHeight, float width, float height);

	// The next render pass gives these textures their GPU objects before it draws.
	void QueuePreload(const SharedPtr<TextureResource>& resource);
	void QueuePreload(const std::string& name);
	void Preload(Renderer& renderer);
	// The next render pass redraws the texture of that name.
	void QueueUpdate(const std::string& name);
	void UpdateTextures(Renderer& renderer);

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

	// The live camera texture that camera paints share, else a new one over the chosen camera.
	SharedPtr<TextureResource> GetVideoTexture();
	// Which camera camera paints show (kFrontCamera or by default kCamera), the live texture's too.
	void SetVideoSource(int source);
	int GetVideoSource() const { return fCameraSource; }
	// True while a camera texture lives: its picture changes every frame.
	bool HasVideoTexture() const;

private:
	bool IsMainLoaded() const;
	PlatformBitmap* CreateBitmap(const char* path, unsigned flags, bool isMask);
	SharedPtr<TextureResource> CreateFromBitmap(
		const std::string& key, PlatformBitmap* bitmap, bool enterInCache, bool isRetina);

	MRuntime& fRuntime;
	Display& fDisplay;
	Vyr_Allocator* fAllocator;
	TextureBitmap* fContainerMask;
	int32_t fTextureMemoryUsed;
	// Named textures the factory keeps alive (canvases, captures, plug-in textures).
	std::map<std::string, SharedPtr<TextureResource>> fOwned;
	std::set<TextureResource*> fResources;
	// Every resource made under a key, without keeping it alive.
	std::map<std::string, WeakPtr<TextureResource>> fWeakCache;
	// Names of the live plug-in textures.
	std::set<std::string> fExternals;
	std::set<std::string> fPendingUpdates;
	std::vector<SharedPtr<TextureResource>> fPreloads;
	WeakPtr<TextureResource> fDefaultTexture;
	WeakPtr<TextureResource> fVideoTexture;
	int32_t fCameraSource = 0;
};

} // namespace Vyr
