/*
 * Builds the strips for a rounded rectangle centred on its origin. Both the fill and the stroke
 * first subdivide four unit quarter circles around the origin, then scale them by a radius, and
 * last let MoveToCorners push each quarter out to its own corner. fMaxSubdivideDepth is set before
 * a subdivision and put back to 0 after it. The corners use GetEffectiveRadius, so an oversized
 * radius never makes the quarters overlap, and a radius of practically 0 makes the fill fall back
 * to the plain rectangle.
 */
#include "Display/Geometry/Vyr_TesselatorRoundedRect.h"

#include "Display/Geometry/Vyr_Transform.h"

#include <algorithm>
#include <cmath>

namespace Vyr
{

namespace
{

constexpr float kThreshold = 1.1920929e-7f;

} // namespace

TesselatorRoundedRect::TesselatorRoundedRect(float width, float height, float radius) :
	TesselatorRect(width, height),
	fRadius(radius)
{
}

// A rectangle of 100 by 20 with a radius of 30 gets min(30, min(50, 10)) = 10.
float TesselatorRoundedRect::GetEffectiveRadius() const
{
	const float radius = fRadius > 0.f ? fRadius : 0.f;
	return std::min(radius, std::min(fHalfWidth, fHalfHeight));
}

void TesselatorRoundedRect::MoveToCorners(VertexArray& out, int first, int end, float cx, float cy) const
{
	const Vertex2 offsets[4] = {{cx, cy}, {-cx, cy}, {-cx, -cy}, {cx, -cy}};
	// The groups must be equal in size, since a point's place alone picks its corner: of 8 points,
	// 0 and 1 go to the first offset, 2 and 3 to the second. The loop stops at 4 * group, which
	// keeps the offset index below 4.
	const int group = (end - first) / 4;
	Vertex2* points = out.WriteAccess();
	for (int i = first; i < first + 4 * group; i++)
	{
		const Vertex2& offset = offsets[(i - first) / group];
		points[i].x += offset.x;
		points[i].y += offset.y;
	}
}

void TesselatorRoundedRect::GenerateFill(VertexArray& out)
{
	const float r = GetEffectiveRadius();
	if (std::fabs(r) < kThreshold)
	{
		TesselatorRect::GenerateFill(out);
		return;
	}
	const float cx = fHalfWidth - r;
	const float cy = fHalfHeight - r;
	const int first = out.Length();
	fMaxSubdivideDepth = SubdivisionDepth(r);
	for (int k = 0; k < 4; k++)
	{
		// Every quadrant appends the same number of points, as MoveToCorners needs; the {0, 0}
		// becomes the centre of the corner's arc.
		out.Append(kQuadrantPoints[k]);
		out.Append({0, 0});
		SubdivideFill(out, kQuadrantPoints[k], kQuadrantPoints[k + 1], 0);
	}
	fMaxSubdivideDepth = 0;
	Vertex2* points = out.WriteAccess();
	for (int i = first; i < out.Length(); i++)
	{
		points[i].x *= r;
		points[i].y *= r;
	}
	MoveToCorners(out, first, out.Length(), cx, cy);
	// The first two points close the ring at the corner where it began. The other four span the
	// rectangle between the arc centres, and the repeated {cx, cy} joins it to the ring through
	// triangles without area.
	out.Append({fHalfWidth, cy});
	out.Append({cx, cy});
	out.Append({cx, cy});
	out.Append({-cx, cy});
	out.Append({cx, -cy});
	out.Append({-cx, -cy});
}

void TesselatorRoundedRect::GenerateFillTexture(VertexArray& out, const Transform& textureTransform)
{
	const int first = out.Length();
	GenerateFill(out);
	ApplyTextureScale(out, first);
	Vertex2* points = out.WriteAccess();
	// A side of 0 spans nothing: keep its coordinates finite.
	const float width = fHalfWidth > 0.f ? 2.f * fHalfWidth : 1.f;
	const float height = fHalfHeight > 0.f ? 2.f * fHalfHeight : 1.f;
	if (IsIdentityTransform(textureTransform))
	{
		for (int i = first; i < out.Length(); i++)
		{
			// Moves the origin from the centre to the corner: with a width of 100, x = -50 becomes
			// 0 and x = 50 becomes 1.
			points[i].x = (points[i].x + fHalfWidth) / width;
			points[i].y = (points[i].y + fHalfHeight) / height;
		}
		return;
	}
	const Matrix matrix = TextureMatrix(textureTransform, 1.f / width, 1.f / height);
	matrix.Apply(points + first, out.Length() - first);
}

int TesselatorRoundedRect::GetFillVertexCount() const
{
	if (std::fabs(GetEffectiveRadius()) < kThreshold)
	{
		return 4;
	}
	// Must agree with what GenerateFill appends: 8 are the two points that open each quadrant, 6
	// the closing points. A depth of 2 gives 3 * 16 + 14 = 62.
	return ((1 << SubdivisionDepth(GetEffectiveRadius())) - 1) * 16 + 8 + 6;
}

void TesselatorRoundedRect::GenerateStroke(VertexArray& out)
{
	const float r = GetEffectiveRadius();
	const float outer = r + fOuterWidth;
	// A stroke reaching further in than the radius shrinks the inner arc to its centre: a radius
	// of 5 and an inner width of 8 give 0, not -3.
	const float inner = std::max(r - fInnerWidth, 0.f);
	const int first = out.Length();
	fMaxSubdivideDepth = SubdivisionDepth(outer);
	SubdivideStroke(out, kQuadrantPoints[0], kQuadrantPoints[1], 0);
	for (int k = 1; k < 4; k++)
	{
		// This pair ends the previous corner's group, before the next quadrant starts from the
		// same point.
		AppendStrokePair(out, kQuadrantPoints[k]);
		SubdivideStroke(out, kQuadrantPoints[k], kQuadrantPoints[k + 1], 0);
	}
	AppendStrokePair(out, kQuadrantPoints[4]);
	AppendStrokePair(out, kQuadrantPoints[4]);
	fMaxSubdivideDepth = 0;
	ScaleStrokePairs(out, first, out.Length(), inner, outer);
	const float cx = fHalfWidth - r;
	const float cy = fHalfHeight - r;
	const int end = out.Length();
	// The last pair is left out to keep the four groups equal; it takes the first corner's offset
	// below, which closes the stroke.
	MoveToCorners(out, first, end - 2, cx, cy);
	Vertex2* points = out.WriteAccess();
	for (int i = end - 2; i < end; i++)
	{
		points[i].x += cx;
		points[i].y += cy;
	}
}

void TesselatorRoundedRect::GetSelfBounds(Rect& out)
{
	GetCoreBounds(out);
}

int TesselatorRoundedRect::GetStrokeVertexCount() const
{
	return ((1 << SubdivisionDepth(fRadius)) + 1) * 8 + 2;
}

} // namespace Vyr
