// Vyr::ExternalBitmap: the pixels of a plug-in texture. It keeps a copy of the plug-in's
// callback record and its context and answers size, format and pixels through them.
#pragma once

#include "orvane/OrvaneExternalTexture.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"

namespace Vyr
{

class PlatformBitmapTexture;

class ExternalBitmap : public PlatformBitmap
{
public:
	ExternalBitmap(const OrvaneExternalTextureCallbacks& callbacks, void* context);
	// Finalizes the plug-in's side unless Teardown did already.
	~ExternalBitmap() override;

	// Null (with an error logged) when the plug-in gives no pixels.
	const void* GetBits() const override;
	void FreeBits() const override;
	uint32_t Width() const override;
	uint32_t Height() const override;
	Format GetFormat() const override;

	// Finalizes the plug-in's side now; the bitmap answers no callback from then on.
	void Teardown();

	// The texture over this bitmap, told when the bitmap goes first.
	void SetTexture(PlatformBitmapTexture* texture) { fTexture = texture; }

	void* GetContext() const { return fContext; }
	const OrvaneExternalTextureCallbacks& GetCallbacks() const { return fCallbacks; }

private:
	OrvaneExternalTextureCallbacks fCallbacks;
	void* fContext;
	PlatformBitmapTexture* fTexture;
};

} // namespace Vyr
