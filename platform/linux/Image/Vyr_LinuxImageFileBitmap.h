// Vyr::LinuxImageFileBitmap: a bitmap decoded from a PNG or JPEG file, reduced to fit the
// screen's power-of-two size (or the largest texture), turned upright on request, as
// premultiplied RGBA or as an 8-bit mask.
#pragma once

#include "Display/Paint/Vyr_PlatformBitmap.h"

#include <cstdint>
#include <string>

namespace Vyr
{

struct BitmapLimits
{
	// The screen in pixels; 0 when unknown.
	int fScreenWidth = 0;
	int fScreenHeight = 0;
	// The renderer's largest texture side; 0 when unknown.
	int fMaxTextureSize = 0;
};

class LinuxImageFileBitmap : public PlatformBitmap
{
public:
	// Decodes the file at once; a file that cannot be decoded gives a bitmap of size 0.
	LinuxImageFileBitmap(const char* path, bool isMask, const BitmapLimits& limits);
	~LinuxImageFileBitmap() override;

	LinuxImageFileBitmap(const LinuxImageFileBitmap&) = delete;
	LinuxImageFileBitmap& operator=(const LinuxImageFileBitmap&) = delete;

	const void* GetBits() const override;
	void FreeBits() const override;
	uint32_t Width() const override;
	uint32_t Height() const override;
	Format GetFormat() const override { return fIsMask ? kMask : kARGB; }
	uint32_t UprightWidth() const override;
	uint32_t UprightHeight() const override;
	bool WasScaled() const override { return fScale > 0.f; }
	float GetScale() const override { return fScale > 0.f ? fScale : 1.f; }
	bool IsProperty(uint32_t mask) const override { return (fProperties & mask) != 0; }
	void SetProperty(uint32_t mask, bool value) override;
	int GetOrientation() const override { return fOrientation; }

	bool HasImage() const { return fSourceWidth > 0 && fSourceHeight > 0; }

private:
	void ComputeScale();
	uint32_t Scaled(uint32_t size) const;
	bool IsSideways() const;
	uint8_t* MakeBits(uint8_t* source) const;

	std::string fPath;
	BitmapLimits fLimits;
	mutable uint8_t* fSource;
	mutable uint8_t* fBits;
	uint32_t fSourceWidth;
	uint32_t fSourceHeight;
	float fScale;
	uint8_t fOrientation;
	uint8_t fProperties;
	bool fIsMask;
};

} // namespace Vyr
