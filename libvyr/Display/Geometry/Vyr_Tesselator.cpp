/*
 * Supplies the arithmetic shared by shapes: halving arcs of the unit circle, widening strokes and
 * mapping texture coordinates. Arcs are subdivided recursively down to fMaxSubdivideDepth, and
 * stroke points are emitted as identical pairs that are scaled apart afterwards, one to each side
 * of the stroke. The shape part adds defaults for fills without indices or resizable bounds, and
 * the texture scaling and matrix that fills can use.
 */
#include "Display/Geometry/Vyr_Tesselator.h"

#include "Display/Geometry/Vyr_Transform.h"

#include <cmath>

namespace Vyr
{

namespace
{

// Widths and texture scales smaller than this in magnitude are treated as zero.
constexpr float kThreshold = 1.1920929e-7f;
constexpr int kMaxDepth = 8;

// 2 cos(pi / 2^(d + 2)): dividing the sum of an arc's ends by it lands on the circle.
constexpr float kMidpointDivisors[kMaxDepth] = {
	1.4142135f,
	1.8477590f,
	1.9615705f,
	1.9903694f,
	1.9975909f,
	1.9993976f,
	1.9998494f,
	1.9999624f,
};

// The divisor fits only arcs halved level times from a quarter. At level 0, (1, 0) and (0, 1) sum
// to (1, 1), and dividing by 1.4142135 gives about (0.707, 0.707), on the unit circle.
Vertex2 Midpoint(Vertex2 a, Vertex2 b, int level)
{
	const float divisor = kMidpointDivisors[level < kMaxDepth ? level : kMaxDepth - 1];
	return Vertex2{(a.x + b.x) / divisor, (a.y + b.y) / divisor};
}

bool IsDefaultTransform(const Transform& transform)
{
	return transform.GetX() == 0.f && transform.GetY() == 0.f && transform.GetRotation() == 0.f && transform.GetXScale() == 1.f && transform.GetYScale() == 1.f;
}

} // namespace

const Vertex2 Tesselator::kQuadrantPoints[5] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};

Tesselator::Tesselator() :
	fMaxSubdivideDepth(0),
	fInnerWidth(0),
	fOuterWidth(0)
{
}

Tesselator::~Tesselator() = default;

void Tesselator::GenerateStrokeTexture(VertexArray& out, int vertexCount)
{
	// Fewer than four vertices get no coordinates. Eight get a pair at u 0, two pairs at 0.5 and a
	// pair at 1.
	if (vertexCount < 4)
	{
		return;
	}
	out.Append({0, 1});
	out.Append({0, 0});
	for (int i = 0; i < (vertexCount - 4) / 2; i++)
	{
		out.Append({0.5f, 1});
		out.Append({0.5f, 0});
	}
	out.Append({1, 1});
	out.Append({1, 0});
}

// Small negatives count as zero; other negatives are ignored.
static bool AcceptsWidth(float width)
{
	// NaN fails both tests, so the previous width stays.
	return width > 0.f || std::fabs(width) < kThreshold;
}

void Tesselator::SetInnerWidth(float width)
{
	if (AcceptsWidth(width))
	{
		fInnerWidth = width > 0.f ? width : 0.f;
	}
}

void Tesselator::SetOuterWidth(float width)
{
	if (AcceptsWidth(width))
	{
		fOuterWidth = width > 0.f ? width : 0.f;
	}
}

void Tesselator::SetWidth(float width)
{
	SetInnerWidth(width * 0.5f);
	SetOuterWidth(width * 0.5f);
}

// Counts the bits of the whole radius, takes one off, and one more above 7. Radius 100 has 7 bits,
// which gives depth 5.
int Tesselator::SubdivisionDepth(float radius)
{
	// NaN and negative radii subdivide like 0; huge ones stop at the deepest level.
	const float clamped = radius > 0.f ? std::fmin(radius, 1048576.f) : 0.f;
	unsigned n = (unsigned)(int)clamped;
	int bits = 0;
	while (n)
	{
		++bits;
		n >>= 1;
	}
	int depth = bits - 1;
	if (clamped > 7.f)
	{
		--depth;
	}
	if (depth < 1)
	{
		depth = 1;
	}
	return depth < kMaxDepth ? depth : kMaxDepth;
}

