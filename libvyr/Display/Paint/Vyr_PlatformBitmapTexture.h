// Vyr::PlatformBitmapTexture: a renderer texture whose size, format, filtering, wrapping
// and pixels are those of a platform bitmap it does not own.
#pragma once

#include "Renderer/Vyr_Texture.h"

namespace Vyr
{

class PlatformBitmap;

class PlatformBitmapTexture : public Texture
{
public:
	PlatformBitmapTexture(Vyr_Allocator* allocator, PlatformBitmap& bitmap, bool isRetina);

	unsigned GetWidth() const override;
	unsigned GetHeight() const override;
	_Format GetFormat() const override;
	_Filter GetFilter() const override;
	_Wrap GetWrapX() const override;
	_Wrap GetWrapY() const override;
	unsigned GetSizeInBytes() const override;
	unsigned GetByteAlignment() const override;
	const unsigned char* GetData() const override;
	void ReleaseData() override;

	~PlatformBitmapTexture() override;

	// The bitmap is going before the texture: from now on the texture is empty.
	void ForgetBitmap() { fBitmap = nullptr; }
	// The owner of the bitmap is going while the texture still waits to be drawn or
	// released: the texture keeps the bitmap and frees it with itself.
	void AdoptBitmap() { fOwnsBitmap = fBitmap != nullptr; }
	PlatformBitmap* GetBitmap() const { return fBitmap; }
	bool IsRetina() const { return fIsRetina; }

	// Texture format of a bitmap format; 3 (RGBA) for unknown ones.
	static _Format ConvertBitmapFormat(int bitmapFormat);

private:
	PlatformBitmap* fBitmap;
	bool fIsRetina;
	bool fOwnsBitmap = false;
};

} // namespace Vyr
