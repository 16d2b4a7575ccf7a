#pragma once

// The four blend factors of one draw (source and destination, colour and alpha).

#include "Renderer/Vyr_RenderTypes.h"

#include <cstdint>

namespace Vyr
{

class BlendMode
{
public:
	// A byte each: every picture's paint and draw record hold a mode.
	enum _Param : uint8_t
	{
		kZero = 0,
		kOne,
		kSrcColor,
		kOneMinusSrcColor,
		kDstColor,
		kOneMinusDstColor,
		kSrcAlpha,
		kOneMinusSrcAlpha,
		kDstAlpha,
		kOneMinusDstAlpha,
		kSrcAlphaSaturate,

		kNumParams,
		kUnknown = 12
	};

	static _Param ParamForString(const char* name);
	static const char* StringForParam(_Param param);
	static _Param ParamForGLenum(int glFactor);

public:
	BlendMode();
	BlendMode(_Param srcColor, _Param dstColor, _Param srcAlpha, _Param dstAlpha);
	BlendMode(RenderTypes::_BlendType type, bool premultipliedAlpha);

	bool operator==(const BlendMode& other) const
	{
		return fSrcColor == other.fSrcColor && fDstColor == other.fDstColor && fSrcAlpha == other.fSrcAlpha && fDstAlpha == other.fDstAlpha;
	}
	bool operator!=(const BlendMode& other) const { return !(*this == other); }

public:
	_Param fSrcColor;
	_Param fDstColor;
	_Param fSrcAlpha;
	_Param fDstAlpha;
};

} // namespace Vyr
