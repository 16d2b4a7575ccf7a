/*
 * Ties a path's geometry and paints to the draw records that the renderer takes. Setters change
 * the path or its paints and raise dirty bits. Prepare answers those bits in a fixed order, paint,
 * geometry, colour, then programs, writing into the fill record and, once there is one, the stroke
 * record. Draw submits each record that has a program, through the shader Prepare chose for it or
 * directly when there is none.
 */
#include "Display/Objects/Vyr_ShapeObject.h"
#include "Core/Vyr_NumberConversion.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Paint/Vyr_ImageSheetPaint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Geometry/Vyr_ShapePath.h"

#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_ShaderResource.h"

namespace Vyr
{

namespace
{

// Paint data must reach the draws again; colours only when they changed.
uint16_t ReplacementBits(const Paint* oldPaint, const Paint* newPaint)
{
	// The two masks differ in bit 0x04 alone, which is added when the colours differ: 0x12 | 0x04
	// = 0x16.
	return Paint::ColorDiffers(oldPaint, newPaint) ? 0x16 : 0x12;
}

bool IsKind(Paint* paint, int kind)
{
	return paint && paint->AsPaint(kind);
}

} // namespace

ShapeObject::ShapeObject(Vyr_Allocator* allocator, ShapePath* path) :
	DisplayObject(allocator),
	fPath(path),
	fFillShader(nullptr),
	fStrokeShader(nullptr),
	fStrokeData(nullptr)
{
	fPath->SetObserver(this);
	SetClassName("ShapeObject");
}

ShapeObject::~ShapeObject()
{
	delete fPath;
	delete fStrokeData;
}

RenderData& ShapeObject::EnsureStrokeData()
{
	// A mask may have been set while only the fill record existed, so a new stroke record copies
	// it; otherwise the stroke would be drawn unmasked.
	if (!fStrokeData)
	{
		fStrokeData = new RenderData();
		fStrokeData->fMaskTexture = fFillData.fMaskTexture;
		fStrokeData->fMaskUniform = fFillData.fMaskUniform;
	}
	return *fStrokeData;
}

bool ShapeObject::UpdateTransform(const Matrix& parentToContent)
{
	const bool changed = DisplayObject::UpdateTransform(parentToContent);
	if (changed)
	{
		// The path's Update is given the stage matrix, so a new transform makes the fill and
		// stroke vertices stale even when the shape itself is unchanged.
		fPath->Invalidate(ClosedPath::kFillSource | ClosedPath::kStrokeSource);
	}
	return changed;
}

void ShapeObject::PrefetchFrameData(int step) const
{
	// Step 0 uses only addresses held in the object itself. Any other step reads through fPath, so
	// it belongs after step 0 has had time to bring the path in; run straight away, it would wait
	// for the memory it is meant to hide.
	if (0 == step)
	{
		// The fill's draw record and the stroke's pointer end the object, over two or three
		// lines the group's prefetch of the child does not reach; the draw compares them all.
		const char* data = reinterpret_cast<const char*>(&fFillData);
		__builtin_prefetch(data + 64);
		__builtin_prefetch(data + sizeof(RenderData) + sizeof(fStrokeData) - 1);
		__builtin_prefetch(fPath);
		__builtin_prefetch(reinterpret_cast<const char*>(fPath) + 64);
		// The geometry's counts and vertex pointer straddle its first two lines. Offsets from
		// a null pointer are undefined even for a hint.
		if (fFillData.fGeometry)
		{
			__builtin_prefetch(fFillData.fGeometry);
			__builtin_prefetch(reinterpret_cast<const char*>(fFillData.fGeometry) + 64);
		}
		return;
	}
	__builtin_prefetch(fPath->GetTesselator());
	__builtin_prefetch(fPath->GetFill());
	// The draw's geometry is prefetched above only as a hint; the path's own is read here.
	if (const Geometry* geometry = fPath->GetFillGeometry())
	{
		if (const char* vertices = reinterpret_cast<const char*>(geometry->GetVertexData()))
		{
			__builtin_prefetch(vertices);
			__builtin_prefetch(vertices + 64);
			__builtin_prefetch(vertices + 128);
		}
	}
}

void ShapeObject::Prepare(const Display& display)
{
	DisplayObject::Prepare(display);
	// Returning here leaves the render bits set, so a shape that is skipped now does the work when
	// it next should update.
	if (!IsDirty(kRenderDirtyMask) || !ShouldUpdate())
	{
		return;
	}
	// The path is lent the stroke record for this pass and loses it again at the end, so it keeps
	// no pointer to a record that this object owns and deletes.
	fPath->SetStrokeData(fStrokeData);
	if (IsDirty(kPaintFlag))
	{
		fPath->UpdatePaint(fFillData);
		ClearDirty(kPaintFlag);
	}
	if (IsDirty(kGeometryFlag))
	{
		fPath->Update(fFillData, GetStageMatrix());
		ClearDirty(kGeometryFlag);
	}
	if (IsDirty(kColorFlag))
	{
		fPath->UpdateColor(fFillData, GetCumulativeAlpha());
		ClearDirty(kColorFlag);
	}
	ClearDirty(kSpareFlag);
	// Programs come last because an effect's Prepare is handed the draw record that the steps
	// above have filled.
	if (IsDirty(kProgramFlag))
	{
		PreparePrograms(display);
		ClearDirty(kProgramFlag);
	}
	fPath->SetStrokeData(nullptr);
}

void ShapeObject::PreparePrograms(const Display& display)
{
	Rect bounds;
	fPath->GetSelfBounds(bounds);
	// The subtraction is done in double, where the difference of two large floats cannot overflow,
	// and is then clamped to int. Sides at -50 and 50 give 100; empty bounds give 0.
	const int width = bounds.IsEmpty() ? 0 : ClampedInteger<int>(double(bounds.xMax) - bounds.xMin);
	const int height = bounds.IsEmpty() ? 0 : ClampedInteger<int>(double(bounds.yMax) - bounds.yMin);
	const int slot = IsProjective() ? ShaderResource::kTexCoordXYZ : ShaderResource::kTexCoordXY;
	ShaderFactory* factory = display.GetShaderFactory();
	// There are three outcomes. An effect prepares the record and is returned for Draw to use. A
	// paint without an effect takes the colour program and returns null, which makes Draw insert
	// the record directly. Without a paint the record is left as it is.
	auto prepare = [&](Paint* paint, RenderData& data) -> Shader*
	{
		Shader* effect = paint && factory ? paint->GetEffect(*factory) : nullptr;
		if (effect)
		{
			effect->Prepare(data, width, height, slot);
		}
		else if (paint)
		{
			// Without an effect system the plain colour program still draws the shape.
			data.fProgram = display.GetColorProgram();
		}
		return effect;
	};
	fFillShader = prepare(fPath->GetFill(), fFillData);
	fStrokeShader = fStrokeData ? prepare(fPath->GetStroke(), *fStrokeData) : nullptr;
}

void ShapeObject::Draw(Renderer& renderer) const
{
	if (!ShouldDraw())
	{
		return;
	}
	fPath->UpdateResources(renderer);
	// SetFill clears the program, so a new fill that has not been through Prepare yet is skipped
	// instead of being drawn with incomplete data.
	if (fPath->HasFill() && fFillData.fProgram)
	{
		fFillShader ? fFillShader->Draw(renderer, fFillData) : renderer.Insert(&fFillData);
	}
	if (fStrokeData && fPath->HasStroke() && fStrokeData->fProgram)
	{
		fStrokeShader ? fStrokeShader->Draw(renderer, *fStrokeData) : renderer.Insert(fStrokeData);
	}
}

const RenderData* ShapeObject::GetPlainQuad() const
{
	// Each test below rules out something Draw would do beyond inserting this record, such as an
	// effect's own drawing or a stroke, or a record whose geometry is no longer the one the path
	// holds.
	const Geometry* geometry = fFillData.fGeometry;
	// Without a stroke UpdateResources looks at the fill alone, which is in memory here.
	if ((fFillShader && !fFillShader->DrawsAsInsert()) || !fFillData.fProgram || !geometry || geometry != fPath->GetFillGeometry() || !fPath->HasFill() ||
		fPath->HasStroke())
	{
		return nullptr;
	}
	const bool quad = 4 == geometry->GetVerticesUsed() && Geometry::kTriangleStrip == geometry->GetPrimitiveType() &&
		geometry->GetVertexData() && !geometry->GetStoredOnGPU() && !geometry->GetExtensionBlock() &&
		geometry->HasCompactVertices();
	return quad ? &fFillData : nullptr;
}

void ShapeObject::DrawFill(Renderer& renderer, const RenderData& data) const
{
	fFillShader ? fFillShader->Draw(renderer, data) : renderer.Insert(&data);
}

void ShapeObject::GetSelfBounds(Rect& rect) const
{
	fPath->GetSelfBounds(rect);
}

bool ShapeObject::HitTest(float contentX, float contentY)
{
	const Geometry* fill = fPath->GetFillGeometry();
	// IsHitTestable stands in for HasFill only: an object marked so can be hit where its fill is
	// not drawn, but a shape with no fill paint still cannot be hit here. The stroke is tried
	// after the fill misses, by the same rule.
	if (fPath->GetFill() && (fPath->HasFill() || IsHitTestable()) && fill && fill->HitTest(contentX, contentY))
	{
		return true;
	}
	const Geometry* stroke = fPath->GetStrokeGeometry();
	return fPath->GetStroke() && (fPath->HasStroke() || IsHitTestable()) && stroke && stroke->HitTest(contentX, contentY);
}

void ShapeObject::DidSetMask(BitmapMask* mask, Uniform* uniform)
{
	// A null mask clears the texture in both records. A stroke record made later takes these
	// values from the fill in EnsureStrokeData.
	Texture* texture = mask ? mask->GetTexture() : nullptr;
	fFillData.fMaskTexture = texture;
	fFillData.fMaskUniform = uniform;
	if (fStrokeData)
	{
		fStrokeData->fMaskTexture = texture;
		fStrokeData->fMaskUniform = uniform;
	}
}

void ShapeObject::SetSelfBounds(float width, float height)
{
	// A path that accepts the size has new geometry, so vertices, matrix and bounds are all
	// redone. If it declines, the base class handles the size instead.
	if (fPath->SetSelfBounds(width, height))
	{
		Invalidate(kGeometryFlag | kStageMatrixFlag | kStageBoundsFlag);
	}
	else
	{
		DisplayObject::SetSelfBounds(width, height);
	}
}

bool ShapeObject::GetTrimmedFrameOffset(float& dx, float& dy, bool always) const
{
	Paint* fill = fPath->GetFill();
	const ImageSheetPaint* paint = fill ? static_cast<const ImageSheetPaint*>(fill->AsPaint(Paint::kImageSheet)) : nullptr;
	const ImageSheet* sheet = paint ? paint->GetSheet().Get() : nullptr;
	// Unless always is set, only a trim-corrected sheet reports an offset. DidUpdateTransform
	// passes true, so the matrix takes the offset either way. The outputs are written only when
	// the answer is true, so callers must check it before reading them.
	if (!sheet || (!always && !sheet->IsTrimCorrected()))
	{
		return false;
	}
	const ImageSheetFrame* frame = paint->GetFrame();
	if (!frame || !frame->fTrimmed)
	{
		return false;
	}
	dx = frame->fOffsetX;
	dy = frame->fOffsetY;
	return true;
}

void ShapeObject::DidUpdateTransform(Matrix& srcToDst)
{
	float dx, dy;
	if (GetTrimmedFrameOffset(dx, dy, true))
	{
		Matrix offset;
		offset.Translate(dx, dy);
		srcToDst.Concat(offset);
	}
}

void ShapeObject::ClearPaintData(RenderData& data)
{
	// These fields came from the old paint and must not outlive it in the record. The mask and
	// geometry do not depend on the paint and stay.
	data.fProgram = nullptr;
	data.fFillTexture0 = nullptr;
	data.fFillTexture1 = nullptr;
	data.fUserUniform0 = nullptr;
	data.fUserUniform1 = nullptr;
	data.fUserUniform2 = nullptr;
	data.fUserUniform3 = nullptr;
}

void ShapeObject::SetFill(Paint* paint)
{
	Paint* old = fPath->GetFill();
	// The bits are worked out before the path swaps paints, while the old one can still be read.
	// After the swap, old serves only for a pointer comparison.
	uint16_t bits = ReplacementBits(old, paint);
	const bool sheet = IsKind(paint, Paint::kImageSheet) || IsKind(old, Paint::kImageSheet);
	if ((!old && paint) || IsKind(paint, Paint::kGradient) || IsKind(old, Paint::kGradient) || sheet)
	{
		bits |= kGeometryFlag;
	}
	if (sheet)
	{
		fPath->Invalidate(ClosedPath::kFillTexture);
	}
	// A locked fill keeps its paint; then nothing about it changed.
	fPath->SetFill(paint);
	if (fPath->GetFill() != old)
	{
		ClearPaintData(fFillData);
		Invalidate(bits);
	}
}

void ShapeObject::SetStroke(Paint* paint)
{
	Paint* old = fPath->GetStroke();
	uint16_t bits = ReplacementBits(old, paint);
	if (!old && paint)
	{
		bits |= kGeometryFlag;
	}
	fPath->SetStroke(paint);
	// Removing a stroke from a shape that never had one does not create a record for it.
	if (paint || fStrokeData)
	{
		ClearPaintData(EnsureStrokeData());
	}
	Invalidate(bits);
}

Paint* ShapeObject::GetFill() const
{
	return fPath->GetFill();
}

Paint* ShapeObject::GetStroke() const
{
	return fPath->GetStroke();
}

void ShapeObject::SetFillColor(uint32_t rgba)
{
	if (Paint* paint = fPath->GetFill())
	{
		paint->SetColor(rgba);
		Invalidate(kGeometryFlag | kColorFlag);
	}
}

void ShapeObject::SetStrokeColor(uint32_t rgba)
{
	if (Paint* paint = fPath->GetStroke())
	{
		paint->SetColor(rgba);
		Invalidate(kGeometryFlag | kColorFlag);
	}
}

void ShapeObject::SetInnerStrokeWidth(uint8_t width)
{
	fPath->SetInnerStrokeWidth(width);
	// A stroke width changes the outline and how far the shape reaches, but not where it is
	// placed, so the matrix is not marked.
	Invalidate(kGeometryFlag | kStageBoundsFlag);
}

void ShapeObject::SetOuterStrokeWidth(uint8_t width)
{
	fPath->SetOuterStrokeWidth(width);
	Invalidate(kGeometryFlag | kStageBoundsFlag);
}

uint8_t ShapeObject::GetInnerStrokeWidth() const
{
	return (uint8_t)fPath->GetInnerStrokeWidth();
}

uint8_t ShapeObject::GetOuterStrokeWidth() const
{
	return (uint8_t)fPath->GetOuterStrokeWidth();
}

void ShapeObject::SetBlend(RenderTypes::_BlendType type)
{
	// The blend is stored in the paints, so this does nothing for a missing paint, and one set
	// later brings its own. GetBlend reads the fill alone: a shape with only a stroke reports
	// kNormal.
	if (Paint* fill = fPath->GetFill())
	{
		fill->SetBlend(type);
	}
	if (Paint* stroke = fPath->GetStroke())
	{
		stroke->SetBlend(type);
	}
}

RenderTypes::_BlendType ShapeObject::GetBlend() const
{
	const Paint* fill = fPath->GetFill();
	return fill ? fill->GetBlend() : RenderTypes::kNormal;
}

} // namespace Vyr
