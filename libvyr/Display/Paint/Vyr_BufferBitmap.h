// Vyr::BufferBitmap: a platform bitmap whose pixels live in a buffer of this process,
// filled by the engine itself (screen captures read back into it).
#pragma once

#include "Display/Paint/Vyr_PlatformBitmap.h"

#include "Core/Vyr_Allocator.h"

#include <cstdint>

namespace Vyr
{

class BufferBitmap : public PlatformBitmap
{
public:
	// A zeroed buffer of width x height pixels of the format's size.
	BufferBitmap(Vyr_Allocator* allocator, uint32_t width, uint32_t height, Format format, int orientation = kUp);
	~BufferBitmap() override;

	BufferBitmap(const BufferBitmap&) = delete;
	BufferBitmap& operator=(const BufferBitmap&) = delete;

	const void* GetBits() const override { return fBits; }
	void FreeBits() const override {}
	uint32_t Width() const override { return fWidth; }
	uint32_t Height() const override { return fHeight; }
	Format GetFormat() const override { return Format(fFormat); }
	uint32_t UprightWidth() const override;
	uint32_t UprightHeight() const override;
	bool IsProperty(uint32_t mask) const override { return (fProperties & mask) != 0; }
	void SetProperty(uint32_t mask, bool on) override;
	int GetOrientation() const override { return fOrientation; }

	// The pixels for writing; null when the bitmap has no pixels.
	uint8_t* WriteAccess() { return fBits; }

	// Mirrors the pixels left to right, top to bottom, or both.
	void Flip(bool flipX, bool flipY);
	// Divides the three colour bytes of every 4-byte pixel by its fourth (alpha) byte.
	void UndoPremultipliedAlpha();

private:
	bool IsSideways() const;

	Vyr_Allocator* fAllocator;
	uint8_t* fBits;
	uint32_t fWidth;
	uint32_t fHeight;
	uint8_t fProperties;
	uint8_t fFormat;
	uint8_t fOrientation;
};

} // namespace Vyr
