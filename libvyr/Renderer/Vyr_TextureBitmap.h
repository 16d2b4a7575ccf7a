/*
 * Fixes size, format and filter at construction, while the pixel buffer can be freed and allocated
 * again.
 */
#pragma once

// A texture whose pixels live in memory it owns (images, memory bitmaps).

#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

class TextureBitmap : public Texture
{
public:
	TextureBitmap(Vyr_Allocator* allocator, unsigned width, unsigned height, _Format format, _Filter filter);
	~TextureBitmap() override;

	void Allocate() override;
	void Deallocate() override;

	unsigned GetWidth() const override { return fWidth; }
	unsigned GetHeight() const override { return fHeight; }
	_Format GetFormat() const override { return fFormat; }
	_Filter GetFilter() const override { return fFilter; }
	const unsigned char* GetData() const override { return fData; }

	// Null after Deallocate or for a zero size. Writing through it does not call Invalidate, so
	// the class itself does not announce changed pixels.
	unsigned char* WriteAccess() { return fData; }

private:
	unsigned fWidth;
	unsigned fHeight;
	_Format fFormat;
	_Filter fFilter;
	unsigned char* fData;
};

} // namespace Vyr
