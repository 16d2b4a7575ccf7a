// Vyr::LinuxTextBitmap: text rasterised white on black into an 8-bit mask. The size follows
// the platform's layout rules (measured or given, whole multiples of 4, at most the largest
// texture side); the pixels are drawn on first request.
#pragma once

#include "Display/Paint/Vyr_PlatformBitmap.h"

#include <memory>
#include <string>

namespace Vyr
{

class LinuxFont;
class LinuxTextLayout;

class LinuxTextBitmap : public PlatformBitmap
{
public:
	// width and height 0 or less are not given; writes the baseline offset (half the height
	// less the ascent) to baselineOffset.
	LinuxTextBitmap(const char* text, const LinuxFont& font, const char* alignment, float& baselineOffset, float width,
		float height, int maxTextureSize);
	~LinuxTextBitmap() override;

	LinuxTextBitmap(const LinuxTextBitmap&) = delete;
	LinuxTextBitmap& operator=(const LinuxTextBitmap&) = delete;

	const void* GetBits() const override;
	void FreeBits() const override;
	uint32_t Width() const override { return (uint32_t)fWidth; }
	uint32_t Height() const override { return (uint32_t)fHeight; }
	Format GetFormat() const override { return kMask; }

	bool IsMultiLine() const { return fMultiLine; }
	int GetAlignment() const { return fAlignment; }

	// "center" 1, "right" 2, anything else (and null) 0; back: 1 "center", 2 "right", else "left".
	static int AlignmentForName(const char* name);
	static const char* NameForAlignment(int code);

	// How many text bitmaps drew their pixels in this process (for tests of the caching rules).
	static int GetDrawCount();

private:
	std::string fText;
	std::unique_ptr<LinuxTextLayout> fLayout;
	mutable unsigned char* fBits = nullptr;
	double fWidth = 0;
	double fHeight = 0;
	bool fMultiLine = false;
	int fAlignment = 0;
};

} // namespace Vyr
