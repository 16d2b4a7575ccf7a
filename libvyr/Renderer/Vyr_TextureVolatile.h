/*
 * Describes a texture by size, format and sampling state alone, inheriting the base's null
 * GetData.
 */
#pragma once

// A texture without pixel memory: the target of renders into textures.

#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

class TextureVolatile : public Texture
{
public:
	TextureVolatile(Vyr_Allocator* allocator, unsigned width, unsigned height, _Format format, _Filter filter, _Wrap wrapX, _Wrap wrapY);

	// Size and format have no setters, so another size needs another object. GetSizeInBytes still
	// multiplies them out, although no such buffer is held here.
	unsigned GetWidth() const override { return fWidth; }
	unsigned GetHeight() const override { return fHeight; }
	_Format GetFormat() const override { return fFormat; }
	_Filter GetFilter() const override { return fFilter; }
	_Wrap GetWrapX() const override { return fWrapX; }
	_Wrap GetWrapY() const override { return fWrapY; }

	void SetFilter(_Filter filter) override;
	void SetWrapX(_Wrap wrap) override;
	void SetWrapY(_Wrap wrap) override;

private:
	unsigned fWidth;
	unsigned fHeight;
	_Format fFormat;
	_Filter fFilter;
	_Wrap fWrapX;
	_Wrap fWrapY;
};

} // namespace Vyr
