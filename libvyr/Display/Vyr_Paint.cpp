/*
 * Holds one packed colour, a blend state and a shared texture, and turns them into render data and
 * vertex colours. Changing the colour or blend state informs the observing display object through
 * its own invalidation flags; without an observer the new value is merely stored. UpdatePaint
 * later copies blend state and texture into the render data, while UpdateColor writes the final
 * colour into the geometry's vertices.
 */
#include "Display/Vyr_Paint.h"

#include "Display/Vyr_DisplayObject.h"
#include "Display/Vyr_TextureResource.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_RenderData.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Red sits in the lowest byte: 0x80FF0000 unpacks to r 0, g 0, b 255, a 128.
RGBA Unpack(uint32_t packed)
{
	return RGBA{(unsigned char)packed, (unsigned char)(packed >> 8), (unsigned char)(packed >> 16), (unsigned char)(packed >> 24)};
}

} // namespace

Paint* Paint::NewColor(const SharedPtr<TextureResource>& texture, uint32_t rgba)
{
	Paint* paint = new Paint(texture);
	paint->fColor = rgba;
	return paint;
}

Paint* Paint::NewColorBytes(const SharedPtr<TextureResource>& texture, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
	return NewColor(texture, (uint32_t)r | (uint32_t)g << 8 | (uint32_t)b << 16 | (uint32_t)a << 24);
}

bool Paint::ColorDiffers(const Paint* a, const Paint* b)
{
	// A missing paint counts as different, even when both are null.
	return !a || !b || a->fColor != b->fColor;
}

Paint::Paint(const SharedPtr<TextureResource>& texture) :
	fColor(kColorWhite),
	fBlendMode(RenderTypes::kNormal, true),
	fBlendEquation(RenderTypes::kAddEquation),
	fIsPremultiplied(true),
	fKind(kColor),
	fDirty(kBlendFlag),
	fObserver(nullptr),
	fTexture(texture)
{
}

Paint::~Paint() = default;

void Paint::UpdatePaint(RenderData& data)
{
	// The constructor sets kBlendFlag, so the first call copies the blend state; the texture below
	// is read again on every call.
	if (IsDirty(kBlendFlag))
	{
		data.fBlendMode = fBlendMode;
		data.fBlendEquation = fBlendEquation;
		ClearDirty(kBlendFlag);
	}
	data.fFillTexture0 = GetTexture();
}

Texture* Paint::GetTexture() const
{
	return fTexture.IsValid() ? fTexture->GetTexture() : nullptr;
}

void Paint::Translate(float, float)
{
}

Paint* Paint::AsPaint(int kind)
{
	return kColor == kind ? this : nullptr;
}

void Paint::GetTransform(Transform&) const
{
}

void Paint::ApplyPaintUVTransformations(VertexArray&) const
{
}

PlatformBitmap* Paint::GetBitmap() const
{
	return nullptr;
}

unsigned Paint::UpdateColor(Geometry& geometry, uint8_t alpha)
{
	RGBA c = Unpack(fColor);
	// Alpha has to be modulated before premultiplying, or the colour channels would miss the
	// object's own alpha.
	c.ModulateAlpha(alpha);
	if (fIsPremultiplied)
	{
		c.PremultiplyAlpha();
	}
	// Tested after both steps, so white at partial alpha still takes the multiplying path.
	const bool isWhite = 255 == c.r && 255 == c.g && 255 == c.b && 255 == c.a;
	const unsigned count = geometry.GetVerticesUsed();
	Geometry::Vertex* vertices = geometry.GetVertexData();
	const unsigned* perVertex = geometry.GetPerVertexColorData();
	for (unsigned i = 0; i < count; i++)
	{
		RGBA color = c;
		if (perVertex)
		{
			color = Unpack(perVertex[i]);
			if (!isWhite)
			{
				// The shift divides by 256, so 255 x 255 gives 254; skipping this for opaque white
				// keeps the per-vertex colours exact.
				color.r = (unsigned char)((color.r * c.r) >> 8);
				color.g = (unsigned char)((color.g * c.g) >> 8);
				color.b = (unsigned char)((color.b * c.b) >> 8);
				color.a = (unsigned char)((color.a * c.a) >> 8);
			}
		}
		vertices[i].rs = color.r;
		vertices[i].gs = color.g;
		vertices[i].bs = color.b;
		vertices[i].as = color.a;
	}
	ClearDirty(kEffectVertexFlag);
	return count;
}

void Paint::SetColor(uint32_t rgba)
{
	if (rgba != fColor)
	{
		fColor = rgba;
		if (fObserver)
		{
			fObserver->Invalidate(DisplayObject::kColorFlag);
		}
	}
}

void Paint::SetBlendMode(const BlendMode& mode)
{
	if (mode != fBlendMode)
	{
		fBlendMode = mode;
		Invalidate(kBlendFlag);
	}
}

void Paint::Invalidate(uint8_t bits)
{
	// The bits are kept even without an observer, so a later UpdatePaint still sees a changed
	// blend state.
	fDirty |= bits;
	if (!fObserver)
	{
		return;
	}
	// Paint bits and display object bits are separate sets: kBlendFlag, for example, reaches the
	// observer as kPaintFlag.
	uint16_t mapped = 0;
	if (bits & (kEffectVertexFlag | 0x01))
	{
		mapped |= DisplayObject::kColorFlag;
	}
	if (bits & (kBlendFlag | kEffectUniformFlag))
	{
		mapped |= DisplayObject::kPaintFlag;
	}
	if (bits & kTextureTransformFlag)
	{
		mapped |= DisplayObject::kGeometryFlag;
	}
	fObserver->Invalidate(mapped);
}

} // namespace Vyr
