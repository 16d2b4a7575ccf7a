/*
 * Makes the texture that a screen capture is copied into, and the frame buffer used to blit into
 * it. The base class receives the new texture first, so GetTexture() already answers when the
 * frame buffer is built over it. At the end of its life the resource hands the frame buffer to the
 * scene rather than deleting it, as long as a factory still leads there.
 */
#include "Display/Paint/Vyr_TextureResourceCapture.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_RenderTypes.h"
#include "Renderer/Vyr_TextureVolatile.h"

namespace Vyr
{

namespace
{

Texture* NewCaptureTexture(TextureFactory& factory, int32_t width, int32_t height)
{
	const DisplayDefaults& defaults = factory.GetDisplay().GetDefaults();
	const TextureFilter filter = RenderTypes::Convert(RenderTypes::_TextureFilter(defaults.GetMagTextureFilter()));
	const TextureWrap wrap = RenderTypes::Convert(RenderTypes::_TextureWrap(defaults.GetTextureWrapX()));
	return new TextureVolatile(factory.GetDisplay().GetAllocator(), unsigned(width), unsigned(height),
		kTextureFormatRGB, filter, wrap, wrap);
}

} // namespace

TextureResourceCapture::TextureResourceCapture(
	TextureFactory& factory, int32_t pixelWidth, int32_t pixelHeight, float width, float height) :
	TextureResource(factory, NewCaptureTexture(factory, pixelWidth, pixelHeight), nullptr, kTextureResourceCapture),
	fFrameBuffer(factory.GetDisplay().HasFramebufferBlit(nullptr)
			? new FrameBufferObject(factory.GetDisplay().GetAllocator(), GetTexture(), nullptr)
			: nullptr),
	fPixelWidth(pixelWidth),
	fPixelHeight(pixelHeight),
	fWidth(width),
	fHeight(height)
{
}

TextureResourceCapture::~TextureResourceCapture()
{
	// Without a factory there is no way to the display's scene and its release queue, so the frame
	// buffer is deleted directly.
	if (fFrameBuffer && GetFactory())
	{
		GetFactory()->GetDisplay().GetScene().QueueRelease(fFrameBuffer);
	}
	else
	{
		delete fFrameBuffer;
	}
}

} // namespace Vyr
