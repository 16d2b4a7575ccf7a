// Vyr::OverlayTexture: draws RGBA pixels over the whole window as one blended texture,
// for overlays that paint themselves into memory. It sets and then restores the GL state
// it touches, so the engine's renderer finds its own state unchanged.
#pragma once

#include <cstdint>

namespace Vyr
{

class OverlayTexture
{
public:
	OverlayTexture() = default;
	~OverlayTexture();

	OverlayTexture(const OverlayTexture&) = delete;
	OverlayTexture& operator=(const OverlayTexture&) = delete;

	// Premultiplied RGBA, rows top first, width × height pixels; kept for later draws.
	void Upload(const uint8_t* pixels, int width, int height);
	// Replaces a rectangle of what the last upload gave (same layout, rows of width pixels);
	// refused (false) before a first upload or outside it.
	bool UploadRect(const uint8_t* pixels, int x, int y, int width, int height);
	// Over the drawable of the given size; nothing before the first upload.
	void Draw(int pixelWidth, int pixelHeight);

private:
	bool Prepare();

	unsigned fTexture = 0;
	unsigned fProgram = 0;
	unsigned fBuffer = 0;
	int fPositionLocation = -1;
	bool fHasPixels = false;
	int fWidth = 0;
	int fHeight = 0;
	bool fFailed = false;
};

} // namespace Vyr
