// Paints' Lua side: the three adapters, the paints' proxies and their effects' proxies.
#include "Display/Lua/Vyr_PaintAdapter.h"

#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Display/Shader/Vyr_ShaderName.h"
#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Paint/Vyr_GradientPaint.h"
#include "Display/Paint/Vyr_Paint.h"
#include "Display/Objects/Vyr_StageObject.h"

#include "Core/Vyr_PerfectHash.h"

#include "lua.h"

#include <cmath>

namespace Vyr
{

namespace
{

// The order is binding: the position of a key is the value its lookup yields, and PaintKey names
// those positions.
const char* const kPaintKeys[] = {"r", "g", "b", "a", "effect", "blendMode", "blendEquation"};
// Must stay in step with kTransformProperties, which is indexed by the same positions.
const char* const kBitmapKeys[] = {"x", "y", "scaleX", "scaleY", "rotation"};
// The first four keys belong to colour 1 and the last four to colour 2, in the same component
// order; the index arithmetic of the gradient adapter depends on this.
const char* const kGradientKeys[] = {"r1", "g1", "b1", "a1", "r2", "g2", "b2", "a2"};

// The first four values double as the byte number of the component within the packed colour.
enum PaintKey
{
	kRed,
	kGreen,
	kBlue,
	kAlpha,
	kEffect,
	kBlendMode,
	kBlendEquation,
};

Paint* PaintOf(const LuaUserdataProxy& proxy)
{
	return static_cast<Paint*>(proxy.GetObject());
}

// Colour components from scripts: 0 to 1, NaN as 0.
uint8_t ComponentByte(lua_Number value)
{
	// Written as a negation so that NaN, which fails every comparison, lands here too.
	if (!(value > 0))
	{
		return 0;
	}
	// Values from 1 up are caught before the cast, which could not hold them. The fraction is cut
	// off: 0.5 gives 127.5 and is stored as 127.
	return value >= 1 ? 255 : (uint8_t)(value * 255);
}

// Answers false only when the new effect doesn't suit the paint's geometry, and then the previous
// effect stays in place.
bool SetEffect(Paint& paint, lua_State* L, int valueIndex)
{
	DisplayObject* owner = paint.GetObserver();
	StageObject* stage = owner ? owner->GetStage() : nullptr;
	// The shader factory is reached through the owner's stage, so a paint whose object is not on a
	// stage can't get an effect. Such a paint, like a value that isn't a string, has its effect
	// cleared, and the write counts as done.
	if (!stage || lua_type(L, valueIndex) != LUA_TSTRING)
	{
		paint.SetEffect(nullptr);
		return true;
	}
	ShaderFactory* factory = stage->GetDisplay().GetShaderFactory();
	const ShaderName name(lua_tostring(L, valueIndex));
	Shader* effect = factory && name.fCategory > ShaderResource::kDefault ? factory->NewShader(name) : nullptr;
	if (effect && !effect->IsCompatible(paint.GetColouredGeometry()))
	{
		delete effect;
		return false;
	}
	// The effect is null here when there is no factory, the name's category is not above kDefault
	// or the factory made nothing; the old effect is then removed.
	paint.SetEffect(effect);
	return true;
}

void SetBlendMode(Paint& paint, lua_State* L, int valueIndex)
{
	if (!lua_istable(L, valueIndex))
	{
		paint.SetBlend(RenderTypes::BlendTypeForString(lua_tostring(L, valueIndex)));
		return;
	}
	// Reads one field and pops it again, so the stack is level between calls and a valueIndex
	// counted from the top stays right. Fields that aren't strings count as unknown.
	auto param = [L, valueIndex](const char* field)
	{
		lua_getfield(L, valueIndex, field);
		BlendMode::_Param result = lua_type(L, -1) == LUA_TSTRING ? BlendMode::ParamForString(lua_tostring(L, -1)) : BlendMode::kUnknown;
		lua_pop(L, 1);
		return result;
	};
	const BlendMode::_Param srcColor = param("srcColor");
	const BlendMode::_Param dstColor = param("dstColor");
	// Both colour factors are required; if one is missing or unknown, the paint keeps its current
	// blend mode.
	if (BlendMode::kUnknown == srcColor || BlendMode::kUnknown == dstColor)
	{
		return;
	}
	BlendMode::_Param srcAlpha = param("srcAlpha");
	BlendMode::_Param dstAlpha = param("dstAlpha");
	// The alpha factors are optional: a table with only srcColor and dstColor blends alpha with
	// the same pair.
	paint.SetBlendMode(BlendMode(srcColor, dstColor, BlendMode::kUnknown == srcAlpha ? srcColor : srcAlpha,
		BlendMode::kUnknown == dstAlpha ? dstColor : dstAlpha));
}

} // namespace

const Vyr::MLuaUserdataAdapter& Paint::GetAdapter() const
{
	return PaintAdapter::Constant();
}

const Vyr::MLuaUserdataAdapter& BitmapPaint::GetAdapter() const
{
	return BitmapPaintAdapter::Constant();
}

const Vyr::MLuaUserdataAdapter& GradientPaint::GetAdapter() const
{
	return GradientPaintAdapter::Constant();
}

void Paint::PushProxy(lua_State* L)
{
	// The proxy is made on the first request and then reused, so scripts get the same one as long
	// as the paint holds it.
	if (!fProxy)
	{
		fProxy = LuaUserdataProxy::New(L, this);
		fProxy->SetAdapter(&GetAdapter());
	}
	fProxy->Push(L);
}

void Paint::PushEffect(lua_State* L) const
{
	// Pushes exactly one value in either case, which lets ValueForKey answer 1 without looking.
	if (!fEffect || 0 == fEffect->PushProxy(L))
	{
		lua_pushnil(L);
	}
}

const PaintAdapter& PaintAdapter::Constant()
{
	static const PaintAdapter sAdapter;
	return sAdapter;
}

const PerfectHash* PaintAdapter::PropertyNames() const
{
	static const PerfectHash sHash(nullptr, kPaintKeys, 7, 0, 1);
	return &sHash;
}

int PaintAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	const Paint* paint = PaintOf(proxy);
	if (!paint || !key)
	{
		return 0;
	}
	// The class name is spelled out to avoid the virtual call. Subclasses pass unknown keys to
	// this method, and their own PropertyNames would then number the keys differently: "r1" has
	// index 0 in the gradient table, which here means red.
	const int index = PaintAdapter::PropertyNames()->Lookup(key);
	switch (index)
	{
	case kRed:
	case kGreen:
	case kBlue:
	case kAlpha:
		// Red is the lowest byte. For green, index 1, the colour is shifted by 8 bits; a byte of
		// 128 reads as about 0.502.
		lua_pushnumber(L, (lua_Number)((paint->GetColor() >> (8 * index)) & 0xFF) / 255.0);
		return 1;
	case kEffect:
		paint->PushEffect(L);
		return 1;
	case kBlendMode:
	{
		const RenderTypes::_BlendType type = paint->GetBlend();
		// Only types up to kMultiply are given by name; anything above is reported as "custom".
		lua_pushstring(L, type <= RenderTypes::kMultiply ? RenderTypes::StringForBlendType(type) : "custom");
		return 1;
	}
	case kBlendEquation:
		lua_pushstring(L, RenderTypes::StringForBlendEquation(paint->GetBlendEquation()));
		return 1;
	default:
		return 0;
	}
}

