// Vyr::Transform: a display object's position, rotation and scales with the local
// matrix built from them on demand.
#pragma once

#include "Display/Geometry/Vyr_Matrix.h"

#include <cstdint>

namespace Vyr
{

class Transform
{
public:
	enum Property
	{
		kOriginX = 0,
		kOriginY,
		kScaleX,
		kScaleY,
		kRotation,
	};

	Transform();

	void Reset();
	bool IsIdentity() const;
	bool IsValid() const { return (fFlags & kMatrixValid) != 0; }

	// Inline: every write of x or y from a script comes here.
	void Translate(float dx, float dy)
	{
		fX += dx;
		fY += dy;
		Invalidate();
	}
	void Invalidate() { fFlags &= ~kMatrixValid; }
	void SetScale(bool isNewValue, float sx, float sy);
	void Rotate(float deltaDegrees);
	void SetProperty(int kind, float value);
	float GetProperty(int kind) const;
	void SetReferencePosition(bool on);
	bool IsReferencePosition() const { return (fFlags & kReferencePosition) != 0; }
	// Kept by the owner: scripts' x and y are offset by the anchor (a legacy reference point).
	// Beside the position, so that a script's read of x finds it on the line it reads.
	void SetScriptOffset(bool on) { fFlags = on ? (fFlags | kScriptOffset) : (fFlags & ~kScriptOffset); }
	bool IsScriptOffset() const { return (fFlags & kScriptOffset) != 0; }

	// Rebuilds the matrix when it was dropped; either vector may be null.
	const Matrix& GetMatrix(const Vertex2* anchorOffset, const Vertex2* pivot);

	float GetX() const { return fX; }
	float GetY() const { return fY; }
	float GetRotation() const { return fRotation; }
	float GetXScale() const { return fXScale; }
	float GetYScale() const { return fYScale; }

private:
	enum : uint32_t
	{
		kMatrixValid = 0x1,
		kReferencePosition = 0x2,
		kScriptOffset = 0x4,
	};

	// The flags and the position first: a script's read or write of x or y touches only
	// these, and its owner keeps them on the line of what else a write touches.
	uint32_t fFlags;
	float fX;
	float fY;
	float fRotation;
	float fXScale;
	float fYScale;
	Matrix fMatrix;
};

} // namespace Vyr
