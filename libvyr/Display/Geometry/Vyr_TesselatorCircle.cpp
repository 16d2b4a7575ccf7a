/*
 * Builds a circle's vertices at unit size and scales them afterwards. Fill positions and texture
 * coordinates start from the same unit points, so they match vertex for vertex, while the stroke
 * emits unit ring pairs and gives the two rings their radii last. The generators append to out and
 * remember its starting length, so vertices already there keep their values.
 */
#include "Display/Geometry/Vyr_TesselatorCircle.h"

#include "Display/Geometry/Vyr_Transform.h"

#include <cmath>

namespace Vyr
{

TesselatorCircle::TesselatorCircle(float radius) :
	fRadius(0)
{
	SetRadius(radius);
}

void TesselatorCircle::SetRadius(float radius)
{
	fRadius = radius > 0.f && std::isfinite(radius) ? radius : 0.f;
}

void TesselatorCircle::AppendUnitFill(VertexArray& out)
{
	// The depth follows the real radius although the points are unit size, and must be set before
	// the SubdivideFill calls.
	fMaxSubdivideDepth = SubdivisionDepth(fRadius);
	out.Append(kQuadrantPoints[0]);
	out.Append({0, 0});
	for (int k = 0; k < 4; k++)
	{
		SubdivideFill(out, kQuadrantPoints[k], kQuadrantPoints[k + 1], 0);
	}
	fMaxSubdivideDepth = 0;
}

void TesselatorCircle::GenerateFill(VertexArray& out)
{
	const int first = out.Length();
	AppendUnitFill(out);
	Vertex2* points = out.WriteAccess();
	for (int i = first; i < out.Length(); i++)
	{
		points[i].x *= fRadius;
		points[i].y *= fRadius;
	}
}

void TesselatorCircle::GenerateFillTexture(VertexArray& out, const Transform& textureTransform)
{
	const int first = out.Length();
	AppendUnitFill(out);
	ApplyTextureScale(out, first);
	Vertex2* points = out.WriteAccess();
	if (IsIdentityTransform(textureTransform))
	{
		for (int i = first; i < out.Length(); i++)
		{
			// Maps -1..1 to 0..1: x = -0.5 becomes 0.25.
			points[i].x = (points[i].x + 1.f) * 0.5f;
			points[i].y = (points[i].y + 1.f) * 0.5f;
		}
		return;
	}
	const Matrix matrix = TextureMatrix(textureTransform, 0.5f, 0.5f);
	matrix.Apply(points + first, out.Length() - first);
}

int TesselatorCircle::GetFillVertexCount() const
{
	return ((1 << SubdivisionDepth(fRadius)) - 1) * 16 + 2;
}

void TesselatorCircle::GenerateStroke(VertexArray& out)
{
	const float outer = fRadius + fOuterWidth;
	// Radius 3 with inner width 5 gives 0, not -2, so the inner ring cannot turn inside out.
	const float inner = std::fmax(fRadius - fInnerWidth, 0.f);
	const int first = out.Length();
	fMaxSubdivideDepth = SubdivisionDepth(outer);
	for (int k = 0; k < 4; k++)
	{
		SubdivideStroke(out, kQuadrantPoints[k], kQuadrantPoints[k + 1], 0);
	}
	AppendStrokePair(out, kQuadrantPoints[4]);
	fMaxSubdivideDepth = 0;
	ScaleStrokePairs(out, first, out.Length(), inner, outer);
}

void TesselatorCircle::GetSelfBounds(Rect& out)
{
	out = Rect(-fRadius, -fRadius, fRadius, fRadius);
}

int TesselatorCircle::GetStrokeVertexCount() const
{
	return (1 << SubdivisionDepth(fRadius)) * 8 + 2;
}

} // namespace Vyr
