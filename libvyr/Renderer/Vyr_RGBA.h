#pragma once

// A colour as four bytes, and the packed 32-bit constants.

#include <cstdint>

namespace Vyr
{

typedef uint32_t Color;

constexpr Color kColorWhite = 0xFFFFFFFF;
constexpr Color kColorZero = 0;

struct RGBA
{
	void ModulateAlpha(unsigned char factor);
	void PremultiplyAlpha();

	unsigned char r;
	unsigned char g;
	unsigned char b;
	unsigned char a;
};

Color ColorZero();
Color ColorWhite();

} // namespace Vyr
