// Vyr::RectObject: the shape object over a rectangle path; images, text, snapshots,
// sprites and capture results build on it. Its corner offsets make it projective.
#pragma once

#include "Display/Objects/Vyr_ShapeObject.h"

namespace Vyr
{

class RectPath;

class RectObject : public ShapeObject
{
public:
	static RectObject* NewRect(Vyr_Allocator* allocator, float width, float height);
	// The rectangle of display.newImage, known to scripts as an "ImageObject".
	static RectObject* NewImage(Vyr_Allocator* allocator, float width, float height);

	explicit RectObject(Vyr_Allocator* allocator, RectPath* path);

	// Anchors place the rectangle by its sides, not by where its offset corners went.
	void GetSelfBoundsForAnchor(Rect& rect) const override;
	bool IsProjective() const override;

	RectPath& GetRectPath() const;
};

} // namespace Vyr
