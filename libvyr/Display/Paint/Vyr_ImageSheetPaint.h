// Vyr::ImageSheetPaint: a bitmap paint over an image sheet's texture that shows one of its
// frames; it keeps the sheet alive while it lives.
#pragma once

#include "Display/Paint/Vyr_BitmapPaint.h"

namespace Vyr
{

class ImageSheet;
struct ImageSheetFrame;

class ImageSheetPaint : public BitmapPaint
{
public:
	// The frame index is clamped to the sheet's frames; null for a sheet without texture.
	static ImageSheetPaint* NewImageSheetPaint(const SharedPtr<ImageSheet>& sheet, int frameIndex);
	// No frame chosen yet (index -1): a sprite sets one.
	static ImageSheetPaint* NewImageSheetPaint(const SharedPtr<ImageSheet>& sheet);

	~ImageSheetPaint() override;

	Paint* AsPaint(int kind) override;
	const MLuaUserdataAdapter& GetAdapter() const override;
	// Maps unit coordinates into the current frame's rectangle of the sheet texture.
	void ApplyPaintUVTransformations(VertexArray& coordinates) const override;

	// Rebuilds the texture coordinates for the new frame.
	void SetFrame(int index);
	int GetFrameIndex() const { return fFrameIndex; }
	// Null for a negative index.
	const ImageSheetFrame* GetFrame() const;
	int GetFrameCount() const;
	const SharedPtr<ImageSheet>& GetSheet() const { return fSheet; }

private:
	ImageSheetPaint(const SharedPtr<ImageSheet>& sheet, int frameIndex);

	SharedPtr<ImageSheet> fSheet;
	int fFrameIndex;
};

} // namespace Vyr