bool PaintAdapter::SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	Paint* paint = PaintOf(proxy);
	if (!paint || !key)
	{
		return false;
	}
	const int index = PaintAdapter::PropertyNames()->Lookup(key);
	switch (index)
	{
	case kRed:
	case kGreen:
	case kBlue:
	case kAlpha:
	{
		const int shift = 8 * index;
		const uint32_t byte = ComponentByte(lua_tonumber(L, valueIndex));
		// Clears the component's own byte before inserting the new one, so the other three keep
		// their values. For blue the shift is 16 and the mask covers bits 16 to 23.
		paint->SetColor((paint->GetColor() & ~(0xFFu << shift)) | byte << shift);
		return true;
	}
	case kEffect:
		return SetEffect(*paint, L, valueIndex);
	case kBlendMode:
		SetBlendMode(*paint, L, valueIndex);
		return true;
	case kBlendEquation:
		paint->SetBlendEquation(RenderTypes::BlendEquationForString(lua_tostring(L, valueIndex)));
		return true;
	default:
		return false;
	}
}

void PaintAdapter::WillFinalize(LuaUserdataProxy& proxy) const
{
	// The Lua side is going away while the paint may live on. It has to let go of the proxy, since
	// PushProxy makes a new one only when none is held.
	if (Paint* paint = PaintOf(proxy))
	{
		paint->DetachProxy();
	}
}

