// Embossed text: the default colours from the fill, and the two copies of the fill geometry
// that each prepare rebuilds and each draw issues before the text itself.
#include "Display/Objects/Vyr_EmbossedTextObject.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Scene/Vyr_Scene.h"

#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_Uniform.h"

namespace Vyr
{

namespace
{

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// Adds the three colour bytes, 0 to 765; the alpha in the top byte is left out.
uint32_t Sum(uint32_t rgba)
{
	return (rgba & 0xFF) + ((rgba >> 8) & 0xFF) + ((rgba >> 16) & 0xFF);
}

} // namespace

bool EmbossedTextObject::IsBright(uint32_t rgba)
{
	// The exact complement of the dark test in DefaultColor: 127+127+127 = 381 is dark,
	// 128+127+127 = 382 is bright.
	return Sum(rgba) > 381;
}

EmbossedTextObject::EmbossedTextObject(Display& display, const char* text, PlatformFont* font,
	const char* alignment, float wrapWidth, float wrapHeight) :
	TextObject(display, text, font, alignment, wrapWidth, wrapHeight),
	fHighlightColor(0),
	fShadowColor(0),
	fHighlightIsDefault(true),
	fShadowIsDefault(true)
{
	SetClassName("EmbossedTextObject");
}

EmbossedTextObject::~EmbossedTextObject()
{
	for (Copy* copy : {&fHighlight, &fShadow})
	{
		Release(copy->geometry);
		Release(copy->maskUniform);
	}
}

// Accepts null, which is what a copy holds until its first prepare.
void EmbossedTextObject::Release(CPUResource* resource)
{
	if (!resource)
	{
		return;
	}
	// The renderer may still draw with it this frame; off every stage nothing can.
	if (GetStage())
	{
		QueueRelease(resource);
	}
	else
	{
		delete resource;
	}
}

void EmbossedTextObject::SetHighlightColor(uint32_t rgba)
{
	// Leaving the default counts as a change even when the number matches, because the stored
	// colour was not the one in use.
	const bool changed = fHighlightIsDefault || rgba != fHighlightColor;
	fHighlightColor = rgba;
	fHighlightIsDefault = false;
	if (changed)
	{
		Invalidate(kColorFlag);
	}
}

void EmbossedTextObject::SetShadowColor(uint32_t rgba)
{
	const bool changed = fShadowIsDefault || rgba != fShadowColor;
	fShadowColor = rgba;
	fShadowIsDefault = false;
	if (changed)
	{
		Invalidate(kColorFlag);
	}
}

void EmbossedTextObject::UseDefaultHighlight()
{
	if (!fHighlightIsDefault)
	{
		fHighlightIsDefault = true;
		Invalidate(kColorFlag);
	}
}

void EmbossedTextObject::UseDefaultShadow()
{
	if (!fShadowIsDefault)
	{
		fShadowIsDefault = true;
		Invalidate(kColorFlag);
	}
}

// Computes white for the highlight or black for the shadow, with an alpha that depends on the
// fill's brightness. With an opaque white fill and GetAlpha() at 255, the highlight gets 255*20>>8
// = 19, then 19*255>>8 = 18, and the shadow gets 127, then 126.
uint32_t EmbossedTextObject::DefaultColor(bool highlight) const
{
	const Paint* fill = GetFill();
	const uint32_t color = fill ? fill->GetColor() : kOpaqueWhite;
	const bool dark = Sum(color) < 382;
	const uint32_t factor = highlight ? (dark ? 140 : 20) : (dark ? 20 : 128);
	const uint32_t fillAlpha = color >> 24;
	const uint32_t alpha = (((fillAlpha * factor) >> 8) * GetAlpha()) >> 8;
	const uint32_t rgb = highlight ? 0x00FFFFFF : 0;
	return rgb | (alpha << 24);
}

uint32_t EmbossedTextObject::GetHighlightColor() const
{
	return fHighlightIsDefault ? DefaultColor(true) : fHighlightColor;
}

uint32_t EmbossedTextObject::GetShadowColor() const
{
	return fShadowIsDefault ? DefaultColor(false) : fShadowColor;
}

void EmbossedTextObject::Prepare(const Display& display)
{
	// The copies follow the fill: a frame that leaves it alone leaves them alone.
	const bool changed = HasPendingWork() || !fHighlight.geometry;
	// Comes after the pending work is read, which the base prepare may clear, and before the fill
	// data is read, as the copies duplicate the geometry it leaves.
	TextObject::Prepare(display);
	const Geometry* fill = GetFillData().fGeometry;
	if (!changed || !GetMask() || !fill)
	{
		return;
	}
	float dx = 0, dy = 0;
	GetPixelOffset(dx, dy);
	PrepareCopy(fHighlight, GetHighlightColor(), dx, dy);
	PrepareCopy(fShadow, GetShadowColor(), -dx, -dy);
}

void EmbossedTextObject::PrepareCopy(Copy& copy, uint32_t color, float dx, float dy)
{
	const uint32_t cumulative = GetCumulativeAlpha();
	const uint32_t colorAlpha = color >> 24;
	const uint32_t a = colorAlpha * cumulative / 255;
	uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
	// Colours are premultiplied by the combined alpha. Full opacity skips this because the shift
	// would darken it: 255*255>>8 is 254.
	if (!(colorAlpha == 255 && cumulative == 255))
	{
		r = (r * a) >> 8;
		g = (g * a) >> 8;
		b = (b * a) >> 8;
	}
	Release(copy.geometry);
	// Starting from the fill's geometry each time keeps offsets from adding up over successive
	// prepares.
	copy.geometry = new Geometry(*GetFillData().fGeometry);
	Geometry::Vertex* vertices = copy.geometry->GetVertexData();
	for (unsigned i = 0; vertices && i < copy.geometry->GetVerticesUsed(); ++i)
	{
		vertices[i].x += dx;
		vertices[i].y += dy;
		vertices[i].rs = (unsigned char)r;
		vertices[i].gs = (unsigned char)g;
		vertices[i].bs = (unsigned char)b;
		vertices[i].as = (unsigned char)a;
	}
	if (!copy.maskUniform)
	{
		copy.maskUniform = new Uniform(GetAllocator(), Uniform::kMat3);
	}
	// The mask matrix takes the same shift as the vertices; otherwise the quad would move while
	// the glyphs within it stayed put.
	Matrix moved = GetStageMatrix();
	moved.Translate(dx, dy);
	UpdateMaskUniform(*copy.maskUniform, moved, *GetMask());
}

void EmbossedTextObject::Draw(Renderer& renderer) const
{
	if (ShouldDraw() && GetFillData().fProgram && GetMask())
	{
		// Order decides overlap: the shadow covers the highlight, and the text drawn last covers
		// both.
		for (const Copy* copy : {&fHighlight, &fShadow})
		{
			if (copy->geometry && copy->maskUniform)
			{
				// Works on a local copy, so the fill's own render data keeps its geometry and mask
				// uniform for the text.
				RenderData data = GetFillData();
				data.fGeometry = copy->geometry;
				data.fMaskUniform = copy->maskUniform;
				DrawFill(renderer, data);
			}
		}
	}
	TextObject::Draw(renderer);
}

} // namespace Vyr