// Appends each point followed by the centre, but not a itself, which the caller must supply. Above
// the deepest level, mid and b are appended again after the recursion, so depth 1 gives 2 pairs
// and depth 2 gives 6. The repeats form only zero-area triangles, but vertex counts must include
// them.
void Tesselator::SubdivideFill(VertexArray& out, Vertex2 a, Vertex2 b, int level) const
{
	const Vertex2 centre = {0, 0};
	const Vertex2 mid = Midpoint(a, b, level);
	if (level + 1 < fMaxSubdivideDepth)
	{
		SubdivideFill(out, a, mid, level + 1);
		out.Append(mid);
		out.Append(centre);
		SubdivideFill(out, mid, b, level + 1);
	}
	else
	{
		out.Append(mid);
		out.Append(centre);
	}
	out.Append(b);
	out.Append(centre);
}

// Appends pairs for a and the midpoints but never b, so adjoining arcs do not repeat their shared
// point; depth 2 gives 4 pairs. The end of the last arc is left to the caller.
void Tesselator::SubdivideStroke(VertexArray& out, Vertex2 a, Vertex2 b, int level) const
{
	const Vertex2 mid = Midpoint(a, b, level);
	if (level + 1 < fMaxSubdivideDepth)
	{
		SubdivideStroke(out, a, mid, level + 1);
		SubdivideStroke(out, mid, b, level + 1);
	}
	else
	{
		AppendStrokePair(out, a);
		AppendStrokePair(out, mid);
	}
}

void Tesselator::AppendStrokePair(VertexArray& out, Vertex2 point)
{
	out.Append(point);
	out.Append(point);
}

void Tesselator::ScaleStrokePairs(VertexArray& out, int first, int end, float inner, float outer)
{
	Vertex2* points = out.WriteAccess();
	// An odd point at the end of the range has no partner and is left unscaled.
	for (int i = first; i + 1 < end; i += 2)
	{
		points[i].x *= inner;
		points[i].y *= inner;
		points[i + 1].x *= outer;
		points[i + 1].y *= outer;
	}
}

// TesselatorShape

TesselatorShape::TesselatorShape() :
	fTextureScaleX(0),
	fTextureScaleY(0)
{
}

void TesselatorShape::GenerateFillIndices(IndexArray&)
{
}

bool TesselatorShape::SetSelfBounds(float, float)
{
	// False tells ShapePath::SetSelfBounds that nothing changed.
	return false;
}

bool TesselatorShape::HasTextureScale() const
{
	// One usable factor is enough; ApplyTextureScale then reads the other as 1.
	return std::fabs(fTextureScaleX) >= kThreshold || std::fabs(fTextureScaleY) >= kThreshold;
}

void TesselatorShape::ApplyTextureScale(VertexArray& out, int first) const
{
	if (!HasTextureScale())
	{
		return;
	}
	const float sx = std::fabs(fTextureScaleX) < kThreshold ? 1.f : fTextureScaleX;
	const float sy = std::fabs(fTextureScaleY) < kThreshold ? 1.f : fTextureScaleY;
	Vertex2* points = out.WriteAccess();
	for (int i = first; i < out.Length(); i++)
	{
		points[i].x *= sx;
		points[i].y *= sy;
	}
}

Matrix TesselatorShape::TextureMatrix(const Transform& transform, float sx, float sy)
{
	Matrix matrix;
	matrix.Scale(transform.GetXScale() * sx, transform.GetYScale() * sy);
	matrix.Rotate(-transform.GetRotation());
	// The added half moves centred coordinates into the 0 to 1 range: with a default transform and
	// unit scales, (-0.5, 0.5) becomes (0, 1).
	matrix.Translate(transform.GetX() + 0.5f, transform.GetY() + 0.5f);
	return matrix;
}

bool TesselatorShape::IsIdentityTransform(const Transform& transform)
{
	return IsDefaultTransform(transform);
}

} // namespace Vyr
