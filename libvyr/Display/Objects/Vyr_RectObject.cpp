#include "Display/Objects/Vyr_RectObject.h"

#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Geometry/Vyr_TesselatorRect.h"

namespace Vyr
{

RectObject* RectObject::NewRect(Vyr_Allocator* allocator, float width, float height)
{
	return new RectObject(allocator, RectPath::NewRectPath(allocator, width, height));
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

RectPath& RectObject::GetRectPath() const
{
	return static_cast<RectPath&>(GetPath());
}

} // namespace Vyr
