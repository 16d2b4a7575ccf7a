/*
 * Draws a solid rectangle as a four-vertex triangle strip. Setters only store values and raise
 * dirty flags; Prepare then moves the corners through the stage matrix, writes the colours and
 * clears the flags. Draw hands the renderer a pointer to the object's own render data, which
 * refers to the geometry created in the constructor.
 */
#include "Display/Vyr_ShapeObject.h"

#include "Display/Vyr_BitmapMask.h"
#include "Display/Vyr_Display.h"

#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_Renderer.h"

#include <cfloat>
#include <cmath>

namespace Vyr
{

ShapeObject::ShapeObject(Vyr_Allocator* allocator, float width, float height) :
	DisplayObject(allocator),
	fGeometry(new Geometry(allocator, Geometry::kTriangleStrip, 4, 0, false)),
	fWidth(width),
	fHeight(height),
	fFillColor(0xFFFFFFFF)
{
	fData.fGeometry = fGeometry;
	fData.fBlendMode = BlendMode(RenderTypes::kNormal, true);
	SetClassName("ShapeObject");
}

ShapeObject::~ShapeObject()
{
	// On a stage the geometry is passed to the release queue instead of being deleted here.
	if (GetStage())
	{
		QueueRelease(fGeometry);
	}
	else
	{
		delete fGeometry;
	}
}

void ShapeObject::Prepare(const Display& display)
{
	DisplayObject::Prepare(display);
	if (!ShouldUpdate())
	{
		return;
	}
	fData.fProgram = display.GetColorProgram();
	if (IsDirty(kGeometryFlag))
	{
		Rect bounds(fWidth * 0.5f, fHeight * 0.5f);
		float corners[8];
		bounds.GetCorners(corners);
		Geometry::Vertex* vertices = fGeometry->GetVertexData();
		for (int i = 0; i < 4; ++i)
		{
			Vertex2 point = {corners[2 * i], corners[2 * i + 1]};
			GetStageMatrix().Apply(point);
			vertices[i].Zero();
			vertices[i].SetPos(point.x, point.y);
		}
		fGeometry->SetVerticesUsed(4);
		// Zero() wiped the colours along with the positions, so they must be written again; this
		// has to precede the colour check below.
		SetDirty(kColorFlag);
	}
	if (IsDirty(kColorFlag))
	{
		UpdateColor();
	}
	ClearDirty(kGeometryFlag | kPaintFlag | kColorFlag | kProgramFlag);
}

void ShapeObject::UpdateColor()
{
	// Fill alpha 128 under a cumulative alpha of 128 gives 128 * 128 / 255 = 64, and a channel of
	// 255 is then premultiplied to 64.
	unsigned alpha = ((fFillColor >> 24) & 0xFF) * GetCumulativeAlpha() / 255;
	auto premultiplied = [alpha](uint32_t channel)
	{ return (unsigned char)(((channel & 0xFF) * alpha) / 255); };
	Geometry::Vertex::SetColor4ub(4, fGeometry->GetVertexData(), premultiplied(fFillColor),
		premultiplied(fFillColor >> 8), premultiplied(fFillColor >> 16), (unsigned char)alpha);
}

void ShapeObject::Draw(Renderer& renderer) const
{
	if (ShouldDraw() && fData.fProgram && fWidth > 0 && fHeight > 0)
	{
		renderer.Insert(&fData);
	}
}

void ShapeObject::GetSelfBounds(Rect& rect) const
{
	rect = Rect(fWidth * 0.5f, fHeight * 0.5f);
}

bool ShapeObject::HitTest(float contentX, float contentY)
{
	// The point is taken into the object's own space, so a rotated rectangle is tested against its
	// real shape and not its stage bounds.
	Vertex2 point = {contentX, contentY};
	Matrix inverse;
	GetStageMatrix().Invert(inverse);
	inverse.Apply(point);
	Rect bounds;
	GetSelfBounds(bounds);
	return bounds.HitTest(point.x, point.y);
}

void ShapeObject::DidSetMask(BitmapMask* mask, Uniform* uniform)
{
	fData.fMaskTexture = mask ? mask->GetTexture() : nullptr;
	fData.fMaskUniform = uniform;
}

void ShapeObject::SetSelfBounds(float width, float height)
{
	bool changed = false;
	// Width and height are judged separately: (0, 50) leaves the width alone and changes the
	// height.
	if (width > 0 && std::fabs(width - fWidth) >= FLT_EPSILON)
	{
		fWidth = width;
		changed = true;
	}
	if (height > 0 && std::fabs(height - fHeight) >= FLT_EPSILON)
	{
		fHeight = height;
		changed = true;
	}
	if (changed)
	{
		Invalidate(kGeometryFlag | kStageMatrixFlag | kStageBoundsFlag);
	}
}

void ShapeObject::SetFillColor(uint32_t color)
{
	if (color != fFillColor)
	{
		fFillColor = color;
		Invalidate(kColorFlag);
	}
}

} // namespace Vyr
