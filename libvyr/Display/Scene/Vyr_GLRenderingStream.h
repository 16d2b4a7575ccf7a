// Vyr::GLRenderingStream: the display's rendering stream on OpenGL ES: the screen's size in
// content units, its margins, the content-to-pixel mapping and the frame buffer's read-back.
#pragma once

#include "Renderer/Vyr_RenderingStream.h"

#include "Core/Vyr_Allocator.h"

#include <cstdint>

namespace Vyr
{

class GLRenderingStream : public RenderingStream
{
public:
	explicit GLRenderingStream(Vyr_Allocator* allocator);

	// Reads the surface once; a second call does nothing until Reinitialize.
	void Initialize(const PlatformSurface& surface, int orientation) override;
	void Refresh() override;
	int32_t ScreenContentWidth() const override { return fScreenContentWidth; }
	int32_t ScreenContentHeight() const override { return fScreenContentHeight; }
	float ViewableContentWidth() const override;
	float ViewableContentHeight() const override;
	float ActualContentWidth() const override;
	float ActualContentHeight() const override;
	void UpdateOffsets(int32_t screenWidth, int32_t screenHeight) override;
	void SetOrientation(int orientation) override;
	void ReadFrameBuffer(BufferBitmap& bitmap, int x, int y, int width, int height) override;
	void ContentToPixels(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const override;

	void SetPixelSize(int32_t width, int32_t height);

private:
	void SetScreenContentSize(int32_t width, int32_t height);

	Vyr_Allocator* fAllocator;
	int32_t fPixelWidth;
	int32_t fPixelHeight;
	int32_t fScreenContentWidth;
	int32_t fScreenContentHeight;
	int32_t fInitialScreenContentWidth;
	int32_t fInitialScreenContentHeight;
};

} // namespace Vyr
