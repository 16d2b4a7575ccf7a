/*
 * Draws one frame of a sheet by narrowing the bitmap paint's texture coordinates to that frame's
 * rectangle. The factories refuse a sheet without a texture, because the constructor passes that
 * texture straight to BitmapPaint.
 */
#include "Display/Paint/Vyr_ImageSheetPaint.h"

#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Paint/Vyr_TextureResource.h"

namespace Vyr
{

ImageSheetPaint* ImageSheetPaint::NewImageSheetPaint(const SharedPtr<ImageSheet>& sheet, int frameIndex)
{
	if (!sheet.IsValid() || !sheet->GetTexture().IsValid())
	{
		return nullptr;
	}
	const int last = sheet->GetFrameCount() - 1;
	frameIndex = frameIndex > last ? last : frameIndex;
	// The lower clamp comes second so that an empty sheet, where last is -1, ends at index 0;
	// GetFrame then finds no frame and the coordinates stay as they are.
	frameIndex = frameIndex < 0 ? 0 : frameIndex;
	return new ImageSheetPaint(sheet, frameIndex);
}

ImageSheetPaint* ImageSheetPaint::NewImageSheetPaint(const SharedPtr<ImageSheet>& sheet)
{
	if (!sheet.IsValid() || !sheet->GetTexture().IsValid())
	{
		return nullptr;
	}
	return new ImageSheetPaint(sheet, -1);
}

ImageSheetPaint::ImageSheetPaint(const SharedPtr<ImageSheet>& sheet, int frameIndex) :
	BitmapPaint(sheet->GetTexture()),
	fSheet(sheet),
	fFrameIndex(frameIndex)
{
	SetType(kImageSheet);
}

ImageSheetPaint::~ImageSheetPaint() = default;

Paint* ImageSheetPaint::AsPaint(int kind)
{
	return kImageSheet == kind || kBitmap == kind ? this : nullptr;
}

void ImageSheetPaint::ApplyPaintUVTransformations(VertexArray& coordinates) const
{
	// The base transformation runs first, on unit coordinates; after the frame mapping they are no
	// longer in unit range.
	BitmapPaint::ApplyPaintUVTransformations(coordinates);
	const ImageSheetFrame* frame = GetFrame();
	if (!frame)
	{
		return;
	}
	Vertex2* points = coordinates.WriteAccess();
	for (int32_t i = 0, count = coordinates.Length(); i < count; i++)
	{
		frame->TextureCoordinate(points[i].x, points[i].y);
	}
}

void ImageSheetPaint::SetFrame(int index)
{
	// The index is stored unclamped. One outside the sheet makes GetFrame return null.
	fFrameIndex = index;
	Invalidate(kTextureTransformFlag);
}

const ImageSheetFrame* ImageSheetPaint::GetFrame() const
{
	return fFrameIndex >= 0 ? fSheet->GetFrame(fFrameIndex) : nullptr;
}

int ImageSheetPaint::GetFrameCount() const
{
	return fSheet->GetFrameCount();
}

} // namespace Vyr
