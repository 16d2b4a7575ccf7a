// Vyr::TextureResource: the display's handle on one texture. It owns the renderer texture
// and the platform bitmap its pixels come from, carries the name the texture factory
// caches it under and gives the texture its Lua object.
#pragma once

#include "Display/Paint/Vyr_PlatformBitmap.h"

#include "Renderer/Vyr_TextureEnums.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace Vyr
{

class LuaUserdataProxy;
class MLuaUserdataAdapter;
class PlatformBitmapTexture;
class Renderer;
class Texture;
class TextureFactory;

class TextureResource
{
public:
	enum _Type : int32_t
	{
		kTextureResourceBitmap = 0,
		kTextureResourceCanvas = 1,
		kTextureResourceCapture = 2,
		kTextureResourceExternal = 3,
	};

	virtual ~TextureResource();

	TextureResource(const TextureResource&) = delete;
	TextureResource& operator=(const TextureResource&) = delete;

	virtual void Render(Renderer&) {}
	virtual void Teardown() {}
	virtual void ReleaseLuaReferences(lua_State*) {}
	virtual const MLuaUserdataAdapter& GetAdapter() const = 0;
	// True when the texture's first row is the bottom of its picture (copies of the screen).
	virtual bool HasRowsBottomUp() const { return false; }

	// The bitmap's size when there is one, else the texture's.
	uint32_t GetWidth() const;
	uint32_t GetHeight() const;

	// Pushes the Lua object, made on first use; the same userdata until it is released.
	void PushProxy(lua_State* L);
	// Forgets the Lua object without releasing it (its adapter lets go of it).
	void DetachProxy() { fProxy = nullptr; }
	// Lets go of the Lua object and leaves the factory's cache, which may destroy this resource.
	void ReleaseSelf();

	static PlatformBitmap::Format ConvertFormat(TextureFormat format);

	// Null once the factory is gone.
	TextureFactory* GetFactory() const { return fFactory; }
	Texture* GetTexture() const { return fTexture; }
	PlatformBitmap* GetBitmap() const { return fBitmap; }
	_Type GetType() const { return fType; }
	const std::string& GetName() const { return fName; }
	// The factory names a resource it caches.
	void SetName(const std::string& name) { fName = name; }
	// The factory is going: from now on the texture and the Lua object are let go directly.
	void ForgetFactory() { fFactory = nullptr; }
	// The texture (also this resource's) reads its pixels from this resource's bitmap: when
	// the resource goes first, the bitmap goes with the texture, which the renderer may
	// still create or draw from in the frames it waits for release.
	void SetBitmapTexture(PlatformBitmapTexture* texture) { fBitmapTexture = texture; }

protected:
	// Takes ownership of texture and bitmap (either may be null).
	TextureResource(TextureFactory& factory, Texture* texture, PlatformBitmap* bitmap, _Type type);

private:
	void ReleaseProxy();

	std::string fName;
	TextureFactory* fFactory;
	Texture* fTexture;
	PlatformBitmap* fBitmap;
	PlatformBitmapTexture* fBitmapTexture = nullptr;
	_Type fType;
	LuaUserdataProxy* fProxy;
};

} // namespace Vyr
