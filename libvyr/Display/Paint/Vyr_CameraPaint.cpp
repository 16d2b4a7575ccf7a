/*
 * Sets up a camera-type paint and marks its texture transform as changed, so the turn from
 * GetTransform can be picked up.
 */
#include "Display/Paint/Vyr_CameraPaint.h"

#include "Display/Geometry/Vyr_Transform.h"

namespace Vyr
{

CameraPaint::CameraPaint(const SharedPtr<TextureResource>& texture) :
	Paint(texture)
{
	SetType(kCamera);
	Invalidate(kTextureTransformFlag);
}

Paint* CameraPaint::AsPaint(int kind)
{
	return kCamera == kind ? this : nullptr;
}

void CameraPaint::GetTransform(Transform& out) const
{
	out.Rotate(90.f);
}

} // namespace Vyr
