// The shape path's frame update runs, for the fill and then the stroke, only the stages
// whose bits are set: vertices, indices, texture coordinates, then the copy into the
// geometry through the stage matrix.
#include "Display/Geometry/Vyr_ShapePath.h"

#include "Display/Lua/Vyr_ShapeAdapter.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Geometry/Vyr_PathGeometryWriter.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Geometry/Vyr_TesselatorCircle.h"
#include "Display/Geometry/Vyr_TesselatorPolygon.h"
#include "Display/Geometry/Vyr_TesselatorRoundedRect.h"
#include "Display/Geometry/Vyr_Transform.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_Renderer.h"

#include <algorithm>

namespace Vyr
{

namespace
{

// What a plain rectangle's writes are given while it keeps no arrays: they read none.
const PathVertexArrays kNoArrays(nullptr);

} // namespace

ShapePath* ShapePath::NewRoundedRect(Vyr_Allocator* allocator, float width, float height, float radius)
{
	auto* path = new ShapePath(allocator, new TesselatorRoundedRect(width, height, radius));
	path->SetAdapter(&ShapeAdapterRoundedRect::Constant());
	return path;
}

ShapePath* ShapePath::NewCircle(Vyr_Allocator* allocator, float radius)
{
	auto* path = new ShapePath(allocator, new TesselatorCircle(radius));
	path->SetAdapter(&ShapeAdapterCircle::Constant());
	return path;
}

ShapePath* ShapePath::NewPolygon(Vyr_Allocator* allocator)
{
	auto* path = new ShapePath(allocator, new TesselatorPolygon(allocator));
	path->SetAdapter(&ShapeAdapterPolygon::Constant());
	return path;
}

ShapePath::ShapePath(Vyr_Allocator* allocator, TesselatorShape* tesselator) :
	ShapePath(allocator, tesselator, 0)
{
}

ShapePath::ShapePath(Vyr_Allocator* allocator, TesselatorShape* tesselator, unsigned fillCapacity) :
	fFillGeometry(nullptr),
	fFillArrays(nullptr),
	fStrokeGeometry(nullptr),
	fTesselator(tesselator),
	fIndices(nullptr),
	fStrokeArrays(nullptr)
{
	// The tesselator is asked for its primitive here, so it must be fully built before this
	// constructor runs. Only indexed triangles have the geometry made with its index option on.
	const Geometry::_Mode fillMode = tesselator->GetFillPrimitive();
	fFillGeometry = new Geometry(allocator, fillMode, fillCapacity, 0, Geometry::kIndexedTriangles == fillMode);
}

ShapePath::~ShapePath()
{
	ReleaseGeometry(fFillGeometry);
	if (fStrokeGeometry)
	{
		ReleaseGeometry(fStrokeGeometry);
	}
	// The arrays go after the geometries, because a geometry may hold the address of a colour list
	// inside them.
	delete fStrokeArrays;
	delete fFillArrays;
	delete fIndices;
	// An inline tesselator is part of the derived object and is destroyed with it; deleting it
	// here would free memory that was never allocated on its own.
	if (!IsProperty(kHasInlineTesselator))
	{
		delete fTesselator;
	}
}

Geometry& ShapePath::EnsureStrokeGeometry()
{
	if (!fStrokeGeometry)
	{
		// Its vertices are allocated by the first write, at the size the stroke needs.
		fStrokeGeometry = new Geometry(fFillGeometry->GetAllocator(), fTesselator->GetStrokePrimitive(), 0, 0, false);
	}
	return *fStrokeGeometry;
}

PathVertexArrays& ShapePath::GetStrokeArrays()
{
	if (!fStrokeArrays)
	{
		fStrokeArrays = new PathVertexArrays(fFillGeometry->GetAllocator());
	}
	return *fStrokeArrays;
}

PathVertexArrays& ShapePath::GetFillArrays()
{
	if (!fFillArrays)
	{
		fFillArrays = new PathVertexArrays(fFillGeometry->GetAllocator());
	}
	return *fFillArrays;
}

void ShapePath::Update(RenderData& fill, const Matrix& toContent)
{
	TakePaintInvalidations();
	if (fFill)
	{
		UpdateFill(fill, toContent);
	}
	if (fStroke)
	{
		UpdateStroke(toContent);
	}
	fill.fGeometry = fFillGeometry;
	// The stroke geometry can still be null when there is stroke data, as it is made on first
	// need.
	if (fStrokeData && fStrokeGeometry)
	{
		fStrokeData->fGeometry = fStrokeGeometry;
	}
}

void ShapePath::GenerateFillTexture()
{
	Transform transform;
	// For an untextured paint with no pending transform change, the transform stays as constructed
	// and the texture scale is left alone.
	if (fFill->IsTextured() || fFill->IsDirty(Paint::kTextureTransformFlag))
	{
		fFill->ClearDirty(Paint::kTextureTransformFlag);
		fFill->GetTransform(transform);
		if (const PlatformBitmap* bitmap = fFill->GetBitmap())
		{
			// The scale has to reach the tesselator before GenerateFillTexture below, which works
			// from the tesselator's state.
			fTesselator->SetTextureScale(bitmap->GetTextureScaleX(), bitmap->GetTextureScaleY());
			// A bitmap whose bits are stored turned adds its own angle to the paint's rotation;
			// zero degrees skips the step.
			if (const int degrees = bitmap->DegreesToUprightBits())
			{
				transform.Rotate((float)degrees);
			}
		}
	}
	VertexArray& coordinates = GetFillArrays().fTextureCoordinates;
	coordinates.Clear();
	// Exactly the vertices': growth by doubling would keep twice what a rectangle uses.
	coordinates.Reserve(fTesselator->GetFillVertexCount());
	fTesselator->GenerateFillTexture(coordinates, transform);
	fFill->ApplyPaintUVTransformations(coordinates);
}

// Each stage clears its own bit and sets the bit of the stage that depends on it, so one pass
// carries a change from shape to vertices. New positions on a textured fill, for example, set
// kFillTexture, which regenerates the coordinates, which sets kFillSourceTexture, which puts them
// in the write flags. The stages must therefore stay in this order, or a change would wait for a
// later update.
void ShapePath::UpdateFill(RenderData&, const Matrix& toContent)
{
	if (IsDirty(kFill))
	{
		if (KeepsFillPositions())
		{
			VertexArray& positions = GetFillArrays().fPositions;
			positions.Clear();
			positions.Reserve(fTesselator->GetFillVertexCount());
			fTesselator->GenerateFill(positions);
		}
		else if (fFillArrays)
		{
			// The writer computes positions itself now, so a list left from an earlier state of
			// the shape is given up.
			fFillArrays->fPositions.Release();
		}
		Invalidate(fFill->IsTextured() ? kFillSource | kFillTexture : kFillSource);
		ClearDirty(kFill);
		// The vertex count may have changed, so colours must be written again.
		InvalidateObserver(DisplayObject::kColorFlag);
	}
	if (IsDirty(kFillIndices))
	{
		if (!fIndices)
		{
			fIndices = new IndexArray(fFillGeometry->GetAllocator());
		}
		fIndices->Clear();
		fTesselator->GenerateFillIndices(*fIndices);
		ClearDirty(kFillIndices);
		Invalidate(kFillSourceIndices);
	}
	if (IsDirty(kFillTexture))
	{
		GenerateFillTexture();
		// The new list is now the current one; until the write below, the vertices still hold the
		// old coordinates and must not be read back.
		SetProperty(kFillTextureInVertices, false);
		ClearDirty(kFillTexture);
		Invalidate(kFillSourceTexture);
	}
	uint32_t flags = 0;
	if (IsDirty(kFillSource))
	{
		flags |= PathGeometryWriter::kPositions;
	}
	if (IsDirty(kFillSourceTexture))
	{
		flags |= PathGeometryWriter::kTextureCoordinates;
	}
	if (IsDirty(kFillSourceIndices))
	{
		flags |= PathGeometryWriter::kIndices;
	}
	// A path without arrays passes the shared empty set, so the writer always has a valid
	// reference. fIndices stays null for shapes that never had index generation requested.
	WriteFill(*fFillGeometry, fFillArrays ? *fFillArrays : kNoArrays, toContent, flags, fIndices);
	// Once the vertices hold the coordinates unchanged, the list is redundant. The property is set
	// so that CopyFillTextureCoordinates reads the vertices instead.
	if ((flags & PathGeometryWriter::kTextureCoordinates) && !KeepsFillTextureCoordinates())
	{
		SetProperty(kFillTextureInVertices, true);
		// The whole object may go only if it has no extras: an attached geometry keeps the address
		// of the colour list in there, and keyed arrays would be lost. Otherwise just the
		// coordinates are released.
		if (fFillArrays && !fFillArrays->HasExtras() && !KeepsFillPositions())
		{
			delete fFillArrays;
			fFillArrays = nullptr;
		}
		else if (fFillArrays)
		{
			fFillArrays->fTextureCoordinates.Release();
		}
	}
	// Fitting follows the write because it uses the geometry's count of vertices in use, which the
	// write can change.
	if (fFillArrays)
	{
		FitColors(*fFillGeometry, *fFillArrays);
	}
	ClearDirty(kFillSource | kFillSourceTexture | kFillSourceIndices);
}

void ShapePath::WriteFill(Geometry& geometry, const PathVertexArrays& arrays, const Matrix& toContent, uint32_t flags, const IndexArray* indices)
{
	PathGeometryWriter::Write(geometry, arrays, toContent, flags, indices);
}

// Takes the coordinates from the list or, once that has been dropped, from the fill's vertices.
// With neither a list nor vertex data, the result is empty.
void ShapePath::CopyFillTextureCoordinates(VertexArray& out) const
{
	if (!IsProperty(kFillTextureInVertices))
	{
		if (fFillArrays)
		{
			out = fFillArrays->fTextureCoordinates;
		}
		else
		{
			out.Clear();
		}
		return;
	}
	out.Clear();
	const Geometry::Vertex* vertices = fFillGeometry->GetVertexData();
	const unsigned count = vertices ? fFillGeometry->GetVerticesUsed() : 0;
	out.Reserve((int32_t)count);
	for (unsigned i = 0; i < count; i++)
	{
		out.Append({vertices[i].u, vertices[i].v});
	}
}

void ShapePath::UpdateStroke(const Matrix& toContent)
{
	Geometry& geometry = EnsureStrokeGeometry();
	PathVertexArrays& arrays = GetStrokeArrays();
	// The widths are handed over before the dirty test, because both the stroke's points and its
	// vertex count can depend on them.
	fTesselator->SetInnerWidth((float)fInnerStrokeWidth);
	fTesselator->SetOuterWidth((float)fOuterStrokeWidth);
	if (IsDirty(kStroke))
	{
		arrays.fPositions.Clear();
		arrays.fPositions.Reserve(fTesselator->GetStrokeVertexCount());
		fTesselator->GenerateStroke(arrays.fPositions);
		Invalidate(fStroke->IsTextured() ? kStrokeSource | kStrokeTexture : kStrokeSource);
		ClearDirty(kStroke);
		InvalidateObserver(DisplayObject::kColorFlag);
	}
	// This stage comes after the positions because it needs their final number. An untextured
	// stroke skips it and leaves any pending bits as they are.
	if (fStroke->IsTextured() && (fStroke->IsDirty(Paint::kTextureTransformFlag) || IsDirty(kStrokeTexture)))
	{
		fStroke->ClearDirty(Paint::kTextureTransformFlag);
		arrays.fTextureCoordinates.Clear();
		fTesselator->GenerateStrokeTexture(arrays.fTextureCoordinates, arrays.fPositions.Length());
		ClearDirty(kStrokeTexture);
		Invalidate(kStrokeSourceTexture);
	}
	PathGeometryWriter::Write(geometry, arrays, toContent, fDirtyFlags & (kStrokeSource | kStrokeSourceTexture), nullptr);
	FitColors(geometry, arrays);
	ClearDirty(kStrokeSource | kStrokeSourceTexture);
}

void ShapePath::UpdateResources(Renderer& renderer) const
{
	// Only geometry stored on the GPU needs its changes queued; a stroke may be set before its
	// geometry exists.
	if (HasFill() && fFillGeometry->GetStoredOnGPU())
	{
		renderer.QueueUpdate(fFillGeometry);
	}
	if (HasStroke() && fStrokeGeometry && fStrokeGeometry->GetStoredOnGPU())
	{
		renderer.QueueUpdate(fStrokeGeometry);
	}
}

static void TranslateVertices(Geometry& geometry, float dx, float dy)
{
	Geometry::Vertex* vertices = geometry.GetVertexData();
	for (unsigned i = 0; i < geometry.GetVerticesUsed(); i++)
	{
		vertices[i].x += dx;
		vertices[i].y += dy;
	}
}

// Shifts the vertices already written, so a pure move needs no regeneration. The lists in the
// arrays are left alone, as they are in local space and get their place from the matrix at the
// next write.
void ShapePath::Translate(float dx, float dy)
{
	ClosedPath::Translate(dx, dy);
	TranslateVertices(*fFillGeometry, dx, dy);
	if (fStroke && fStrokeGeometry)
	{
		TranslateVertices(*fStrokeGeometry, dx, dy);
	}
}

void ShapePath::GetSelfBounds(Rect& out) const
{
	fTesselator->GetSelfBounds(out);
	// Only the outer width extends past the outline, as the inner part lies within it. An empty
	// rectangle stays empty and does not grow into a visible one.
	if (fStroke && fOuterStrokeWidth && out.NotEmpty())
	{
		out = out.Inflate((float)fOuterStrokeWidth);
	}
}

bool ShapePath::SetSelfBounds(float width, float height)
{
	// A refusal from the tesselator leaves the dirty bits untouched, so nothing is regenerated.
	if (!fTesselator->SetSelfBounds(width, height))
	{
		return false;
	}
	Invalidate(kFill | kStroke);
	return true;
}

unsigned ShapePath::GetFillVertexCount() const
{
	const unsigned allocated = fFillGeometry->GetVerticesAllocated();
	// The estimate is held at zero or above before the cast, since a negative int would turn into
	// a huge unsigned count.
	return allocated ? allocated : (unsigned)std::max(fTesselator->GetFillVertexCount(), 0);
}

unsigned ShapePath::GetStrokeVertexCount() const
{
	const unsigned allocated = fStrokeGeometry ? fStrokeGeometry->GetVerticesAllocated() : 0;
	return allocated ? allocated : (unsigned)std::max(fTesselator->GetStrokeVertexCount(), 0);
}

// Gives the geometry a colour list of at least count entries and returns its writable data. With
// an estimate of 40 and 52 vertices in use, 52 colours are kept; added entries are white.
uint32_t* ShapePath::AttachColors(Geometry& geometry, PathVertexArrays& arrays, unsigned count)
{
	// Estimates can undercount (a wide stroke deepens the curve), so the colours also
	// cover every vertex already in use.
	count = std::max(count, geometry.GetVerticesUsed());
	Array<uint32_t>& colors = arrays.GetColors();
	geometry.AttachPerVertexColors(&colors, count);
	colors.PadToSize((int32_t)count, kColorWhite);
	// The pointer is fetched last, because padding can move the list's storage. For the same
	// reason callers should not hold it across a later update.
	return geometry.GetWriteablePerVertexColorData();
}

void ShapePath::FitColors(Geometry& geometry, PathVertexArrays& arrays)
{
	// Without this test GetColors would create the extras for every path, and a plain rectangle
	// could then no longer discard its arrays after an update.
	if (geometry.GetPerVertexColorData())
	{
		arrays.GetColors().PadToSize((int32_t)geometry.GetVerticesUsed(), kColorWhite);
	}
}

bool ShapePath::SetFillVertexColor(unsigned index, uint32_t rgba)
{
	// Attaching comes first, so even a call whose index is then rejected leaves a colour list on
	// the geometry.
	AttachColors(*fFillGeometry, GetFillArrays(), GetFillVertexCount());
	return fFillGeometry->SetVertexColor(index, rgba);
}

bool ShapePath::SetStrokeVertexColor(unsigned index, uint32_t rgba)
{
	const unsigned count = GetStrokeVertexCount();
	AttachColors(EnsureStrokeGeometry(), GetStrokeArrays(), count);
	return fStrokeGeometry->SetVertexColor(index, rgba);
}

uint32_t* ShapePath::GetFillVertexColors()
{
	return AttachColors(*fFillGeometry, GetFillArrays(), GetFillVertexCount());
}

uint32_t* ShapePath::GetStrokeVertexColors()
{
	// The count is taken from the tesselator's estimate when the stroke has no vertices yet, so
	// colours can be set before the first stroke update.
	const unsigned count = GetStrokeVertexCount();
	return AttachColors(EnsureStrokeGeometry(), GetStrokeArrays(), count);
}

} // namespace Vyr
