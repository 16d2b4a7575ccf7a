/*
 * Draws an open path with a single stroke, putting off the work until a frame needs it. The
 * setters change the path or its paint and mark what became stale; Prepare refreshes the stroke's
 * draw data for just those parts, and Draw hands the result to the renderer. Replacing the paint
 * clears the program, so nothing is drawn until a Prepare has chosen one again.
 */
#include "Display/Objects/Vyr_LineObject.h"
#include "Core/Vyr_NumberConversion.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Geometry/Vyr_OpenPath.h"
#include "Display/Paint/Vyr_Paint.h"

#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <cmath>

namespace Vyr
{

LineObject* LineObject::NewLine(Vyr_Allocator* allocator, float x1, float y1, float x2, float y2)
{
	auto* path = new OpenPath(allocator);
	path->Insert(-1, Vertex2{x1, y1});
	path->Insert(-1, Vertex2{x2, y2});
	return new LineObject(allocator, path);
}

LineObject::LineObject(Vyr_Allocator* allocator, OpenPath* path) :
	DisplayObject(allocator),
	fPath(path),
	fStrokeShader(nullptr),
	fAnchorSegments(false)
{
	fPath->SetObserver(this);
	SetClassName("LineObject");
}

LineObject::~LineObject()
{
	delete fPath;
}

bool LineObject::UpdateTransform(const Matrix& parentToContent)
{
	const bool changed = DisplayObject::UpdateTransform(parentToContent);
	// The stroke is built with the stage matrix in Prepare, so a changed transform makes it stale
	// even though the points are the same.
	if (changed)
	{
		fPath->Invalidate(OpenPath::kStrokeSource);
	}
	return changed;
}

void LineObject::Prepare(const Display& display)
{
	DisplayObject::Prepare(display);
	// The flags stay set on this early return, so a line that should not update now catches up in
	// a later Prepare.
	if (!IsDirty(kRenderDirtyMask) || !ShouldUpdate())
	{
		return;
	}
	if (IsDirty(kPaintFlag))
	{
		fPath->UpdatePaint(fStrokeData);
		ClearDirty(kPaintFlag);
	}
	if (IsDirty(kGeometryFlag))
	{
		fPath->Update(fStrokeData, GetStageMatrix());
		ClearDirty(kGeometryFlag);
	}
	if (IsDirty(kColorFlag))
	{
		fPath->UpdateColor(GetCumulativeAlpha());
		ClearDirty(kColorFlag);
	}
	ClearDirty(kSpareFlag);
	if (IsDirty(kProgramFlag))
	{
		Rect bounds;
		fPath->GetSelfBounds(bounds);
		const int width = bounds.IsEmpty() ? 0 : ClampedInteger<int>(double(bounds.xMax) - bounds.xMin);
		const int height = bounds.IsEmpty() ? 0 : ClampedInteger<int>(double(bounds.yMax) - bounds.yMin);
		Paint* stroke = fPath->GetStrokePaint();
		ShaderFactory* factory = display.GetShaderFactory();
		// A paint that yields no shader falls back to the display's colour program below; with no
		// paint at all, fProgram is left as it is.
		fStrokeShader = stroke && factory ? stroke->GetEffect(*factory) : nullptr;
		if (fStrokeShader)
		{
			fStrokeShader->Prepare(fStrokeData, width, height, ShaderResource::kTexCoordXY);
		}
		else if (stroke)
		{
			fStrokeData.fProgram = display.GetColorProgram();
		}
		ClearDirty(kProgramFlag);
	}
}

void LineObject::Draw(Renderer& renderer) const
{
	if (!ShouldDraw())
	{
		return;
	}
	fPath->UpdateResources(renderer);
	if (fPath->HasStroke() && fStrokeData.fProgram)
	{
		if (fStrokeShader)
		{
			fStrokeShader->Draw(renderer, fStrokeData);
		}
		else
		{
			renderer.Insert(&fStrokeData);
		}
	}
}

void LineObject::GetSelfBounds(Rect& rect) const
{
	fPath->GetSelfBounds(rect);
}

bool LineObject::ShouldOffsetWithAnchor() const
{
	return IsProperty(kIsV1Compatibility) ? DisplayObject::ShouldOffsetWithAnchor() : fAnchorSegments;
}

void LineObject::SetAnchorSegments(bool on)
{
	if (on != fAnchorSegments)
	{
		fAnchorSegments = on;
		// ShouldOffsetWithAnchor may now answer differently, so the matrix and stage bounds are
		// stale along with the geometry.
		Invalidate(kGeometryFlag | kStageMatrixFlag | kMaskFlag | kStageBoundsFlag);
	}
}

void LineObject::SetStroke(Paint* paint)
{
	Paint* old = fPath->GetStrokePaint();
	// Compared before SetStrokePaint replaces the old paint. The masks differ only in bit 0x04,
	// set when the colours differ; a first stroke also needs its geometry built.
	uint16_t bits = Paint::ColorDiffers(old, paint) ? 0x16 : 0x12;
	if (!old && paint)
	{
		bits |= kGeometryFlag;
	}
	fPath->SetStrokePaint(paint);
	fStrokeData.fProgram = nullptr;
	fStrokeData.fFillTexture0 = nullptr;
	fStrokeData.fFillTexture1 = nullptr;
	fStrokeData.fUserUniform0 = nullptr;
	fStrokeData.fUserUniform1 = nullptr;
	fStrokeData.fUserUniform2 = nullptr;
	fStrokeData.fUserUniform3 = nullptr;
	Invalidate(bits);
}

Paint* LineObject::GetStroke() const
{
	return fPath->GetStrokePaint();
}

void LineObject::SetStrokeColor(uint32_t rgba)
{
	if (Paint* paint = fPath->GetStrokePaint())
	{
		paint->SetColor(rgba);
		Invalidate(kGeometryFlag | kColorFlag);
	}
}

void LineObject::SetStrokeWidth(float width)
{
	// Zero, negative, NaN and infinite widths are all stored as 0, and the stored value is what
	// gets compared: setting -3 on a line of width 0 invalidates nothing.
	const float stored = std::isfinite(width) && width > 0.f ? width : 0.f;
	if (stored != fPath->GetStrokeWidth())
	{
		fPath->SetStrokeWidth(stored);
		Invalidate(kGeometryFlag | kStageBoundsFlag);
	}
}

float LineObject::GetStrokeWidth() const
{
	return fPath->GetStrokeWidth();
}

bool LineObject::Append(float x, float y)
{
	const Matrix local = GetLocalMatrix();
	if (!local.IsIdentity())
	{
		// Only the translation is taken off: with the line at (10, 20), the point (15, 25) is
		// stored as (5, 5).
		x -= local.tx;
		y -= local.ty;
	}
	if (!fPath->Insert(-1, Vertex2{x, y}))
	{
		return false;
	}
	Invalidate(kGeometryFlag | kStageBoundsFlag);
	return true;
}

void LineObject::SetBlend(RenderTypes::_BlendType type)
{
	if (Paint* stroke = fPath->GetStrokePaint())
	{
		stroke->SetBlend(type);
	}
}

RenderTypes::_BlendType LineObject::GetBlend() const
{
	const Paint* stroke = fPath->GetStrokePaint();
	return stroke ? stroke->GetBlend() : RenderTypes::kNormal;
}

} // namespace Vyr
