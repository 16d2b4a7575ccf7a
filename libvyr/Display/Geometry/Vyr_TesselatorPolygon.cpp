/*
 * Turns a polygon into triangles by ear clipping and keeps the result until it is invalidated. The
 * fill, bounds and vertex count go through Update, which runs Triangulate when there is neither a
 * result nor a recorded failure; these const paths therefore write mutable members. The stroke
 * goes straight from the source points to TesselatorLine, so it does not depend on the
 * triangulation.
 */
#include "Display/Geometry/Vyr_TesselatorPolygon.h"

#include "Display/Geometry/Vyr_TesselatorLine.h"
#include "Display/Geometry/Vyr_Transform.h"

#include <initializer_list>

namespace Vyr
{

namespace
{

constexpr float kEarEpsilon = 1e-10f;

// Shoelace sum, with i trailing j from the last point so the closing edge counts. The square (0,0)
// (1,0) (1,1) (0,1) gives +1; reversed it gives -1.
float SignedArea(const Vertex2* p, int n)
{
	float sum = 0.f;
	for (int i = n - 1, j = 0; j < n; i = j++)
	{
		sum += p[i].x * p[j].y - p[j].x * p[i].y;
	}
	return sum * 0.5f;
}

// Inside or on the edges of triangle (a, b, c), given in the positive order.
bool InsideTriangle(Vertex2 a, Vertex2 b, Vertex2 c, Vertex2 p)
{
	const float abp = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
	const float bcp = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
	const float cap = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
	return abp >= 0.f && bcp >= 0.f && cap >= 0.f;
}

} // namespace

const void* TesselatorPolygon::GetCacheKey()
{
	static const char key = 0;
	return &key;
}

TesselatorPolygon::TesselatorPolygon(Vyr_Allocator* allocator) :
	fPoints(allocator),
	fTriangles(allocator),
	fBounds(),
	fCentre{0, 0},
	fWorking(allocator),
	fIndexList(nullptr),
	fTriangulationCount(0),
	fIsTriangulated(false),
	fHasFailed(false)
{
}

// Clearing the failure matters as well: until then Update will not try a failed polygon again.
void TesselatorPolygon::Invalidate()
{
	fIsTriangulated = false;
	fHasFailed = false;
}

void TesselatorPolygon::SetIndexList(Array<uint32_t>* indices)
{
	fIndexList = indices;
	// The list is filled only while triangulating, so a new one needs a fresh run.
	Invalidate();
}

void TesselatorPolygon::Update() const
{
	if (!fIsTriangulated && !fHasFailed)
	{
		Triangulate();
	}
}

void TesselatorPolygon::Triangulate() const
{
	++fTriangulationCount;
	fTriangles.Clear();
	fBounds.SetEmpty();
	fCentre = {0, 0};
	if (fIndexList)
	{
		fIndexList->Clear();
	}
	const Vertex2* p = fPoints.ReadAccess();
	const int n = fPoints.Length();
	if (n < 3)
	{
		fHasFailed = true;
		return;
	}
	fWorking.Clear();
	fWorking.Reserve(n);
	// Indices are walked backwards when the area is not positive, 3 2 1 0 for four points, so that
	// a convex corner has a positive cross product below.
	const bool inOrder = SignedArea(p, n) > 0.f;
	for (int i = 0; i < n; i++)
	{
		fWorking.Append(inOrder ? i : n - 1 - i);
	}
	fTriangles.Reserve(3 * (n - 2));
	int32_t* v = fWorking.WriteAccess();
	int remaining = n;
	// Two rounds without an ear count as failure; each clipped ear renews the allowance.
	int tries = 2 * remaining;
	for (int m = remaining - 1; remaining > 2;)
	{
		// A polygon that crosses itself (or holds NaN) runs out of ears: give up cleanly.
		if (tries-- <= 0)
		{
			fTriangles.Clear();
			fBounds.SetEmpty();
			if (fIndexList)
			{
				fIndexList->Clear();
			}
			fHasFailed = true;
			return;
		}
		// u, m and w are consecutive corners with wrap-around. After a clip, slot m holds the old
		// w, so the search moves on around the outline.
		int u = m;
		if (u >= remaining)
		{
			u = 0;
		}
		m = u + 1;
		if (m >= remaining)
		{
			m = 0;
		}
		int w = m + 1;
		if (w >= remaining)
		{
			w = 0;
		}
		const Vertex2 a = p[v[u]], b = p[v[m]], c = p[v[w]];
		const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
		// Reflex and flat corners fail here, and so do NaN coordinates.
		bool isEar = cross >= kEarEpsilon;
		for (int i = 0; isEar && i < remaining; i++)
		{
			// A point on the triangle's edge also blocks the ear, even one that coincides with a
			// corner.
			if (i != u && i != m && i != w && InsideTriangle(a, b, c, p[v[i]]))
			{
				isEar = false;
			}
		}
		if (!isEar)
		{
			continue;
		}
		// The index list grows in step with fTriangles, one source index per vertex. Five points
		// end as three triangles, nine vertices.
		for (const int index : {v[u], v[m], v[w]})
		{
			fTriangles.Append(p[index]);
			fBounds.Union(p[index].x, p[index].y);
			if (fIndexList)
			{
				fIndexList->Append((uint32_t)index);
			}
		}
		for (int i = m; i + 1 < remaining; i++)
		{
			v[i] = v[i + 1];
		}
		--remaining;
		tries = 2 * remaining;
	}
	fBounds.GetCenter(fCentre.x, fCentre.y);
	fIsTriangulated = true;
}

void TesselatorPolygon::GenerateFill(VertexArray& out)
{
	Update();
	for (const Vertex2& point : fTriangles)
	{
		out.Append(point);
	}
}

void TesselatorPolygon::GenerateFillTexture(VertexArray& out, const Transform& textureTransform)
{
	Update();
	const int first = out.Length();
	for (const Vertex2& point : fTriangles)
	{
		out.Append(point);
	}
	// A polygon of no width or height spans nothing: keep its coordinates finite.
	const float width = fBounds.NotEmpty() && fBounds.Width() > 0.f ? fBounds.Width() : 1.f;
	const float height = fBounds.NotEmpty() && fBounds.Height() > 0.f ? fBounds.Height() : 1.f;
	Vertex2* points = out.WriteAccess() + first;
	const int count = out.Length() - first;
	if (IsIdentityTransform(textureTransform))
	{
		for (int i = 0; i < count; i++)
		{
			// The origin maps to 0.5: with a width of 20, x = -5 becomes 0.25. The bounds'
			// position is not subtracted.
			points[i].x = points[i].x / width + 0.5f;
			points[i].y = points[i].y / height + 0.5f;
		}
		return;
	}
	TextureMatrix(textureTransform, 1.f / width, 1.f / height).Apply(points, count);
}

int TesselatorPolygon::GetFillVertexCount() const
{
	Update();
	return fTriangles.Length();
}

void TesselatorPolygon::GenerateStroke(VertexArray& out)
{
	TesselatorLine line(fPoints, TesselatorLine::kClosed);
	line.SetInnerWidth(fInnerWidth);
	line.SetOuterWidth(fOuterWidth);
	line.GenerateStroke(out);
}

void TesselatorPolygon::GetSelfBounds(Rect& out)
{
	Update();
	out = fBounds;
}

} // namespace Vyr
