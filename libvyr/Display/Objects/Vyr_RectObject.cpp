/*
 * Builds shapes over a rectangle path and answers questions about them from the path's tesselator,
 * which knows both the core rectangle and any corner offsets. The same path helps decide whether a
 * frame update can stay within the object.
 */
#include "Display/Objects/Vyr_RectObject.h"

#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"

namespace Vyr
{

RectObject* RectObject::NewRect(Vyr_Allocator* allocator, float width, float height)
{
	auto* rect = new RectObject(allocator, RectPath::NewRectPath(allocator, width, height));
	// Subclasses, which update more than this class does, never come through here.
	rect->SetProperty(kIsPlainRect, true);
	return rect;
}

RectObject* RectObject::NewImage(Vyr_Allocator* allocator, float width, float height)
{
	RectObject* image = NewRect(allocator, width, height);
	image->SetClassName("ImageObject");
	return image;
}

RectObject::RectObject(Vyr_Allocator* allocator, RectPath* path) :
	ShapeObject(allocator, path)
{
}

void RectObject::GetSelfBoundsForAnchor(Rect& rect) const
{
	GetRectPath().GetRectTesselator()->GetCoreBounds(rect);
}

bool RectObject::IsProjective() const
{
	return GetRectPath().GetRectTesselator()->HasCornerOffsets();
}

bool RectObject::UpdatesOnItsOwn(uint8_t parentCumulativeAlpha) const
{
	// Masking these four bits out leaves the dirty work that reaches further; if any of it
	// remains, the answer is false.
	constexpr uint16_t kOwnFlags = kGeometryFlag | kStageMatrixFlag | kStageBoundsFlag | kSpareFlag;
	return 0 == (GetDirtyFlags() & ~kOwnFlags) && !IsProperty(kIsRenderedOffscreen) && !GetMask() &&
		!GetExtensions() && !GetStrokeData() && CumulativeAlphaUnder(parentCumulativeAlpha) == GetCumulativeAlpha() &&
		GetRectPath().UpdatesInPlace();
}

RectPath& RectObject::GetRectPath() const
{
	// The cast relies on the constructor, which accepts nothing but a RectPath.
	return static_cast<RectPath&>(GetPath());
}

} // namespace Vyr
