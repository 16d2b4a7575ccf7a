/*
 * Converts blend factors between names, OpenGL constants and _Param values, and expands a blend
 * type into the four factors of a draw. The name table is indexed by _Param, so it has to follow
 * the enum's order. The constructors either take the factors as given or pick them by type, where
 * the source factor of several types depends on whether the colour is already multiplied by its
 * alpha.
 */
#include "Renderer/Vyr_BlendMode.h"

#include <cstring>

namespace Vyr
{

static const char* const kParamNames[BlendMode::kNumParams] =
	{
		"zero",
		"one",
		"srcColor",
		"oneMinusSrcColor",
		"dstColor",
		"oneMinusDstColor",
		"srcAlpha",
		"oneMinusSrcAlpha",
		"dstAlpha",
		"oneMinusDstAlpha",
		"srcAlphaSaturate",
};

BlendMode::_Param
BlendMode::ParamForString(const char* name)
{
	if (name)
	{
		for (int i = 0; i < kNumParams; i++)
		{
			if (0 == strcmp(name, kParamNames[i]))
			{
				return (_Param)i;
			}
		}
	}
	return kUnknown;
}

const char*
BlendMode::StringForParam(_Param param)
{
	// kNumParams is 11 and kUnknown is 12, so kUnknown yields null rather than a read past the
	// table.
	return param < kNumParams ? kParamNames[param] : nullptr;
}

BlendMode::_Param
BlendMode::ParamForGLenum(int glFactor)
{
	switch (glFactor)
	{
	case 1:
		return kOne;
	case 0x0300:
		return kSrcColor;
	case 0x0301:
		return kOneMinusSrcColor;
	case 0x0306:
		return kDstColor;
	case 0x0307:
		return kOneMinusDstColor;
	case 0x0302:
		return kSrcAlpha;
	case 0x0303:
		return kOneMinusSrcAlpha;
	case 0x0304:
		return kDstAlpha;
	case 0x0305:
		return kOneMinusDstAlpha;
	case 0x0308:
		return kSrcAlphaSaturate;
	// Numbers outside the list, 0 included, become kZero and not kUnknown.
	default:
		return kZero;
	}
}

BlendMode::BlendMode() :
	BlendMode(RenderTypes::kNormal, true)
{
}

BlendMode::BlendMode(_Param srcColor, _Param dstColor, _Param srcAlpha, _Param dstAlpha) :
	fSrcColor(srcColor),
	fDstColor(dstColor),
	fSrcAlpha(srcAlpha),
	fDstAlpha(dstAlpha)
{
}

static void
SetPair(BlendMode& mode, BlendMode::_Param src, BlendMode::_Param dst)
{
	mode.fSrcColor = mode.fSrcAlpha = src;
	mode.fDstColor = mode.fDstAlpha = dst;
}

BlendMode::BlendMode(RenderTypes::_BlendType type, bool premultipliedAlpha)
{
	// Premultiplied colour already carries its alpha, so it is weighted by one; multiplying by
	// source alpha again would darken it.
	const _Param srcAlphaOrOne = premultipliedAlpha ? kOne : kSrcAlpha;
	switch (type)
	{
	case RenderTypes::kAdditive:
		*this = BlendMode(srcAlphaOrOne, kOne, srcAlphaOrOne, kOne);
		break;
	case RenderTypes::kScreen:
		*this = BlendMode(srcAlphaOrOne, kOneMinusSrcColor, srcAlphaOrOne, kOneMinusSrcColor);
		break;
	case RenderTypes::kMultiply:
		*this = BlendMode(kDstColor, kOneMinusSrcAlpha, kDstColor, kOneMinusSrcAlpha);
		break;
	case RenderTypes::kClear:
		SetPair(*this, kZero, kZero);
		break;
	case RenderTypes::kSrc:
		SetPair(*this, kOne, kZero);
		break;
	case RenderTypes::kDst:
		SetPair(*this, kZero, kOne);
		break;
	case RenderTypes::kSrcOver:
		// Straight colour is weighted by source alpha, but alpha itself by one: 0.5 over 0.5 gives
		// 0.5 + 0.5 * 0.5 = 0.75, where kSrcAlpha for both would give 0.5.
		if (premultipliedAlpha)
		{
			SetPair(*this, kOne, kOneMinusSrcAlpha);
		}
		else
		{
			*this = BlendMode(kSrcAlpha, kOneMinusSrcAlpha, kOne, kOneMinusSrcAlpha);
		}
		break;
	case RenderTypes::kDstOver:
		SetPair(*this, kOneMinusDstAlpha, kOne);
		break;
	case RenderTypes::kSrcIn:
		SetPair(*this, kDstAlpha, kZero);
		break;
	case RenderTypes::kDstIn:
		SetPair(*this, kZero, kSrcAlpha);
		break;
	case RenderTypes::kSrcOut:
		SetPair(*this, kOneMinusDstAlpha, kZero);
		break;
	case RenderTypes::kDstOut:
		SetPair(*this, kZero, kOneMinusSrcAlpha);
		break;
	case RenderTypes::kSrcAtop:
		SetPair(*this, kDstAlpha, kOneMinusSrcAlpha);
		break;
	case RenderTypes::kDstAtop:
		SetPair(*this, kOneMinusDstAlpha, kSrcAlpha);
		break;
	case RenderTypes::kXor:
		SetPair(*this, kOneMinusDstAlpha, kOneMinusSrcAlpha);
		break;
	default:
		*this = BlendMode(premultipliedAlpha ? kOne : kSrcAlpha, kOneMinusSrcAlpha, kOne, kOneMinusSrcAlpha);
		break;
	}
}

} // namespace Vyr
