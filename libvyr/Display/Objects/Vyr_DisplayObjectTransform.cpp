// The display object's geometry: its transform and the per-frame matrix update, anchors
// and legacy reference points, geometric properties, bounds in content space, and point
// conversion between local and content space.
#include "Display/Objects/Vyr_DisplayObject.h"

#include "Core/Vyr_Log.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Objects/Vyr_DisplayObjectExtensions.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_StageObject.h"

#include "Physics/Vyr_PhysicsBody.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Lua/Vyr_MRuntime.h"


#include <cfloat>
#include <cmath>

namespace Vyr
{

namespace
{

bool IsTiny(float value)
{
	return std::fabs(value) < FLT_EPSILON;
}

} // namespace

bool DisplayObject::UpdateTransform(const Matrix& parentToContent)
{
	if (!ShouldUpdate() || !IsDirty(kStageMatrixFlag))
	{
		return false;
	}
	fStageMatrix = parentToContent;
	fStageMatrix.Concat(GetLocalMatrix());
	DidUpdateTransform(fStageMatrix);
	ClearDirty(kStageMatrixFlag);
	// Vertices and the mask's texture matrix are in content space: both follow the matrix.
	Invalidate(kGeometryFlag | kMaskFlag);
	SetDirty(kStageBoundsFlag);
	return true;
}

void DisplayObject::Scale(float sx, float sy, bool isNewValue)
{
	if (!isNewValue && IsTiny(sx - 1.0f) && IsTiny(sy - 1.0f))
	{
		return;
	}
	fTransform.SetScale(isNewValue, sx, sy);
	Invalidate(kTransformFlags);
}

void DisplayObject::Rotate(float deltaDegrees)
{
	if (IsTiny(deltaDegrees))
	{
		return;
	}
	fTransform.Rotate(deltaDegrees);
	if (fExtensions)
	{
		MoveBody(true);
	}
	Invalidate(kTransformFlags);
}

void DisplayObject::MoveBody(bool withRotation)
{
	MPhysicsBody* body = fExtensions ? fExtensions->GetBody() : nullptr;
	if (!body || IsProperty(kIsUpdatingFromPhysics))
	{
		return;
	}
	StageObject* stage = GetStage();
	if (!stage)
	{
		return;
	}
	// A locked world is in its step; the body follows the object at the next move instead.
	const PhysicsWorld& world = stage->GetDisplay().GetRuntime().GetPhysicsWorld();
	if (world.IsLocked())
	{
		return;
	}
	float scale = world.GetPixelsPerMeter();
	// A pure translation keeps the body's own angle, which the simulation may have turned.
	float angle = withRotation ? float(double(fTransform.GetRotation()) * M_PI / 180.0) : body->GetAngle();
	body->Wake();
	body->SetTransform(fTransform.GetX() / scale, fTransform.GetY() / scale, angle);
}

// width and height are reached by scaling, as the object's own bounds stay its geometry's;
// values of 0 or below leave that side alone.
void DisplayObject::SetSelfBounds(float width, float height)
{
	Rect bounds;
	if (width > 0)
	{
		GetSelfBounds(bounds);
		float w = bounds.IsEmpty() ? 0.0f : bounds.Width();
		if (!IsTiny(width) && !IsTiny(w))
		{
			Scale(width / w, 1, false);
		}
	}
	if (height > 0)
	{
		GetSelfBounds(bounds);
		float h = bounds.IsEmpty() ? 0.0f : bounds.Height();
		if (!IsTiny(height) && !IsTiny(h))
		{
			Scale(1, height / h, false);
		}
	}
}

bool DisplayObject::ShouldOffsetWithAnchor() const
{
	return !(IsTiny(fAnchorOffsetX) && IsTiny(fAnchorOffsetY));
}

void DisplayObject::SetAnchorX(float value)
{
	SetAnchorOffset(fAnchorOffsetX, value);
}

void DisplayObject::SetAnchorY(float value)
{
	SetAnchorOffset(fAnchorOffsetY, value);
}

void DisplayObject::SetAnchorOffset(float& offset, float value)
{
	const float newOffset = value - 0.5f;
	if (IsTiny(newOffset - offset))
	{
		return;
	}
	offset = newOffset;
	// The cached local matrix holds the old anchor offset.
	fTransform.Invalidate();
	Invalidate(kStageMatrixFlag | kStageBoundsFlag);
}

void DisplayObject::SetReferencePoint(int index)
{
	static const float kOffsets[9][2] = {
		{0, 0}, {-0.5f, -0.5f}, {0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}, {-0.5f, 0.5f},
		{-0.5f, 0}};
	// Rows are anchor offsets from the centre, in the constants' order; unknown indexes centre.
	int row = (index >= 1 && index <= 8) ? index : 0;
	SetProperty(kIsUsingReferencePoint, true);
	SetAnchorX(kOffsets[row][0] + 0.5f);
	SetAnchorY(kOffsets[row][1] + 0.5f);
}

void DisplayObject::ResetReferencePoint()
{
	SetAnchorX(0.5f);
	SetAnchorY(0.5f);
	SetProperty(kIsUsingReferencePoint, false);
}

Vertex2 DisplayObject::GetAnchorOffset() const
{
	Rect bounds;
	GetSelfBoundsForAnchor(bounds);
	if (bounds.IsEmpty())
	{
		return {0, 0};
	}
	return {-(bounds.xMin + GetAnchorX() * bounds.Width()), -(bounds.yMin + GetAnchorY() * bounds.Height())};
}

Matrix DisplayObject::GetLocalMatrix() const
{
	Vertex2 anchor = {0, 0};
	Vertex2 pivot = {0, 0};
	bool offsets = ShouldOffsetWithAnchor();
	// A valid transform keeps the anchor offset it was built with; only a stale one needs it.
	if (offsets && !fTransform.IsValid())
	{
		anchor = GetAnchorOffset();
	}
	bool pivots = GetPivotOffset(pivot.x, pivot.y);
	return fTransform.GetMatrix(offsets ? &anchor : nullptr, pivots ? &pivot : nullptr);
}

const DisplayObject* DisplayObject::TopOfTree() const
{
	const DisplayObject* object = this;
	while (!object->IsProperty(kIsRenderedOffscreen) && object->GetParent())
	{
		object = object->GetParent();
	}
	return object;
}

namespace
{

// Pushes a stale stage matrix down from the top of the tree to the object.
void PushStageMatrixDown(DisplayObject& object, const DisplayObject* top)
{
	if (&object == top || !object.GetParent())
	{
		return;
	}
	PushStageMatrixDown(*object.GetParent(), top);
	if (object.GetParent()->IsDirty(DisplayObject::kStageMatrixFlag))
	{
		object.Invalidate(DisplayObject::kStageMatrixFlag);
	}
}

} // namespace

// Asked between frames (by scripts, hit tests, captures), before the update has brought the
// matrices up to date: bounds are current only when no ancestor moved since.
const Rect& DisplayObject::StageBounds()
{
	bool current = !IsDirty(kStageBoundsFlag);
	if (current && !IsProperty(kIsRenderedOffscreen))
	{
		for (const DisplayObject* ancestor = fParent; ancestor; ancestor = ancestor->GetParent())
		{
			if (ancestor->IsDirty(kStageMatrixFlag))
			{
				current = false;
				break;
			}
			if (ancestor->IsProperty(kIsRenderedOffscreen))
			{
				break;
			}
		}
	}
	if (current)
	{
		return fStageBounds;
	}

	Rect bounds;
	GetSelfBounds(bounds);
	if (fMask && IsHitTestMasked())
	{
		Rect maskBounds;
		fMask->GetSelfBounds(maskBounds);
		bounds.Intersect(maskBounds);
	}
	PushStageMatrixDown(*this, TopOfTree());

	if (!IsDirty(kStageMatrixFlag))
	{
		fStageMatrix.TransformBounds(bounds);
	}
	else
	{
		// Up the tree through local matrices until an ancestor whose stage matrix holds.
		float dx = 0;
		float dy = 0;
		if (GetTrimmedFrameOffset(dx, dy, false))
		{
			bounds.Translate(dx, dy);
		}
		GetLocalMatrix().TransformBounds(bounds);
		const DisplayObject* object = this;
		while (!object->IsProperty(kIsRenderedOffscreen) && object->GetParent())
		{
			object = object->GetParent();
			if (!object->IsDirty(kStageMatrixFlag))
			{
				object->GetStageMatrix().TransformBounds(bounds);
				break;
			}
			object->GetLocalMatrix().TransformBounds(bounds);
		}
	}
	fStageBounds = bounds;
	ClearDirty(kStageBoundsFlag);
	return fStageBounds;
}

void DisplayObject::UpdateStageBounds()
{
	if (!IsDirty(kStageBoundsFlag))
	{
		return;
	}
	Rect bounds;
	GetSelfBounds(bounds);
	if (fMask && IsHitTestMasked())
	{
		Rect maskBounds;
		fMask->GetSelfBounds(maskBounds);
		bounds.Intersect(maskBounds);
	}
	fStageMatrix.TransformBounds(bounds);
	fStageBounds = bounds;
	ClearDirty(kStageBoundsFlag);
}

float DisplayObject::GetGeometricProperty(int kind) const
{
	Rect bounds;
	switch (kind)
	{
	case kOriginX:
	case kOriginY:
	case kScaleX:
	case kScaleY:
	case kRotation:
		return fTransform.GetProperty(kind);
	case kWidth:
	case kHeight:
		GetSelfBounds(bounds);
		break;
	case kContentWidth:
	case kContentHeight:
		bounds = const_cast<DisplayObject*>(this)->StageBounds();
		break;
	default:
		return 0;
	}
	if (bounds.IsEmpty())
	{
		return 0;
	}
	return (kind == kWidth || kind == kContentWidth) ? bounds.Width() : bounds.Height();
}

namespace
{

// Content units (or degrees) beyond which a body's position overflows the solver.
constexpr float kMaxBodyCoordinate = 1.0e15f;

} // namespace

void DisplayObject::SetGeometricProperty(int kind, float value)
{
	// The commonest write, as the cases below would make it.
	if ((kind == kOriginX || kind == kOriginY) && MoveWithoutBody(kind == kOriginX, value))
	{
		return;
	}
	switch (kind)
	{
	case kOriginX:
	case kOriginY:
	case kRotation:
	{
		const float old = fTransform.GetProperty(kind);
		if (value == old)
		{
			break;
		}
		// A body cannot be put where no number is, nor so far that its solver's arithmetic
		// overflows: it would stop on it mid-step.
		if (fExtensions && fExtensions->GetBody() && !(std::fabs(value) <= kMaxBodyCoordinate))
		{
			Vyr_Log("WARNING: a physics body stays where it is when its object is given a position that is not "
					"finite or beyond %g (%s = %g)\n",
				double(kMaxBodyCoordinate), kind == kRotation ? "rotation" : (kind == kOriginX ? "x" : "y"),
				double(value));
			break;
		}
		// From a position that is not finite no difference leads back: the value is set.
		if (!std::isfinite(old) && std::isfinite(value))
		{
			fTransform.SetProperty(kind, value);
			if (fExtensions)
			{
				MoveBody(kind == kRotation);
			}
			Invalidate(kTransformFlags);
		}
		else if (kind == kRotation)
		{
			Rotate(value - old);
		}
		else
		{
			Translate(kind == kOriginX ? value - old : 0, kind == kOriginY ? value - old : 0);
		}
		break;
	}
	case kScaleX:
	case kScaleY:
		fTransform.SetProperty(kind, value);
		Invalidate(kGeometryFlag | kStageMatrixFlag | kMaskFlag);
		break;
	case kWidth:
		SetSelfBounds(value, -1);
		break;
	case kHeight:
		SetSelfBounds(-1, value);
		break;
	default:
		break;
	}
}

void DisplayObject::LocalToContent(Vertex2& point) const
{
	float dx = 0;
	float dy = 0;
	if (GetTrimmedFrameOffset(dx, dy, false))
	{
		point.x += dx;
		point.y += dy;
	}
	for (const DisplayObject* object = this; object; object = object->GetParent())
	{
		object->GetLocalMatrix().Apply(point);
		if (object->IsProperty(kIsRenderedOffscreen))
		{
			break;
		}
	}
}

bool DisplayObject::ContentToLocal(Vertex2& point) const
{
	Matrix toContent;
	for (const DisplayObject* object = this; object; object = object->GetParent())
	{
		toContent.Prepend(object->GetLocalMatrix());
		if (object->IsProperty(kIsRenderedOffscreen))
		{
			break;
		}
	}
	Matrix inverse;
	toContent.Invert(inverse);
	inverse.Apply(point);
	float dx = 0;
	float dy = 0;
	bool trimmed = GetTrimmedFrameOffset(dx, dy, false);
	if (trimmed)
	{
		point.x -= dx;
		point.y -= dy;
	}
	return trimmed;
}

void DisplayObject::SetTransform(const Transform& transform)
{
	// Whether scripts' x and y are offset is the object's, not the copied transform's.
	const bool offset = fTransform.IsScriptOffset();
	fTransform = transform;
	fTransform.SetScriptOffset(offset);
	fTransform.Invalidate();
	Invalidate(kStageMatrixFlag);
}

} // namespace Vyr
