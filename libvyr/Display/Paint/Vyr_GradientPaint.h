// Vyr::GradientPaint: a bitmap paint over a generated 1 x 32 ramp between two colours,
// turned by its direction and, for an angle, by its texture transform.
#pragma once

#include "Display/Paint/Vyr_BitmapPaint.h"

#include <cstdint>

namespace Vyr
{

class BufferBitmap;
class TextureBitmap;
class TextureFactory;

class GradientPaint : public BitmapPaint
{
public:
	enum Direction
	{
		kUp = 0,
		kRight,
		kDown,
		kLeft,
	};

	static constexpr int kTexelCount = 32;

	// Colours are packed r | g << 8 | b << 16 | a << 24; colour 1 ends the ramp at texel 31.
	static GradientPaint* New(TextureFactory& factory, uint32_t color1, uint32_t color2, int direction, float angle);

	Paint* AsPaint(int kind) override;
	const MLuaUserdataAdapter& GetAdapter() const override;

	// Byte channel (0 r to 3 a) of texel 31 (colour 1) or texel 0 (colour 2), premultiplied.
	uint8_t GetColorByte(int color, int channel) const;
	// Stores value x 255 clamped to a byte, then has the texture uploaded again.
	void SetColorByte(int color, int channel, float value);

private:
	GradientPaint(const SharedPtr<TextureResource>& resource, TextureBitmap* texture, BufferBitmap* bitmap);

	static void FillRamp(uint8_t* texels, uint32_t color1, uint32_t color2);

	TextureBitmap* fTexels;
	BufferBitmap* fBitmap;
};

} // namespace Vyr
