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
	// Whether this frame's update (matrix, bounds, culling, fill vertices) reaches only the
	// object's own state, every part it needs already made, so that it may run beside its
	// siblings' on another thread: no mask, stroke, physics body or extension, no paint,
	// colour or program to prepare. Only for an object marked kIsPlainRect.
	bool UpdatesOnItsOwn(uint8_t parentCumulativeAlpha) const;
};

} // namespace Vyr
