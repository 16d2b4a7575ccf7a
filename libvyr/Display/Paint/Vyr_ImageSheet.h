// Vyr::ImageSheet: one texture cut into numbered frames, laid out as a uniform grid, an
// explicit list of rectangles or a sprite-sheet list, with trims and content scaling.
#pragma once

#include "Core/Vyr_SharedPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class ImageSheet;
class TextureResource;

struct ImageSheetFrame
{
	ImageSheetFrame(const ImageSheet& sheet, int32_t x, int32_t y, int32_t width, int32_t height, float scaleX,
		float scaleY, bool insideFrame);

	// Records the untrimmed size and where the frame's centre sits inside it.
	void Trim(int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight);

	// Maps unit quad coordinates into the frame's texture rectangle.
	void TextureCoordinate(float& u, float& v) const;

	const ImageSheet* fSheet;
	int32_t fX, fY, fWidth, fHeight;
	float fScaleX, fScaleY;
	int32_t fSourceWidth, fSourceHeight;
	float fOffsetX = 0.f, fOffsetY = 0.f;
	float fUMin, fVMin, fUMax, fVMax;
	bool fTrimmed = false;
};

// A uniform grid; fields a script leaves out are 0.
struct ImageSheetGrid
{
	int32_t fNumFrames = 0;
	int32_t fWidth = 0, fHeight = 0;
	int32_t fBorder = 0;
	int32_t fSourceX = 0, fSourceY = 0, fSourceWidth = 0, fSourceHeight = 0;
};

class ImageSheet
{
public:
	enum GridResult
	{
		kGridDone,
		kGridBadFrameSize,
		kGridTooManyFrames,
	};

	// texturePixelWidth and texturePixelHeight are the texture's size in pixels; a content
	// size above 0 on both axes sets the sheet units (and so the frame scales).
	ImageSheet(const SharedPtr<TextureResource>& texture, uint32_t texturePixelWidth, uint32_t texturePixelHeight,
		int32_t contentWidth, int32_t contentHeight, bool insideFrame, bool trimCorrected);

	// Frames point back at their sheet, so it never moves.
	ImageSheet(const ImageSheet&) = delete;
	ImageSheet& operator=(const ImageSheet&) = delete;

	// Lays the grid's frames left to right, top to bottom; on kGridTooManyFrames the message
	// says where it failed and the frames made so far stay.
	GridResult AddGrid(const ImageSheetGrid& grid, std::string& message);
	ImageSheetFrame& AddFrame(int32_t x, int32_t y, int32_t width, int32_t height);
	// True when the rectangle (sheet units) is not empty and lies inside the sheet.
	bool Contains(int32_t x, int32_t y, int32_t width, int32_t height) const;

	const SharedPtr<TextureResource>& GetTexture() const { return fTexture; }
	uint32_t GetTexturePixelWidth() const { return fPixelWidth; }
	uint32_t GetTexturePixelHeight() const { return fPixelHeight; }
	// The sheet's size in sheet units.
	int32_t GetWidth() const { return fWidth; }
	int32_t GetHeight() const { return fHeight; }
	bool IsTrimCorrected() const { return fTrimCorrected; }

	int GetFrameCount() const { return int(fFrames.size()); }
	const ImageSheetFrame* GetFrame(int index) const;

private:
	SharedPtr<TextureResource> fTexture;
	std::vector<std::unique_ptr<ImageSheetFrame>> fFrames;
	uint32_t fPixelWidth;
	uint32_t fPixelHeight;
	int32_t fWidth;
	int32_t fHeight;
	float fScaleX;
	float fScaleY;
	bool fInsideFrame;
	bool fTrimCorrected;
};

} // namespace Vyr
