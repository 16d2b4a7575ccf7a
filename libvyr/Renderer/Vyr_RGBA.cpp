/*
 * Scales colour bytes by an alpha factor.
 */
#include "Renderer/Vyr_RGBA.h"

namespace Vyr
{

void RGBA::ModulateAlpha(unsigned char factor)
{
	if (factor < 255)
	{
		// The shift divides by 256: 200 * 128 gives 100. Full alpha skips it, since 255 * 255
		// would give 254.
		a = (unsigned char)((a * factor) >> 8);
	}
}

void RGBA::PremultiplyAlpha()
{
	if (a < 255)
	{
		r = (unsigned char)((r * a) >> 8);
		g = (unsigned char)((g * a) >> 8);
		b = (unsigned char)((b * a) >> 8);
	}
}

Color ColorZero()
{
	return kColorZero;
}

Color ColorWhite()
{
	return kColorWhite;
}

} // namespace Vyr
