/*
 * Turns a list of points into a stroked triangle strip and keeps it current as points, width or
 * paint change. Edits set dirty bits; Update regenerates the marked arrays, copies them into the
 * geometry through the content matrix, and hands that geometry to the render data. The path owns
 * its paint and deletes it when replaced, while the geometry goes through ReleaseGeometry.
 */
#include "Display/Geometry/Vyr_OpenPath.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Geometry/Vyr_PathGeometryWriter.h"
#include "Display/Geometry/Vyr_TesselatorLine.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_RenderData.h"

#include <algorithm>
#include <cmath>

namespace Vyr
{

OpenPath::OpenPath(Vyr_Allocator* allocator) :
	fStroke(nullptr),
	fStrokeGeometry(new Geometry(allocator, Geometry::kTriangleStrip, 0, 0, false)),
	fStrokeArrays(allocator),
	fPoints(allocator),
	fBounds(),
	fStrokeWidth(0),
	fDirtyFlags(kStroke)
{
}

OpenPath::~OpenPath()
{
	ReleaseGeometry(fStrokeGeometry);
	delete fStroke;
}

void OpenPath::SetObserver(DisplayObject* observer)
{
	DisplayPath::SetObserver(observer);
	if (fStroke)
	{
		fStroke->SetObserver(observer);
	}
}

bool OpenPath::Insert(int index, Vertex2 point)
{
	if (!std::isfinite(point.x) || !std::isfinite(point.y))
	{
		return false;
	}
	// An index at or past the end also appends, so with 3 points both 3 and 9 add a fourth.
	if (index < 0 || index >= fPoints.Length())
	{
		fPoints.Append(point);
	}
	else
	{
		fPoints.Insert(index, point);
	}
	fBounds.Union(point.x, point.y);
	fDirtyFlags |= kStroke;
	return true;
}

void OpenPath::Remove(int index)
{
	if (index < 0 || index >= fPoints.Length())
	{
		return;
	}
	const Vertex2 point = fPoints[index];
	fPoints.Remove(index, 1);
	// A point strictly inside the bounds cannot have set an edge, so the full rescan is needed
	// just for points on the border.
	if (!fBounds.ContainsStrictly(point.x, point.y))
	{
		RebuildBounds();
	}
	fDirtyFlags |= kStroke;
}

void OpenPath::RebuildBounds()
{
	fBounds.SetEmpty();
	for (const Vertex2& point : fPoints)
	{
		fBounds.Union(point.x, point.y);
	}
}

void OpenPath::SetStrokePaint(Paint* paint)
{
	// Setting the current paint again must stop here, or the delete below would free the paint
	// being kept.
	if (paint == fStroke)
	{
		return;
	}
	if (!fStroke)
	{
		fDirtyFlags |= kStroke | kStrokeTexture;
	}
	delete fStroke;
	fStroke = paint;
	if (fStroke)
	{
		fStroke->SetObserver(fObserver);
	}
}

void OpenPath::SetStrokeWidth(float width)
{
	// The comparison also turns NaN into 0, as it is false for NaN.
	fStrokeWidth = width > 0.f ? width : 0.f;
	fDirtyFlags |= kStroke;
}

bool OpenPath::HasStroke() const
{
	// The top byte of the colour is its alpha, so a fully transparent paint counts as no stroke.
	return fStroke && fStrokeWidth > 0.f && 0 != (fStroke->GetColor() >> 24);
}

void OpenPath::UpdatePaint(RenderData& stroke)
{
	if (fStroke && fStrokeWidth > 0.f)
	{
		fStroke->UpdatePaint(stroke);
	}
}

void OpenPath::UpdateColor(uint8_t alpha)
{
	if (fStroke && fStrokeWidth > 0.f)
	{
		fStroke->UpdateColor(*fStrokeGeometry, alpha);
	}
}

void OpenPath::Update(RenderData& stroke, const Matrix& toContent)
{
	// The dirty bits survive this return, so the work is done once a paint arrives.
	if (!fStroke)
	{
		return;
	}
	const bool isBitmap = nullptr != fStroke->AsPaint(Paint::kBitmap);
	if (fDirtyFlags & kStroke)
	{
		TesselatorLine line(fPoints, TesselatorLine::kOpen);
		line.SetWidth(fStrokeWidth);
		fStrokeArrays.fPositions.Clear();
		// Long lines would otherwise grow 64 vertices at a time.
		fStrokeArrays.fPositions.Reserve(line.GetStrokeVertexCount());
		line.GenerateStroke(fStrokeArrays.fPositions);
		// Generation is done, but the copy is still owed: kStroke is traded for kStrokeSource. A
		// bitmap paint also needs new texture coordinates, since the vertex count may have
		// changed.
		fDirtyFlags = (uint8_t)((fDirtyFlags & ~kStroke) | kStrokeSource | (isBitmap ? kStrokeTexture : 0));
		// UpdateColor writes into this geometry, so regenerated vertices need the colour pass
		// again.
		InvalidateObserver(DisplayObject::kColorFlag);
	}
	if (isBitmap && (fStroke->IsDirty(Paint::kTextureTransformFlag) || (fDirtyFlags & kStrokeTexture)))
	{
		fStroke->ClearDirty(Paint::kTextureTransformFlag);
		TesselatorLine line(fPoints, TesselatorLine::kOpen);
		fStrokeArrays.fTextureCoordinates.Clear();
		// Uses the length of the positions array, so the positions must be generated before this
		// step.
		line.GenerateStrokeTexture(fStrokeArrays.fTextureCoordinates, fStrokeArrays.fPositions.Length());
		fDirtyFlags = (uint8_t)((fDirtyFlags & ~kStrokeTexture) | kStrokeSourceTexture);
	}
	// The two source bits have the same values as the writer's kPositions and kTextureCoordinates,
	// so they are passed straight through; the enums must stay in step.
	PathGeometryWriter::Write(*fStrokeGeometry, fStrokeArrays, toContent, fDirtyFlags & (kStrokeSource | kStrokeSourceTexture), nullptr);
	if (fStrokeGeometry->GetPerVertexColorData())
	{
		fStrokeArrays.GetColors().PadToSize((int32_t)fStrokeGeometry->GetVerticesUsed(), kColorWhite);
	}
	fDirtyFlags &= (uint8_t) ~(kStrokeSource | kStrokeSourceTexture);
	stroke.fGeometry = fStrokeGeometry;
}

void OpenPath::UpdateResources(Renderer&) const
{
}

void OpenPath::Translate(float dx, float dy)
{
	// Moves the vertices already written, without generating again; fPoints and fBounds stay in
	// the object's own space.
	Geometry::Vertex* vertices = fStrokeGeometry->GetVertexData();
	for (unsigned i = 0; i < fStrokeGeometry->GetVerticesUsed(); i++)
	{
		vertices[i].x += dx;
		vertices[i].y += dy;
	}
}

void OpenPath::GetSelfBounds(Rect& out) const
{
	out = fBounds.NotEmpty() ? fBounds.Inflate(fStrokeWidth + 1.f) : fBounds;
}

unsigned OpenPath::GetStrokeVertexCount() const
{
	if (fDirtyFlags & kStroke)
	{
		// While the stroke is dirty the real count is unknown, so this estimates two vertices a
		// point plus two: 5 points give 12.
		return (unsigned)(fPoints.Length() * 2 + 2);
	}
	return fStrokeGeometry->GetVerticesAllocated();
}

bool OpenPath::SetStrokeVertexColor(unsigned index, uint32_t rgba)
{
	// The estimate can undercount, so the colours also cover the vertices in use.
	const unsigned count = std::max(GetStrokeVertexCount(), fStrokeGeometry->GetVerticesUsed());
	fStrokeGeometry->AttachPerVertexColors(&fStrokeArrays.GetColors(), count);
	fStrokeArrays.GetColors().PadToSize((int32_t)count, kColorWhite);
	return fStrokeGeometry->SetVertexColor(index, rgba);
}

} // namespace Vyr
