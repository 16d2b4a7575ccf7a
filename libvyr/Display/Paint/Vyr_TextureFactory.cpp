/*
 * Creates texture resources, finds them again by name and schedules their preloads and updates.
 * Two maps share the work: fWeakCache finds named resources without keeping them alive, and fOwned
 * holds strong references until they are removed. Destroying a resource can call back into the
 * factory, so containers are generally emptied or settled before the references in them are
 * dropped. Preload and UpdateTextures drain queues filled by earlier calls.
 */
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Paint/Vyr_TextureResourceBitmap.h"
#include "Display/Paint/Vyr_TextureResourceCanvas.h"
#include "Display/Paint/Vyr_TextureResourceCapture.h"
#include "Display/Paint/Vyr_TextureResourceExternal.h"

#include "Renderer/Vyr_Renderer.h"
#include "Lua/Vyr_MRuntime.h"
#include "Renderer/Vyr_TextureBitmap.h"
#include "Renderer/Vyr_TextureVolatile.h"
#include "Renderer/Vyr_VideoTexture.h"

#include <cstring>

namespace Vyr
{

TextureFactory::TextureFactory(MRuntime& runtime, Display& display) :
	fRuntime(runtime),
	fDisplay(display),
	fAllocator(runtime.GetAllocator()),
	fContainerMask(nullptr),
	fTextureMemoryUsed(0)
{
}

TextureFactory::~TextureFactory()
{
	// Resources may outlive the factory through references held elsewhere, so they are cut loose
	// before anything is released.
	for (TextureResource* resource : fResources)
	{
		resource->ForgetFactory();
	}
	fResources.clear();
	// Owned resources go now, without the factory.
	std::map<std::string, SharedPtr<TextureResource>> cache;
	cache.swap(fOwned);
	cache.clear();
	fWeakCache.clear();
	fExternals.clear();
	delete fContainerMask;
}

TextureBitmap* TextureFactory::GetContainerMaskTexture()
{
	if (!fContainerMask)
	{
		const unsigned kSize = 8;
		// Sampled nearest: the box's edges lie on texel edges, so the clip is sharp there.
		fContainerMask = new TextureBitmap(fAllocator, kSize, kSize, kTextureFormatAlpha, kTextureFilterNearest);
		unsigned char* texels = fContainerMask->WriteAccess();
		for (unsigned row = 0; row < kSize; ++row)
		{
			for (unsigned column = 0; column < kSize; ++column)
			{
				// The opaque centre is texels 2 to 5 on each axis, which is 0.25 to 0.75 in
				// texture coordinates, with a clear margin of two texels around it. The factory
				// owns this texture and makes it on first use.
				bool centre = row >= 2 && row < 6 && column >= 2 && column < 6;
				texels[row * kSize + column] = centre ? 255 : 0;
			}
		}
	}
	return fContainerMask;
}

SharedPtr<TextureResource> TextureFactory::GetDefault()
{
	SharedPtr<TextureResource> resource(fDefaultTexture);
	if (!resource.IsValid())
	{
		auto* texture = new TextureBitmap(fAllocator, 1, 1, kTextureFormatRGBA, kTextureFilterNearest);
		// Four bytes of 0xFF make the single RGBA texel opaque white, so sampling it leaves a
		// paint's colour unchanged.
		std::memset(texture->WriteAccess(), 0xFF, 4);
		resource = SharedPtr<TextureResource>(new TextureResourceBitmap(*this, texture, nullptr));
		// Only a weak reference is kept: the texture is shared while someone uses it, dies with
		// its last user and is made afresh on the next request.
		fDefaultTexture = resource;
	}
	return resource;
}

SharedPtr<TextureResource> TextureFactory::GetVideoTexture()
{
	SharedPtr<TextureResource> resource(fVideoTexture);
	if (!resource.IsValid())
	{
		auto* texture = new VideoTexture(fAllocator);
		// fCameraSource remembers the choice made in SetVideoSource, even if no video texture
		// existed at that moment.
		texture->SetSource(_Source(fCameraSource));
		resource = SharedPtr<TextureResource>(new TextureResourceBitmap(*this, texture, nullptr));
		fVideoTexture = resource;
	}
	return resource;
}

bool TextureFactory::HasVideoTexture() const
{
	return SharedPtr<TextureResource>(fVideoTexture).IsValid();
}

void TextureFactory::SetVideoSource(int source)
{
	fCameraSource = source;
	SharedPtr<TextureResource> resource(fVideoTexture);
	if (resource.IsValid())
	{
		// The cast holds because fVideoTexture is only assigned in GetVideoTexture, around a
		// VideoTexture.
		static_cast<VideoTexture*>(resource->GetTexture())->SetSource(_Source(source));
	}
}

SharedPtr<TextureResource> TextureFactory::CreateVolatile(
	uint32_t width, uint32_t height, TextureFormat format, TextureFilter filter, TextureWrap wrap, bool withBitmap)
{
	auto* texture = new TextureVolatile(fAllocator, width, height, format, filter, wrap, wrap);
	// Without a bitmap the resource gets null and has only the renderer texture.
	BufferBitmap* bitmap = nullptr;
	if (withBitmap)
	{
		bitmap = new BufferBitmap(fAllocator, width, height, TextureResource::ConvertFormat(format));
	}
	return SharedPtr<TextureResource>(new TextureResourceBitmap(*this, texture, bitmap));
}

SharedPtr<TextureResource> TextureFactory::CreateCanvas(
	const std::string& name, int32_t pixelWidth, int32_t pixelHeight, bool isMask, float width, float height)
{
	// A live resource of this name is returned as it is, and the requested sizes are then ignored.
	SharedPtr<TextureResource> resource = Find(name);
	if (!resource.IsValid())
	{
		resource = SharedPtr<TextureResource>(
			new TextureResourceCanvas(*this, pixelWidth, pixelHeight, isMask, width, height));
		Remember(name, resource);
	}
	return resource;
}

SharedPtr<TextureResource> TextureFactory::CreateCapture(
	const std::string& name, int32_t pixelWidth, int32_t pixelHeight, float width, float height)
{
	SharedPtr<TextureResource> resource = Find(name);
	if (!resource.IsValid())
	{
		auto* capture = new TextureResourceCapture(*this, pixelWidth, pixelHeight, width, height);
		resource = SharedPtr<TextureResource>(capture);
		// The weak self reference can only be made once a shared pointer owns the capture, so it
		// cannot be set in the constructor.
		capture->SetSelf(WeakPtr<TextureResource>(resource));
		Remember(name, resource);
	}
	return resource;
}

void TextureFactory::QueuePreload(const SharedPtr<TextureResource>& resource)
{
	if (resource.IsValid())
	{
		fPreloads.push_back(resource);
	}
}

void TextureFactory::QueuePreload(const std::string& name)
{
	QueuePreload(Find(name));
}

void TextureFactory::Preload(Renderer& renderer)
{
	// Emptied before the references go: a resource that dies with them reaches the factory.
	std::vector<SharedPtr<TextureResource>> preloads;
	preloads.swap(fPreloads);
	// The loop takes references, not copies; a copy would raise the strong count and defeat the
	// check for a sole holder below.
	for (const SharedPtr<TextureResource>& resource : preloads)
	{
		// A resource only this list still holds dies with it; its texture must not be made
		// then, since the texture's pixels go with the resource.
		const UseCount* count = resource.GetCount().GetUseCount();
		if (!count || count->GetStrongCount() <= 1)
		{
			continue;
		}
		Texture* texture = resource.IsValid() ? resource->GetTexture() : nullptr;
		// A texture that already has its GPU resource needs no creation.
		if (texture && !texture->GetGPUResource())
		{
			renderer.QueueCreate(texture);
		}
	}
}

void TextureFactory::QueueUpdate(const std::string& name)
{
	// The set merges repeats, so a name queued several times before UpdateTextures is rendered
	// once.
	fPendingUpdates.insert(name);
}

void TextureFactory::UpdateTextures(Renderer& renderer)
{
	// Names an update queues again wait for the next frame instead of looping in this one.
	std::set<std::string> names;
	names.swap(fPendingUpdates);
	for (const std::string& name : names)
	{
		// Held here, so an update that releases its own name does not destroy it mid-call.
		auto kept = fOwned.find(name);
		// The strong map is asked first, then the weak cache; a name whose resource has died
		// yields an invalid pointer and is skipped.
		SharedPtr<TextureResource> resource = kept != fOwned.end() ? kept->second : Find(name);
		if (resource.IsValid())
		{
			resource->Render(renderer);
		}
	}
}

bool TextureFactory::IsMainLoaded() const
{
	return fRuntime.IsProperty(MRuntime::kMainLoadedProperty);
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
	if (resource.IsValid() && !resource->GetName().empty())
	{
		// The resource's own name is the key, so unnamed ones are not kept; a resource already
		// held under that name is replaced.
		fOwned[resource->GetName()] = resource;
	}
}

int TextureFactory::RemoveFromCache(const std::string& name)
{
	auto found = fOwned.find(name);
	if (found == fOwned.end())
	{
		return 0;
	}
	// The entry's reference goes after the entry is out of the map: its destructor may use the cache.
	SharedPtr<TextureResource> doomed = found->second;
	fOwned.erase(found);
	return 1;
}

void TextureFactory::ReleaseByType(int kind)
{
	// The references go once the map is settled: a dying resource reaches back into the factory.
	std::vector<SharedPtr<TextureResource>> doomed;
	for (auto entry = fOwned.begin(); entry != fOwned.end();)
	{
		const SharedPtr<TextureResource>& resource = entry->second;
		// Kind 4 matches every entry; other values take only resources of that type, plus invalid
		// entries.
		if (kind == 4 || !resource.IsValid() || resource->GetType() == kind)
		{
			// The copy must come before the erase, because resource refers into the entry being
			// removed.
			doomed.push_back(resource);
			entry = fOwned.erase(entry);
		}
		else
		{
			++entry;
		}
	}
}

void TextureFactory::Remember(const std::string& key, const SharedPtr<TextureResource>& resource)
{
	if (resource.IsValid())
	{
		// Naming the resource with its key lets AddToCache file it in fOwned under the same name
		// later.
		resource->SetName(key);
		fWeakCache[key] = WeakPtr<TextureResource>(resource);
	}
}

SharedPtr<TextureResource> TextureFactory::Find(const std::string& key)
{
	auto found = fWeakCache.find(key);
	if (found == fWeakCache.end())
	{
		return SharedPtr<TextureResource>();
	}
	// Promoting the weak reference keeps the resource alive for the caller; if it has already
	// died, the stale entry is dropped here.
	SharedPtr<TextureResource> resource(found->second);
	if (!resource.IsValid())
	{
		fWeakCache.erase(found);
	}
	return resource;
}

SharedPtr<TextureResource> TextureFactory::CreateExternal(
	const std::string& name, const OrvaneExternalTextureCallbacks& callbacks, void* context)
{
	// Only a resource held in fOwned is reused. Otherwise a new one is made, and Remember points
	// the name at it even if an older one is still alive.
	auto kept = fOwned.find(name);
	if (kept != fOwned.end())
	{
		return kept->second;
	}
	SharedPtr<TextureResource> resource(
		new TextureResourceExternal(*this, callbacks, context, fDisplay.GetDefaults().IsExternalTextureRetina()));
	Remember(name, resource);
	fExternals.insert(name);
	return resource;
}

void TextureFactory::TeardownExternals()
{
	std::set<std::string> names;
	// Taking the set out first lets Teardown change fExternals without disturbing this loop, and a
	// second call finds nothing left to do.
	names.swap(fExternals);
	for (const std::string& name : names)
	{
		// This strong reference keeps the resource alive until its Teardown has returned.
		SharedPtr<TextureResource> resource = Find(name);
		if (resource.IsValid())
		{
			resource->Teardown();
		}
	}
}

} // namespace Vyr
