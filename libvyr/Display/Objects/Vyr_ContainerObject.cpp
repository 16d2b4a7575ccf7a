/*
 * Draws a group's children through a mask that follows the group's box, and answers bounds and
 * hits from that box instead of from the children. Initialize makes the mask and its uniform,
 * UpdateTransform writes the matrix into the uniform, and Draw pushes both around the children. A
 * new size travels the same way, through dirty flags to the next update.
 */
#include "Display/Objects/Vyr_ContainerObject.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_TextureBitmap.h"
#include "Renderer/Vyr_Uniform.h"

#include <cfloat>
#include <cmath>

namespace Vyr
{

ContainerObject::ContainerObject(Vyr_Allocator* allocator, StageObject* stage, float width, float height) :
	GroupObject(allocator, stage),
	fClipMask(nullptr),
	fClipUniform(nullptr),
	fWidth(width),
	fHeight(height)
{
	// The default dirty flags do not include this one.
	Invalidate(kContainerFlag);
	SetProperty(kIsAnchorChildren, true);
	SetAnchorFollowsChildren(false);
	SetClassName("ContainerObject");
}

ContainerObject::~ContainerObject()
{
	if (fClipUniform)
	{
		if (GetStage())
		{
			// QueueRelease does nothing without a stage, so off stage the uniform is deleted
			// directly.
			QueueRelease(fClipUniform);
		}
		else
		{
			delete fClipUniform;
		}
	}
	delete fClipMask;
}

void ContainerObject::Initialize(Display& display)
{
	if (fClipMask)
	{
		return;
	}
	fClipMask = new BitmapMask(display.GetTextureFactory().GetContainerMaskTexture(), nullptr, fWidth, fHeight);
	fClipUniform = new Uniform(GetAllocator(), Uniform::kMat3);
	// An earlier update may have passed without a mask; the flag makes the next one fill the new
	// uniform even if the transform has not changed.
	Invalidate(kContainerFlag);
}

bool ContainerObject::UpdateTransform(const Matrix& parentToContent)
{
	bool changed = GroupObject::UpdateTransform(parentToContent);
	if ((changed || IsDirty(kContainerFlag)) && fClipMask)
	{
		Transform& maskTransform = fClipMask->GetTransform();
		// The mask's offset is built afresh on each pass, so that offsets do not add up.
		maskTransform.Reset();
		if (!ShouldOffsetWithAnchor() && !(std::fabs(GetAnchorX() - 0.5f) < FLT_EPSILON && std::fabs(GetAnchorY() - 0.5f) < FLT_EPSILON))
		{
			Vertex2 offset = GetAnchorOffset();
			maskTransform.Translate(offset.x, offset.y);
		}
		// The box lands on the opaque centre of the mask texture, 0.25 to 0.75.
		Matrix toUnit = MaskTextureMatrix(GetStageMatrix(), *fClipMask);
		// Scaling must come before the shift: the box's edges at 0 and 1 become 0 and 0.5, then
		// 0.25 and 0.75.
		toUnit.Scale(0.5f, 0.5f);
		toUnit.Translate(0.25f, 0.25f);
		toUnit.ToMat3(fClipUniform->GetData());
	}
	return changed;
}

void ContainerObject::Draw(Renderer& renderer) const
{
	if (!ShouldDraw() || fWidth <= 0 || fHeight <= 0)
	{
		return;
	}
	if (!fClipMask)
	{
		// Before Initialize the children are drawn without clipping.
		GroupObject::Draw(renderer);
		return;
	}
	renderer.PushMask(fClipMask->GetTexture(), fClipUniform);
	GroupObject::Draw(renderer);
	renderer.PopMask();
}

void ContainerObject::GetSelfBoundsForAnchor(Rect& rect) const
{
	rect = Rect(fWidth * 0.5f, fHeight * 0.5f);
}

void ContainerObject::GetSelfBounds(Rect& rect) const
{
	rect = Rect(fWidth * 0.5f, fHeight * 0.5f);
	if (!ShouldOffsetWithAnchor() &&
		!(std::fabs(GetAnchorX() - 0.5f) < FLT_EPSILON && std::fabs(GetAnchorY() - 0.5f) < FLT_EPSILON))
	{
		// With width 100 and anchor 0 the shift is +50, so the box runs from 0 to 100 instead of
		// -50 to 50.
		rect.Translate(-fWidth * (GetAnchorX() - 0.5f), -fHeight * (GetAnchorY() - 0.5f));
	}
}

bool ContainerObject::HitTest(float contentX, float contentY)
{
	// The cached bounds may be older than the last move or resize.
	UpdateStageBounds();
	return GetCachedStageBounds().HitTest(contentX, contentY);
}

void ContainerObject::SetSelfBounds(float width, float height)
{
	if (std::fabs(width - fWidth) < FLT_EPSILON && std::fabs(height - fHeight) < FLT_EPSILON)
	{
		return;
	}
	// A negative side keeps its old value: (-1, 50) changes only the height. Zero is accepted, and
	// Draw then shows nothing.
	if (width >= 0)
	{
		fWidth = width;
	}
	if (height >= 0)
	{
		fHeight = height;
	}
	if (fClipMask)
	{
		fClipMask->SetContentSize(fWidth, fHeight);
	}
	GetTransformRef().Invalidate();
	// The container flag has the mask matrix rebuilt for the new size even when the stage matrix
	// comes out the same.
	Invalidate(kStageMatrixFlag | kContainerFlag);
}

} // namespace Vyr
