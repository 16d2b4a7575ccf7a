/*
 * Cuts one texture into frames and works out the texture rectangle of each. The sheet's
 * constructor fixes the sheet units and their scale to pixels. AddFrame hands that scale to a new
 * frame, whose constructor turns its rectangle into UV bounds, and AddGrid steps a cell across the
 * sheet, calling AddFrame at each stop. Frames belong to the sheet and point back at it.
 */
#include "Display/Paint/Vyr_ImageSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vyr
{

namespace
{

const float kEpsilon = 1.0f / 8388608.0f;

float Snapped(float scale)
{
	return std::fabs(scale - 1.f) <= kEpsilon ? 1.f : scale;
}

} // namespace

ImageSheetFrame::ImageSheetFrame(const ImageSheet& sheet, int32_t x, int32_t y, int32_t width, int32_t height,
	float scaleX, float scaleY, bool insideFrame) :
	fSheet(&sheet),
	fX(x),
	fY(y),
	fWidth(width),
	fHeight(height),
	fScaleX(scaleX),
	fScaleY(scaleY),
	fSourceWidth(width),
	fSourceHeight(height)
{
	// A scale within rounding error of 1 counts as exactly 1 here, so whole sheet units stay on
	// whole pixels; fScaleX and fScaleY keep the raw values.
	float sx = Snapped(scaleX), sy = Snapped(scaleY);
	float pw = float(sheet.GetTexturePixelWidth()), ph = float(sheet.GetTexturePixelHeight());
	fUMin = float(x) * sx / pw;
	fVMin = float(y) * sy / ph;
	fUMax = (float(x) * sx + float(width) * sx) / pw;
	fVMax = (float(y) * sy + float(height) * sy) / ph;
	if (insideFrame && pw > 0.f && ph > 0.f)
	{
		// Half a texel off each side puts the bounds on texel centres, so linear filtering does
		// not blend in a neighbouring frame: on 64 pixels, 0 to 0.5 becomes about 0.008 to 0.492.
		fUMin += 0.5f / pw;
		fVMin += 0.5f / ph;
		fUMax -= 0.5f / pw;
		fVMax -= 0.5f / ph;
	}
}

void ImageSheetFrame::Trim(int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight)
{
	if (fWidth >= sourceWidth && fHeight >= sourceHeight)
	{
		return;
	}
	fSourceWidth = sourceWidth;
	fSourceHeight = sourceHeight;
	// The offset runs from the source's centre to the frame's: width 10 at sourceX 0 in a source
	// of 20 gives 0 + (-10 >> 1) = -5, and at sourceX 5 it gives 0, which leaves fTrimmed false on
	// that axis.
	fOffsetX = float(sourceX + ((fWidth - sourceWidth) >> 1));
	fOffsetY = float(sourceY + ((fHeight - sourceHeight) >> 1));
	fTrimmed = std::fabs(fOffsetX) >= kEpsilon || std::fabs(fOffsetY) >= kEpsilon;
}

void ImageSheetFrame::TextureCoordinate(float& u, float& v) const
{
	u = fUMin + (fUMax - fUMin) * u;
	v = fVMin + (fVMax - fVMin) * v;
}

ImageSheet::ImageSheet(const SharedPtr<TextureResource>& texture, uint32_t texturePixelWidth,
	uint32_t texturePixelHeight, int32_t contentWidth, int32_t contentHeight, bool insideFrame, bool trimCorrected) :
	fTexture(texture),
	fPixelWidth(texturePixelWidth),
	fPixelHeight(texturePixelHeight),
	fWidth(int32_t(texturePixelWidth)),
	fHeight(int32_t(texturePixelHeight)),
	fScaleX(1.f),
	fScaleY(1.f),
	fInsideFrame(insideFrame),
	fTrimCorrected(trimCorrected)
{
	if (contentWidth > 0 && contentHeight > 0)
	{
		// A 2048-pixel texture with content width 1024 gets scale 2, so a frame at x = 100 starts
		// at pixel 200.
		fScaleX = float(texturePixelWidth) / float(contentWidth);
		fScaleY = float(texturePixelHeight) / float(contentHeight);
		fWidth = contentWidth;
		fHeight = contentHeight;
	}
}

ImageSheetFrame& ImageSheet::AddFrame(int32_t x, int32_t y, int32_t width, int32_t height)
{
	// Each frame has its own allocation, so references handed out earlier survive when the vector
	// grows.
	fFrames.push_back(std::make_unique<ImageSheetFrame>(*this, x, y, width, height, fScaleX, fScaleY, fInsideFrame));
	return *fFrames.back();
}

ImageSheet::GridResult ImageSheet::AddGrid(const ImageSheetGrid& grid, std::string& message)
{
	int32_t w = grid.fWidth, h = grid.fHeight;
	int32_t border = std::max(grid.fBorder, 0);
	if (w < 1 || w > fWidth || h < 1 || h > fHeight)
	{
		return kGridBadFrameSize;
	}
	bool trim = (grid.fSourceWidth > w || grid.fSourceHeight > h) && border < 1;
	int64_t x = border, y = border;
	for (int32_t made = 0; made < grid.fNumFrames; ++made)
	{
		if (y + h > fHeight)
		{
			char text[256];
			std::snprintf(text, sizeof(text),
				"Incorrect number of frames (w,h) = (%d,%d) with border (%d) in texture (w,h) = (%d,%d). Failed after "
				"frame %d out of %d.",
				w, h, border, fWidth, fHeight, made, grid.fNumFrames);
			message = text;
			return kGridTooManyFrames;
		}
		ImageSheetFrame& frame = AddFrame(int32_t(x), int32_t(y), w, h);
		if (trim)
		{
			frame.Trim(grid.fSourceX, grid.fSourceY, grid.fSourceWidth, grid.fSourceHeight);
		}
		// Neighbours are two borders apart. With sheet width 64, w = 30 and border 1, x goes from
		// 1 to 33, since 33 + 30 + 1 = 64 still fits; the next would be 65, so the row wraps. The
		// 64-bit sums cannot overflow on large borders.
		int64_t next = x + w + 2 * int64_t(border);
		if (next + w + border <= fWidth)
		{
			x = next;
		}
		else
		{
			x = border;
			y += h + 2 * int64_t(border);
		}
	}
	return kGridDone;
}

bool ImageSheet::Contains(int32_t x, int32_t y, int32_t width, int32_t height) const
{
	return x >= 0 && y >= 0 && width > 0 && height > 0 && int64_t(x) + width <= fWidth &&
		int64_t(y) + height <= fHeight;
}

const ImageSheetFrame* ImageSheet::GetFrame(int index) const
{
	return index >= 0 && index < GetFrameCount() ? fFrames[size_t(index)].get() : nullptr;
}

} // namespace Vyr
