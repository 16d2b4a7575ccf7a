// Vyr::TextureResourceCapture: a texture that copies what is on the screen where its capture
// rectangles (Vyr::CaptureRectObject) stand, when the frame draws them.
#pragma once

#include "Core/Vyr_SharedPtr.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include <cstdint>

namespace Vyr
{

class FrameBufferObject;

class TextureResourceCapture : public TextureResource
{
public:
	TextureResourceCapture(TextureFactory& factory, int32_t pixelWidth, int32_t pixelHeight, float width, float height);
	~TextureResourceCapture() override;

	const MLuaUserdataAdapter& GetAdapter() const override;
	// The frame buffer's rows are copied as they lie, bottom first.
	bool HasRowsBottomUp() const override { return true; }

	// Null where the renderer cannot blit frame buffers.
	FrameBufferObject* GetFrameBuffer() const { return fFrameBuffer; }
	int32_t GetPixelWidth() const { return fPixelWidth; }
	int32_t GetPixelHeight() const { return fPixelHeight; }
	float GetContentWidth() const { return fWidth; }
	float GetContentHeight() const { return fHeight; }

	// The factory hands the resource a weak reference to itself for its capture rectangles.
	void SetSelf(const WeakPtr<TextureResource>& self) { fSelf = self; }
	const WeakPtr<TextureResource>& GetSelf() const { return fSelf; }

private:
	FrameBufferObject* fFrameBuffer;
	int32_t fPixelWidth;
	int32_t fPixelHeight;
	float fWidth;
	float fHeight;
	WeakPtr<TextureResource> fSelf;
};

} // namespace Vyr
