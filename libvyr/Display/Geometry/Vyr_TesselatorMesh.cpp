// The mesh's outline: strips and fans are walked around their rim; triangle lists lose
// their shared edges and the rest is chained into loops or lines, all stroked into one
// strip with degenerate triangles between the pieces.
#include "Display/Geometry/Vyr_TesselatorMesh.h"

#include "Display/Geometry/Vyr_TesselatorLine.h"
#include "Display/Geometry/Vyr_Transform.h"

#include <cfloat>
#include <cmath>

namespace Vyr
{

namespace
{

constexpr float kEpsilon = FLT_EPSILON;

// The tolerance is absolute. Between coordinates of 1 or more, distinct floats differ by at least
// FLT_EPSILON, so there the test amounts to equality. NaN matches nothing.
bool Same(Vertex2 a, Vertex2 b)
{
	return std::fabs(a.x - b.x) < kEpsilon && std::fabs(a.y - b.y) < kEpsilon;
}

struct Edge
{
	Vertex2 a;
	Vertex2 b;
};

void StrokeInto(VertexArray& out, const VertexArray& points, TesselatorLine::Mode mode, float inner, float outer)
{
	TesselatorLine line(points, mode);
	line.SetInnerWidth(inner);
	line.SetOuterWidth(outer);
	line.GenerateStroke(out);
}

} // namespace

TesselatorMesh::TesselatorMesh(Vyr_Allocator* allocator, int mode) :
	fMode(mode >= kStrip && mode <= kLines ? mode : kTriangles),
	fVertices(allocator),
	fTextureCoordinates(allocator),
	fIndices(allocator),
	fVertexOffset{0.f, 0.f},
	fLowestIndex(0),
	fBoundsValid(false),
	fStrokeVertexCount(-1)
{
}

// The address is the key; the value behind it is not used.
const void* TesselatorMesh::GetCacheKey()
{
	static const char key = 0;
	return &key;
}

// A stroke count of -1 means not yet computed. Call this after editing the arrays through the
// getters, or the cached bounds and count stay in use.
void TesselatorMesh::InvalidateBounds()
{
	fBoundsValid = false;
	fStrokeVertexCount = -1;
}

void TesselatorMesh::Clear()
{
	fVertices.Clear();
	fTextureCoordinates.Clear();
	fIndices.Clear();
	InvalidateBounds();
}

void TesselatorMesh::UpdateBounds()
{
	if (fBoundsValid)
	{
		return;
	}
	fBoundsValid = true;
	fBounds.SetEmpty();
	for (const Vertex2& v : fVertices)
	{
		fBounds.Union(v.x, v.y);
	}
	// Coordinates whose count matches the vertices are kept, whether the caller supplied them or
	// an earlier call derived them.
	if (fTextureCoordinates.Length() == fVertices.Length())
	{
		return;
	}
	fTextureCoordinates.Clear();
	fTextureCoordinates.Reserve(fVertices.Length());
	const bool hasBounds = fBounds.NotEmpty();
	const float width = hasBounds ? fBounds.xMax - fBounds.xMin : 0.f;
	const float height = hasBounds ? fBounds.yMax - fBounds.yMin : 0.f;
	for (const Vertex2& v : fVertices)
	{
		// With x running from 10 to 30, a vertex at 15 gets 0.25. A flat axis yields 0 instead of
		// dividing by nearly nothing.
		const float u = width >= kEpsilon ? (v.x - fBounds.xMin) / width : 0.f;
		const float w = height >= kEpsilon ? (v.y - fBounds.yMin) / height : 0.f;
		fTextureCoordinates.Append(Vertex2{u, w});
	}
}

void TesselatorMesh::GetSelfBounds(Rect& out)
{
	UpdateBounds();
	out = fBounds;
}

void TesselatorMesh::GenerateFill(VertexArray& out)
{
	// This also derives default texture coordinates, so they exist once a fill has been generated.
	UpdateBounds();
	for (const Vertex2& v : fVertices)
	{
		out.Append(v);
	}
}

void TesselatorMesh::GenerateFillTexture(VertexArray& out, const Transform& textureTransform)
{
	UpdateBounds();
	const int first = out.Length();
	for (const Vertex2& uv : fTextureCoordinates)
	{
		out.Append(uv);
	}
	if (IsIdentityTransform(textureTransform))
	{
		return;
	}
	Matrix matrix;
	// Taken in the order written, the steps bring the middle of the unit square to the origin
	// first and back last, so scale and rotation pivot on that middle.
	matrix.Translate(-0.5f, -0.5f);
	matrix.Scale(textureTransform.GetXScale(), textureTransform.GetYScale());
	matrix.Rotate(-textureTransform.GetRotation());
	matrix.Translate(textureTransform.GetX(), textureTransform.GetY());
	matrix.Translate(0.5f, 0.5f);
	matrix.Apply(out.WriteAccess() + first, out.Length() - first);
}

// Stops at the first triangle with a bad index and drops whatever follows, as Outline does, so
// fill and outline cover the same triangles. Indices 0 1 2 0 2 9 over four vertices give 3; a
// trailing partial triangle is ignored.
int TesselatorMesh::CountValidIndices() const
{
	const int vertexCount = fVertices.Length();
	const int whole = fIndices.Length() - fIndices.Length() % 3;
	for (int i = 0; i < whole; i += 3)
	{
		if (fIndices[i] >= vertexCount || fIndices[i + 1] >= vertexCount || fIndices[i + 2] >= vertexCount)
		{
			return i;
		}
	}
	return whole;
}

void TesselatorMesh::GenerateFillIndices(IndexArray& out)
{
	if (fMode != kIndexed)
	{
		return;
	}
	const int count = CountValidIndices();
	for (int i = 0; i < count; ++i)
	{
		out.Append(fIndices[i]);
	}
}

void TesselatorMesh::GenerateStrokeTexture(VertexArray& out, int vertexCount)
{
	Tesselator::GenerateStrokeTexture(out, vertexCount);
}

void TesselatorMesh::GenerateStroke(VertexArray& out)
{
	Outline(out, fInnerWidth, fOuterWidth);
}

int TesselatorMesh::GetStrokeVertexCount() const
{
	if (fStrokeVertexCount < 0)
	{
		VertexArray scratch(fVertices.Allocator());
		// Counts by running the real outline into a scratch array. The widths must not be zero,
		// because Outline then emits nothing. The result is kept until InvalidateBounds.
		Outline(scratch, 0.5f, 0.5f);
		fStrokeVertexCount = scratch.Length();
	}
	return fStrokeVertexCount;
}

void TesselatorMesh::Outline(VertexArray& out, float inner, float outer) const
{
	const int n = fVertices.Length();
	if (n < 3 || std::fabs(inner) < kEpsilon || std::fabs(outer) < kEpsilon)
	{
		return;
	}
	VertexArray points(fVertices.Allocator());
	switch (fMode)
	{
	case kStrip:
	{
		// The rim runs up the odd vertices and back down the even ones: six vertices give 0 1 3 5
		// 4 2, five give 0 1 3 4 2.
		points.Append(fVertices[0]);
		for (int i = 1; i < n; i += 2)
		{
			points.Append(fVertices[i]);
		}
		const int top = ((n + 1) & ~1) - 2;
		for (int i = top; i >= 2; i -= 2)
		{
			points.Append(fVertices[i]);
		}
		StrokeInto(out, points, TesselatorLine::kClosed, inner, outer);
		return;
	}
	// A fan's vertices already follow its rim, centre first, so they serve as the loop unchanged.
	case kFan:
		StrokeInto(out, fVertices, TesselatorLine::kClosed, inner, outer);
		return;
	case kTriangles:
	case kIndexed:
		break;
	default:
		return;
	}

	Array<Edge> edges(fVertices.Allocator());
	const bool indexed = fMode == kIndexed;
	const int count = indexed ? fIndices.Length() : n;
	for (int i = 0; i + 2 < count; i += 3)
	{
		Vertex2 corner[3];
		bool valid = true;
		for (int k = 0; k < 3; ++k)
		{
			const int index = indexed ? fIndices[i + k] : i + k;
			if (index >= n)
			{
				valid = false;
				break;
			}
			corner[k] = fVertices[index];
		}
		if (!valid)
		{
			break;
		}
		edges.Append(Edge{corner[0], corner[1]});
		edges.Append(Edge{corner[1], corner[2]});
		edges.Append(Edge{corner[2], corner[0]});
	}
	// Shared edges are inside the mesh.
	for (int i = 0; i < edges.Length(); ++i)
	{
		bool removed = false;
		for (int j = i + 1; j < edges.Length(); ++j)
		{
			const Edge& e = edges[i];
			const Edge& f = edges[j];
			if ((Same(e.a, f.a) && Same(e.b, f.b)) || (Same(e.a, f.b) && Same(e.b, f.a)))
			{
				// The later edge goes first so that i still names the right one.
				edges.Remove(j, 1);
				edges.Remove(i, 1);
				removed = true;
				break;
			}
		}
		if (removed)
		{
			// Another edge has moved into slot i, so the slot is examined again.
			--i;
		}
	}
	VertexArray chain(fVertices.Allocator());
	VertexArray piece(fVertices.Allocator());
	bool first = true;
	while (edges.Length() > 0)
	{
		chain.Clear();
		chain.Append(edges[0].a);
		chain.Append(edges[0].b);
		edges.Remove(0, 1);
		// The chain grows only at its end, taking the first edge that touches it in either
		// direction. Each step uses up an edge, so the loop ends.
		for (bool grew = true; grew;)
		{
			grew = false;
			const Vertex2 last = chain[chain.Length() - 1];
			for (int j = 0; j < edges.Length(); ++j)
			{
				if (Same(edges[j].a, last) || Same(edges[j].b, last))
				{
					chain.Append(Same(edges[j].a, last) ? edges[j].b : edges[j].a);
					edges.Remove(j, 1);
					grew = true;
					break;
				}
			}
		}
		TesselatorLine::Mode mode = TesselatorLine::kOpen;
		// A lone triangle chains as a b c a, four points. The repeated end is dropped because a
		// closed line joins last to first itself, leaving the three points it needs.
		if (chain.Length() > 3 && Same(chain[0], chain[chain.Length() - 1]))
		{
			chain.Remove(chain.Length() - 1, 1);
			mode = TesselatorLine::kClosed;
		}
		if (first)
		{
			StrokeInto(out, chain, mode, inner, outer);
			first = false;
			continue;
		}
		// Later pieces are built aside because the bridge needs their first vertex.
		piece.Clear();
		StrokeInto(piece, chain, mode, inner, outer);
		if (piece.Length() == 0)
		{
			continue;
		}
		if (out.Length() > 0)
		{
			// Repeating the last vertex z and the next first vertex p gives z z p p, whose
			// triangles have no area. Pieces have even length, so adding two vertices keeps the
			// winding.
			out.Append(out[out.Length() - 1]);
			out.Append(piece[0]);
		}
		for (const Vertex2& v : piece)
		{
			out.Append(v);
		}
	}
}

} // namespace Vyr
