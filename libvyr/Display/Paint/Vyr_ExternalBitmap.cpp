#include "Display/Paint/Vyr_ExternalBitmap.h"

#include "Display/Paint/Vyr_PlatformBitmapTexture.h"

#include "Core/Vyr_Log.h"

#include <cstring>

namespace Vyr
{

ExternalBitmap::ExternalBitmap(const OrvaneExternalTextureCallbacks& callbacks, void* context) :
	fCallbacks(callbacks),
	fContext(context),
	fTexture(nullptr)
{
}

ExternalBitmap::~ExternalBitmap()
{
	Teardown();
	// The texture waits in the scene's release list a while longer: it must not read this bitmap.
	if (fTexture)
	{
		fTexture->ForgetBitmap();
	}
}

void ExternalBitmap::Teardown()
{
	if (fCallbacks.finalize)
	{
		fCallbacks.finalize(fContext);
	}
	std::memset(&fCallbacks, 0, sizeof(fCallbacks));
	// The plug-in may have freed its context in finalize.
	fContext = nullptr;
}

const void* ExternalBitmap::GetBits() const
{
	if (!fCallbacks.bitmap)
	{
		return nullptr;
	}
	const void* bits = fCallbacks.bitmap(fContext);
	if (!bits)
	{
		Vyr_Log("ERROR: TextureResourceExternal - received null pointer for bitmap data\n");
	}
	return bits;
}

void ExternalBitmap::FreeBits() const
{
	if (fCallbacks.releaseBitmap)
	{
		fCallbacks.releaseBitmap(fContext);
	}
}

uint32_t ExternalBitmap::Width() const
{
	return fCallbacks.width ? fCallbacks.width(fContext) : 0;
}

uint32_t ExternalBitmap::Height() const
{
	return fCallbacks.height ? fCallbacks.height(fContext) : 0;
}

PlatformBitmap::Format ExternalBitmap::GetFormat() const
{
	int format = fCallbacks.format ? fCallbacks.format(fContext) : 0;
	switch (format)
	{
	case 1:
		return kMask;
	case 2:
		return kRGB;
	default:
		return kRGBA;
	}
}

} // namespace Vyr