const BitmapPaintAdapter& BitmapPaintAdapter::Constant()
{
	static const BitmapPaintAdapter sAdapter;
	return sAdapter;
}

const PerfectHash* BitmapPaintAdapter::PropertyNames() const
{
	static const PerfectHash sHash(nullptr, kBitmapKeys, 5, 0, 1);
	return &sHash;
}

namespace
{

// Texture transform properties by key index: x, y, scaleX, scaleY, rotation.
const int kTransformProperties[] = {Transform::kOriginX, Transform::kOriginY, Transform::kScaleX, Transform::kScaleY, Transform::kRotation};

bool IsScale(int index)
{
	return 2 == index || 3 == index;
}

} // namespace

int BitmapPaintAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	Paint* paint = PaintOf(proxy);
	BitmapPaint* bitmap = paint ? static_cast<BitmapPaint*>(paint->AsPaint(Paint::kBitmap)) : nullptr;
	const int index = key ? BitmapPaintAdapter::PropertyNames()->Lookup(key) : -1;
	// A paint that is no bitmap, a null key and a key outside the five transform names all fall
	// through to the general paint properties.
	if (!bitmap || index < 0)
	{
		return PaintAdapter::ValueForKey(proxy, L, key);
	}
	const float value = bitmap->ReadTextureTransform().GetProperty(kTransformProperties[index]);
	// Scripts see how often the texture repeats: the reciprocal of the stored scale.
	lua_pushnumber(L, IsScale(index) ? 1.0 / value : value);
	return 1;
}

bool BitmapPaintAdapter::SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	Paint* paint = PaintOf(proxy);
	BitmapPaint* bitmap = paint ? static_cast<BitmapPaint*>(paint->AsPaint(Paint::kBitmap)) : nullptr;
	const int index = key ? BitmapPaintAdapter::PropertyNames()->Lookup(key) : -1;
	if (!bitmap || index < 0)
	{
		return PaintAdapter::SetValueForKey(proxy, L, key, valueIndex);
	}
	const float value = (float)lua_tonumber(L, valueIndex);
	// Inverse of the read: a script's scaleX of 4 is stored as 0.25 and reads back as 4.
	bitmap->GetTextureTransform().SetProperty(kTransformProperties[index], IsScale(index) ? 1.f / value : value);
	// The transform was changed directly, so the paint has to be told that it is out of date.
	bitmap->Invalidate(Paint::kTextureTransformFlag);
	return true;
}

const GradientPaintAdapter& GradientPaintAdapter::Constant()
{
	static const GradientPaintAdapter sAdapter;
	return sAdapter;
}

const PerfectHash* GradientPaintAdapter::PropertyNames() const
{
	static const PerfectHash sHash(nullptr, kGradientKeys, 8, 0, 1);
	return &sHash;
}

int GradientPaintAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	Paint* paint = PaintOf(proxy);
	auto* gradient = paint ? static_cast<GradientPaint*>(paint->AsPaint(Paint::kGradient)) : nullptr;
	const int index = key ? GradientPaintAdapter::PropertyNames()->Lookup(key) : -1;
	if (!gradient || index < 0)
	{
		return BitmapPaintAdapter::ValueForKey(proxy, L, key);
	}
	// Index 6 is "b2": colour 2, component 6 % 4 = 2.
	lua_pushnumber(L, (lua_Number)gradient->GetColorByte(index < 4 ? 1 : 2, index % 4) / 255.0);
	return 1;
}

bool GradientPaintAdapter::SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	Paint* paint = PaintOf(proxy);
	auto* gradient = paint ? static_cast<GradientPaint*>(paint->AsPaint(Paint::kGradient)) : nullptr;
	const int index = key ? GradientPaintAdapter::PropertyNames()->Lookup(key) : -1;
	if (!gradient || index < 0)
	{
		// Keys outside the ramp go to the bitmap adapter, which in turn passes on what it doesn't
		// know.
		return BitmapPaintAdapter::SetValueForKey(proxy, L, key, valueIndex);
	}
	// The number goes on as a float, without the byte conversion that the plain colour keys apply
	// here.
	gradient->SetColorByte(index < 4 ? 1 : 2, index % 4, (float)lua_tonumber(L, valueIndex));
	return true;
}

} // namespace Vyr
