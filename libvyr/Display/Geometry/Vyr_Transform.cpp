/*
 * Keeps position, rotation and scales as plain values and derives the matrix from them lazily. A
 * change clears kMatrixValid, and the next GetMatrix rebuilds the matrix and sets the flag again.
 */
#include "Display/Geometry/Vyr_Transform.h"

#include <cfloat>
#include <cmath>

namespace Vyr
{

Transform::Transform() :
	fFlags(kMatrixValid),
	fX(0),
	fY(0),
	fRotation(0),
	fXScale(1),
	fYScale(1)
{
}

void Transform::Reset()
{
	// The assignment below clears all flags, but these two are settings that must outlast a reset.
	uint32_t kept = fFlags & (kReferencePosition | kScriptOffset);
	*this = Transform();
	fFlags |= kept;
}

// False while the matrix is stale, even if the values have returned to their defaults.
bool Transform::IsIdentity() const
{
	return IsValid() && fMatrix.IsIdentity();
}

void Transform::SetScale(bool isNewValue, float sx, float sy)
{
	if (isNewValue)
	{
		fXScale = sx;
		fYScale = sy;
	}
	else
	{
		fXScale *= sx;
		fYScale *= sy;
	}
	Invalidate();
}

void Transform::Rotate(float deltaDegrees)
{
	fRotation += deltaDegrees;
	Invalidate();
}

void Transform::SetProperty(int kind, float value)
{
	float* slot = nullptr;
	switch (kind)
	{
	case kOriginX:
		slot = &fX;
		break;
	case kOriginY:
		slot = &fY;
		break;
	case kScaleX:
		slot = &fXScale;
		break;
	case kScaleY:
		slot = &fYScale;
		break;
	case kRotation:
		slot = &fRotation;
		break;
	default:
		return;
	}
	// A zero scale would make the matrix singular.
	if ((kind == kScaleX || kind == kScaleY) && std::fabs(value) < FLT_EPSILON)
	{
		return;
	}
	// A write that changes nothing keeps the matrix valid and saves a rebuild.
	if (std::fabs(value - *slot) < FLT_EPSILON)
	{
		return;
	}
	*slot = value;
	Invalidate();
}

float Transform::GetProperty(int kind) const
{
	switch (kind)
	{
	case kOriginX:
		return fX;
	case kOriginY:
		return fY;
	case kScaleX:
		return fXScale;
	case kScaleY:
		return fYScale;
	case kRotation:
		return fRotation;
	default:
		return 0;
	}
}

void Transform::SetReferencePosition(bool on)
{
	fFlags = on ? (fFlags | kReferencePosition) : (fFlags & ~kReferencePosition);
}

// The arguments count only when the matrix is stale, so a caller whose anchor or pivot changed
// must call Invalidate first. Scale and rotation act around the pivot: it is moved to the origin
// before them and added back to the position after them.
const Matrix& Transform::GetMatrix(const Vertex2* anchorOffset, const Vertex2* pivot)
{
	if (!IsValid())
	{
		fMatrix.SetIdentity();
		if (anchorOffset)
		{
			fMatrix.Translate(anchorOffset->x, anchorOffset->y);
		}
		if (pivot)
		{
			fMatrix.Translate(-pivot->x, -pivot->y);
		}
		fMatrix.Scale(fXScale, fYScale);
		fMatrix.Rotate(fRotation);
		float x = fX;
		float y = fY;
		// Takes the anchor shift out again: with x = 100, an anchor offset of -50 and no scale or
		// rotation, local 0 lands at -50 + 150 = 100 instead of 50.
		if (anchorOffset && IsReferencePosition())
		{
			x -= anchorOffset->x;
			y -= anchorOffset->y;
		}
		if (pivot)
		{
			x += pivot->x;
			y += pivot->y;
		}
		fMatrix.Translate(x, y);
		fFlags |= kMatrixValid;
	}
	return fMatrix;
}

} // namespace Vyr
