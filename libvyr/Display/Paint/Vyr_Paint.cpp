/*
 * Holds the colouring state of a fill or stroke and passes it on in two ways: UpdatePaint copies
 * blend, texture and effect uniforms into the render data, while UpdateColor writes colour and
 * per-vertex effect values into the geometry. Setters mark dirty bits or notify the observing
 * display object, and those two methods clear the bits they have served. The paint owns its
 * effect, but neither its observer nor its proxy.
 */
#include "Display/Paint/Vyr_Paint.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderData.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_RenderData.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <cstring>

namespace Vyr
{

namespace
{

bool IsTimeDependent(const Shader* effect)
{
	return effect->GetResource().IsValid() && effect->GetResource()->IsTimeDependent();
}

RGBA Unpack(uint32_t packed)
{
	// Red is the lowest byte: 0xFF000080 unpacks to r = 128, g = 0, b = 0, a = 255.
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
	return !a || !b || a->fColor != b->fColor;
}

Paint::Paint(const SharedPtr<TextureResource>& texture) :
	fColor(kColorWhite),
	fBlendMode(RenderTypes::kNormal, true),
	fBlendEquation(RenderTypes::kAddEquation),
	fIsPremultiplied(true),
	fKind(kColor),
	fDirty(kBlendFlag),
	fEffect(nullptr),
	fProxy(nullptr),
	fObserver(nullptr),
	fColouredGeometry(nullptr),
	fTexture(texture)
{
}

Paint::~Paint()
{
	delete fEffect;
	if (fProxy)
	{
		// The release is queued through the observer before the proxy is detached; without an
		// observer the proxy is only detached.
		if (fObserver)
		{
			fObserver->QueueReleaseProxy(fProxy);
		}
		fProxy->Detach();
	}
}

void Paint::UpdatePaint(RenderData& data)
{
	// The constructor sets kBlendFlag, so the first call always copies the blend state; later
	// calls do so only after a change.
	if (IsDirty(kBlendFlag))
	{
		data.fBlendMode = fBlendMode;
		data.fBlendEquation = fBlendEquation;
		ClearDirty(kBlendFlag);
	}
	// The texture has no dirty bit, so it is set on each call.
	data.fFillTexture0 = GetTexture();
	if (IsDirty(kEffectUniformFlag))
	{
		// Without an effect or its data the four slots become null, which clears the uniforms of
		// an effect that has been removed.
		const ShaderData* effectData = fEffect ? fEffect->GetData() : nullptr;
		data.fUserUniform0 = effectData ? effectData->GetUniform(0) : nullptr;
		data.fUserUniform1 = effectData ? effectData->GetUniform(1) : nullptr;
		data.fUserUniform2 = effectData ? effectData->GetUniform(2) : nullptr;
		data.fUserUniform3 = effectData ? effectData->GetUniform(3) : nullptr;
		ClearDirty(kEffectUniformFlag);
	}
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
	// The object's alpha goes in before premultiplying, so the colour channels are scaled by the
	// combined alpha.
	c.ModulateAlpha(alpha);
	if (fIsPremultiplied)
	{
		c.PremultiplyAlpha();
	}
	const bool isWhite = 255 == c.r && 255 == c.g && 255 == c.b && 255 == c.a;
	// Effect values are written only while kEffectVertexFlag is set; otherwise the vertices keep
	// the ux to uw they already have.
	const ShaderData* effectData = fEffect && IsDirty(kEffectVertexFlag) ? fEffect->GetData() : nullptr;
	float userData[4] = {};
	if (effectData)
	{
		for (int i = 0; i < 4; i++)
		{
			userData[i] = effectData->GetVertexValue(i);
		}
	}
	const unsigned count = geometry.GetVerticesUsed();
	Geometry::Vertex* vertices = geometry.GetVertexData();
	const unsigned* perVertex = geometry.GetPerVertexColorData();
	const unsigned perVertexCount = geometry.GetPerVertexColorCount();
	for (unsigned i = 0; i < count; i++)
	{
		RGBA color = c;
		if (perVertex)
		{
			// Vertices past the end of the list count as white.
			color = Unpack(i < perVertexCount ? perVertex[i] : kColorWhite);
			// The shift divides by 256, not 255, so multiplying by white would darken: 255 * 255
			// >> 8 is 254. Skipping it for white keeps the per-vertex colours exact; 128 with 128
			// gives 64.
			if (!isWhite)
			{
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
		if (effectData)
		{
			vertices[i].ux = userData[0];
			vertices[i].uy = userData[1];
			vertices[i].uz = userData[2];
			vertices[i].uw = userData[3];
		}
	}
	ClearDirty(kEffectVertexFlag);
	fColouredGeometry = &geometry;
	return count;
}

void Paint::SetColor(uint32_t rgba)
{
	if (rgba != fColor)
	{
		fColor = rgba;
		if (fObserver)
		{
			// Colour has no dirty bit in the paint itself, so only the observer is told.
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

RenderTypes::_BlendType Paint::GetBlend() const
{
	return RenderTypes::BlendTypeForBlendMode(fBlendMode, fIsPremultiplied);
}

void Paint::SetBlend(RenderTypes::_BlendType type)
{
	// The comparison uses the type derived from the current factors, so setting a type that
	// already reads back the same changes nothing.
	if (GetBlend() != type)
	{
		fBlendMode = BlendMode(type, fIsPremultiplied);
		Invalidate(kBlendFlag);
	}
}

void Paint::SetBlendEquation(RenderTypes::_BlendEquation equation)
{
	if (equation != fBlendEquation)
	{
		fBlendEquation = equation;
		Invalidate(kBlendFlag);
	}
}

void Paint::SetEffect(Shader* effect)
{
	// Setting the same effect again must stop here, or the delete below would free the effect
	// about to be kept.
	if (effect == fEffect)
	{
		return;
	}
	uint16_t observerBits = DisplayObject::kPaintFlag | DisplayObject::kProgramFlag;
	// An effect whose parameters are uniforms hands them to the draw whether or not it is
	// time-dependent; one replaced must take its uniforms out of the draw.
	if (effect && effect->GetData())
	{
		if (effect->UsesUniforms() || IsTimeDependent(effect))
		{
			fDirty |= kEffectUniformFlag;
		}
		if (!effect->UsesUniforms())
		{
			// Parameters that are not uniforms travel in the vertices, so UpdateColor has to
			// rewrite them; hence the observer's colour flag as well.
			fDirty |= kEffectVertexFlag;
			observerBits |= DisplayObject::kColorFlag;
		}
	}
	// The old effect is examined before it is deleted. The flag makes the next UpdatePaint refill
	// the uniform slots from the new effect, or with null.
	if (fEffect && (fEffect->UsesUniforms() || IsTimeDependent(fEffect)))
	{
		fDirty |= kEffectUniformFlag;
	}
	if (fObserver)
	{
		fObserver->Invalidate(observerBits);
	}
	delete fEffect;
	fEffect = effect;
	if (fEffect)
	{
		fEffect->SetPaint(this);
	}
}

Shader* Paint::GetEffect(ShaderFactory& factory) const
{
	if (fEffect)
	{
		return fEffect;
	}
	return IsTextured() ? factory.GetDefaultShader() : factory.GetColorShader();
}

void Paint::DidChangeShaderData(_DataKind kind)
{
	Invalidate(kVertexData == kind ? kEffectVertexFlag : kEffectUniformFlag);
}

void Paint::InvalidateObject()
{
	if (fObserver)
	{
		fObserver->Invalidate(DisplayObject::kPaintFlag);
	}
}

void Paint::QueueRelease(CPUResource* resource)
{
	// With an observer on a stage the release is queued there; otherwise the resource is deleted
	// at once. Either way the caller gives it up.
	if (fObserver && fObserver->GetStage())
	{
		fObserver->QueueRelease(resource);
	}
	else
	{
		delete resource;
	}
}

void Paint::Invalidate(uint8_t bits)
{
	// The paint's own bits are set even without an observer, so the change is still pending when
	// UpdatePaint or UpdateColor next runs.
	fDirty |= bits;
	if (!fObserver)
	{
		return;
	}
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
