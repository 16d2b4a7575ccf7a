/*
 * Builds a rectangle centred on the origin, optionally distorted by an offset on each corner
 * coordinate. Half sizes and offsets feed GetStripCorners, which supplies the fill, the bounds and
 * the projective factors in one shared vertex order. Fill and texture passes both refresh those
 * factors when corners are displaced, so neither relies on the other having run. The stroke has a
 * fixed ten-vertex form for the plain rectangle and hands a distorted one to TesselatorLine.
 */
#include "Display/Geometry/Vyr_TesselatorRect.h"

#include "Display/Geometry/Vyr_TesselatorLine.h"
#include "Display/Geometry/Vyr_Transform.h"

#include <cmath>

namespace Vyr
{

namespace
{

constexpr float kThreshold = 1.1920929e-7f;

float Distance(Vertex2 a, Vertex2 b)
{
	return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// The sizes start at zero because SetSelfBounds leaves them alone when a value is rejected.
TesselatorRect::TesselatorRect(float width, float height) :
	fHalfWidth(0),
	fHalfHeight(0),
	fCornerFlags(0),
	fCorners(nullptr)
{
	SetSelfBounds(width, height);
}

TesselatorRect::~TesselatorRect()
{
	delete fCorners;
}

// Without stored offsets a shared table of zeros is returned, so callers need no null test.
const float* TesselatorRect::Offsets() const
{
	static const float kNone[kCornerOffsetCount] = {};
	return fCorners ? fCorners->fOffsets : kNone;
}

bool TesselatorRect::SetSelfBounds(float width, float height)
{
	SetWidth(width);
	SetHeight(height);
	return true;
}

void TesselatorRect::SetWidth(float width)
{
	// Negative, NaN and infinite widths are ignored and the previous one stays.
	if (width >= 0.f && std::isfinite(width))
	{
		fHalfWidth = width * 0.5f;
	}
}

void TesselatorRect::SetHeight(float height)
{
	if (height >= 0.f && std::isfinite(height))
	{
		fHalfHeight = height * 0.5f;
	}
}

void TesselatorRect::SetCornerOffset(int index, float value)
{
	if (index < 0 || index >= kCornerOffsetCount)
	{
		return;
	}
	if (!fCorners)
	{
		// Storing zero where nothing is stored changes nothing, so the allocation is avoided.
		if (0.f == value)
		{
			return;
		}
		fCorners = new Corners();
	}
	fCorners->fOffsets[index] = value;
	const uint8_t bit = (uint8_t)(1u << index);
	// The flag is cleared for tiny values, though the value itself is kept.
	if (std::fabs(value) < kThreshold)
	{
		fCornerFlags &= (uint8_t)~bit;
	}
	else
	{
		fCornerFlags |= bit;
	}
}

float TesselatorRect::GetCornerOffset(int index) const
{
	return index >= 0 && index < kCornerOffsetCount ? Offsets()[index] : 0.f;
}

// Offsets are numbered around the perimeter but the strip zigzags, so corner 4 comes before corner
// 3. A plain 100 by 50 rectangle gives (-50,-25) (-50,25) (50,-25) (50,25).
void TesselatorRect::GetStripCorners(Vertex2 out[4]) const
{
	const float* o = Offsets();
	out[0] = {-fHalfWidth + o[kX1], -fHalfHeight + o[kY1]};
	out[1] = {-fHalfWidth + o[kX2], fHalfHeight + o[kY2]};
	out[2] = {fHalfWidth + o[kX4], -fHalfHeight + o[kY4]};
	out[3] = {fHalfWidth + o[kX3], fHalfHeight + o[kY3]};
}

void TesselatorRect::GenerateFill(VertexArray& out)
{
	Vertex2 corners[4];
	GetStripCorners(corners);
	for (const Vertex2& corner : corners)
	{
		out.Append(corner);
	}
	// The writer reads the factors with the positions, even when no texture pass runs.
	if (HasCornerOffsets())
	{
		ComputeProjectiveFactors();
	}
}

void TesselatorRect::ComputeProjectiveFactors()
{
	Vertex2 v[4];
	GetStripCorners(v);
	if (!fCorners)
	{
		return;
	}
	float* q = fCorners->fQ;
	for (int i = 0; i < 4; i++)
	{
		q[i] = 1.f;
	}
	// The diagonals run from strip vertex 0 to 3 and from 1 to 2.
	const float d1x = v[3].x - v[0].x, d1y = v[3].y - v[0].y;
	const float d2x = v[2].x - v[1].x, d2y = v[2].y - v[1].y;
	const float denominator = d1x * d2y - d1y * d2x;
	if (std::fabs(denominator) < kThreshold)
	{
		return;
	}
	// Finds where the diagonals cross, as a fraction t along the first. Corners (-1,-1) (-2,1)
	// (1,-1) (2,1) give t = 1/3 and the crossing (0,-1/3).
	const float t = ((v[1].x - v[0].x) * d2y - (v[1].y - v[0].y) * d2x) / denominator;
	const Vertex2 centre = {v[0].x + d1x * t, v[0].y + d1y * t};
	float d[4];
	for (int i = 0; i < 4; i++)
	{
		d[i] = Distance(v[i], centre);
	}
	for (int i = 0; i < 4; i++)
	{
		// 3 - i is the other end of the same diagonal. In that example corner 0 is half as far
		// from the crossing as corner 3, so their factors are 1.5 and 3. In a parallelogram each
		// factor is 2.
		const float opposite = d[3 - i];
		// A corner on the crossing (a folded quad) has no usable ratio.
		if (opposite > kThreshold && std::isfinite(d[i] / opposite))
		{
			q[i] = d[i] / opposite + 1.f;
		}
	}
}

void TesselatorRect::GenerateFillTexture(VertexArray& out, const Transform& textureTransform)
{
	const int first = out.Length();
	// Same order as GetStripCorners, so coordinates pair with positions.
	out.Append({0, 0});
	out.Append({0, 1});
	out.Append({1, 0});
	out.Append({1, 1});
	const bool identity = IsIdentityTransform(textureTransform);
	if (!identity || HasTextureScale())
	{
		Vertex2* points = out.WriteAccess() + first;
		for (int i = 0; i < 4; i++)
		{
			// Centring on the origin makes scale and rotation pivot on the texture's middle; the
			// loop at the end moves it back.
			points[i].x -= 0.5f;
			points[i].y -= 0.5f;
		}
		ApplyTextureScale(out, first);
		points = out.WriteAccess() + first;
		if (!identity)
		{
			Matrix matrix;
			matrix.Scale(textureTransform.GetXScale(), textureTransform.GetYScale());
			matrix.Rotate(-textureTransform.GetRotation());
			matrix.Translate(textureTransform.GetX(), textureTransform.GetY());
			matrix.Apply(points, 4);
		}
		for (int i = 0; i < 4; i++)
		{
			points[i].x += 0.5f;
			points[i].y += 0.5f;
		}
	}
	if (HasCornerOffsets())
	{
		ComputeProjectiveFactors();
	}
}

void TesselatorRect::GenerateStroke(VertexArray& out)
{
	const float a = fInnerWidth;
	const float b = fOuterWidth;
	const float hw = fHalfWidth;
	const float hh = fHalfHeight;
	const float* o = Offsets();
	if (HasCornerOffsets())
	{
		VertexArray corners(out.Allocator());
		corners.Reserve(4);
		// Perimeter order, not strip order. The first side runs towards +y, whose normal is +x, so
		// the inner width falls inside the rectangle.
		corners.Append({-hw + o[kX1], -hh + o[kY1]});
		corners.Append({-hw + o[kX2], hh + o[kY2]});
		corners.Append({hw + o[kX3], hh + o[kY3]});
		corners.Append({hw + o[kX4], -hh + o[kY4]});
		TesselatorLine line(corners, TesselatorLine::kClosed);
		line.SetInnerWidth(a);
		line.SetOuterWidth(b);
		line.GenerateStroke(out);
		return;
	}
	// Pairs of inner and outer corners: half sizes 50 and 25 with both widths 2 start at (-48,-23)
	// and (-52,-27). The first pair is repeated at the end to close the ring.
	out.Append({a - hw, a - hh});
	out.Append({-hw - b, -hh - b});
	out.Append({a - hw, hh - a});
	out.Append({-hw - b, hh + b});
	out.Append({hw - a, hh - a});
	out.Append({hw + b, hh + b});
	out.Append({hw - a, a - hh});
	out.Append({hw + b, -hh - b});
	out.Append({a - hw, a - hh});
	out.Append({-hw - b, -hh - b});
}

void TesselatorRect::GetSelfBounds(Rect& out)
{
	// Displaced corners can only enlarge the plain bounds: with half width 50, an x offset of 10
	// on corner 3 gives 60, while -10 leaves 50.
	GetCoreBounds(out);
	if (HasCornerOffsets())
	{
		Vertex2 corners[4];
		GetStripCorners(corners);
		for (const Vertex2& corner : corners)
		{
			out.Union(corner.x, corner.y);
		}
	}
}

void TesselatorRect::GetCoreBounds(Rect& out) const
{
	out = Rect(-fHalfWidth, -fHalfHeight, fHalfWidth, fHalfHeight);
}

} // namespace Vyr
