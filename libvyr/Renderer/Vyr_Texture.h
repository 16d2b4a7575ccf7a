/*
 * Leaves dimensions, format and filter to subclasses and gives everything else a default, so a
 * subclass overrides only what it supports.
 */
#pragma once

// Base of renderer textures: size, pixel format, filtering and wrapping.

#include "Renderer/Vyr_CPUResource.h"
#include "Renderer/Vyr_TextureEnums.h"

namespace Vyr
{

class Texture : public CPUResource
{
public:
	typedef TextureFormat _Format;
	typedef TextureFilter _Filter;
	typedef TextureWrap _Wrap;

	static unsigned GetBytesPerPixel(_Format format);

public:
	explicit Texture(Vyr_Allocator* allocator);

	_ResourceType GetType() const override { return kTexture; }

	virtual unsigned GetWidth() const = 0;
	virtual unsigned GetHeight() const = 0;
	virtual _Format GetFormat() const = 0;
	virtual _Filter GetFilter() const = 0;
	virtual _Wrap GetWrapX() const { return kTextureWrapClampToEdge; }
	virtual _Wrap GetWrapY() const { return kTextureWrapClampToEdge; }
	// Computed through the virtual getters, so it follows whatever the subclass reports.
	virtual unsigned GetSizeInBytes() const;
	virtual unsigned GetByteAlignment() const { return 4; }
	// Null means there are no pixels in memory to read, so callers must check before using it.
	virtual const unsigned char* GetData() const { return nullptr; }
	virtual void ReleaseData() {}
	// The default setters ignore their argument; a subclass with changeable sampling has to
	// override them along with the getters.
	virtual void SetFilter(_Filter) {}
	virtual void SetWrapX(_Wrap) {}
	virtual void SetWrapY(_Wrap) {}

public:
	bool IsContentScaled() const { return fContentScaled; }
	void SetContentScaled(bool value) { fContentScaled = value; }
	bool IsRenderTarget() const { return fRenderTarget; }
	void SetRenderTarget(bool value) { fRenderTarget = value; }

private:
	bool fContentScaled;
	bool fRenderTarget;
};

} // namespace Vyr
