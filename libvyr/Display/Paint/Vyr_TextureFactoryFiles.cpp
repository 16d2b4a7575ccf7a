/*
 * Turns an image file or a platform bitmap into a texture resource, reusing a live one where it
 * can. A file request is resolved to a path, looked up in the weak cache under a key made from
 * that path, and decoded only on a miss. Both entry points end in CreateFromBitmap, which builds
 * the texture, hands it and the bitmap to a new resource, and enters that in the cache when asked.
 * The cache keeps nothing alive, so the caller must hold the result.
 */
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Paint/Vyr_PlatformBitmapTexture.h"
#include "Display/Paint/Vyr_TextureResourceBitmap.h"

#include "Core/Vyr_Log.h"
#include "orvane/OrvaneLua.h"
#include "Core/Vyr_String.h"
#include "Platform/Vyr_MPlatform.h"
#include "Lua/Vyr_MRuntime.h"

#include <cstdio>

namespace Vyr
{

namespace
{

// The cache key of a file: an image cached as a mask is a different texture from the image.
std::string FileKey(const std::string& path, bool isMask)
{
	return isMask ? path + "#mask" : path;
}

} // namespace

SharedPtr<TextureResource> TextureFactory::FindOrCreate(
	const std::string& name, int directoryKind, unsigned flags, bool isMask)
{
	if (directoryKind == MPlatform::kVirtualTexturesDirectory)
	{
		return Find(name);
	}
	std::string fileName = name;
	bool suffixApplied = false;
	if (flags & kImageSuffixFlag)
	{
		// On success the flag also travels on as suffixApplied, which becomes isRetina of the new
		// texture.
		std::string suffixed;
		if (fDisplay.GetImageFilename(name.c_str(), directoryKind, suffixed))
		{
			fileName = suffixed;
			suffixApplied = true;
		}
	}
	std::string path;
	if (directoryKind == -1)
	{
		// With -1 the name is taken as the path unchecked, so a missing file shows up only when
		// CreateBitmap returns null.
		path = fileName;
	}
	else
	{
		String resolved(fAllocator);
		fRuntime.GetPlatform().PathForFile(fileName.c_str(), directoryKind, MPlatform::kTestFileExists, resolved);
		if (resolved.GetString())
		{
			path = resolved.GetString();
		}
	}
	if (path.empty())
	{
		// With the script's position when a script asked.
		OrvaneLuaWarning(fRuntime.L(), "Failed to find image '%s'", name.c_str());
		return SharedPtr<TextureResource>();
	}
	// The flags are not part of the key: while a texture lives, a request for the same path and
	// mask kind gets it with the properties it was first made with.
	std::string key = FileKey(path, isMask);
	SharedPtr<TextureResource> cached = Find(key);
	if (cached.IsValid())
	{
		return cached;
	}
	PlatformBitmap* bitmap = CreateBitmap(path.c_str(), flags, isMask);
	if (!bitmap)
	{
		return SharedPtr<TextureResource>();
	}
	SharedPtr<TextureResource> resource = CreateFromBitmap(key, bitmap, true, suffixApplied);
	// Remember has made the key the name. For a mask of "a.png" that is "a.png#mask", so the plain
	// path is put back.
	resource->SetName(path);
	return resource;
}

SharedPtr<TextureResource> TextureFactory::FindOrCreateFromBitmap(PlatformBitmap* bitmap, bool useCache)
{
	if (!bitmap)
	{
		return SharedPtr<TextureResource>();
	}
	// The address is the key. With 64-bit pointers "0x", 16 digits and the terminator take 19 of
	// the 20 bytes.
	char key[20];
	std::snprintf(key, sizeof(key), "%p", static_cast<void*>(bitmap));
	if (useCache)
	{
		SharedPtr<TextureResource> cached = Find(key);
		if (cached.IsValid())
		{
			return cached;
		}
	}
	return CreateFromBitmap(key, bitmap, useCache, false);
}

PlatformBitmap* TextureFactory::CreateBitmap(const char* path, unsigned flags, bool isMask)
{
	PlatformBitmap* bitmap = fRuntime.GetPlatform().CreateBitmap(path, isMask);
	if (!bitmap)
	{
		return nullptr;
	}
	const DisplayDefaults& defaults = fDisplay.GetDefaults();
	bitmap->SetMagFilter(defaults.GetMagTextureFilter());
	bitmap->SetMinFilter(defaults.GetMinTextureFilter());
	bitmap->SetWrapX(defaults.GetTextureWrapX());
	bitmap->SetWrapY(defaults.GetTextureWrapY());
	// A flag's value is also its property number: flags 0x5 sets properties 0x1 and 0x4.
	for (unsigned bit : {kPremultipliedFlag, kFullResolutionFlag, kAutoRotatedFlag, kImageSuffixFlag})
	{
		if (flags & bit)
		{
			bitmap->SetProperty(bit, true);
		}
	}
	return bitmap;
}

SharedPtr<TextureResource> TextureFactory::CreateFromBitmap(
	const std::string& key, PlatformBitmap* bitmap, bool enterInCache, bool isRetina)
{
	auto* texture = new PlatformBitmapTexture(fAllocator, *bitmap, isRetina);
	SharedPtr<TextureResource> resource(new TextureResourceBitmap(*this, texture, bitmap));
	// Tells the resource that its texture reads this bitmap, so its destructor passes the bitmap
	// on instead of deleting it.
	resource->SetBitmapTexture(texture);
	if (fDisplay.GetDefaults().ShouldPreloadTextures())
	{
		QueuePreload(resource);
	}
	if (enterInCache)
	{
		Remember(key, resource);
	}
	return resource;
}

} // namespace Vyr
