/*
 * Pairs each render enum with string lookups in both directions, derives blend types from a
 * BlendMode, and converts filters and wraps to and from the TextureFilter and TextureWrap enums.
 */
#pragma once

// Names and numbers of blend types, blend equations, texture filters and wraps
// as scripts and paints spell them.

#include "Renderer/Vyr_TextureEnums.h"

namespace Vyr
{

class BlendMode;

struct RenderTypes
{
	enum _BlendType : int
	{
		kNormal = 0,
		kAdditive,
		kScreen,
		kMultiply,
		kClear,
		kSrc,
		kDst,
		kSrcOver,
		kDstOver,
		kSrcIn,
		kDstIn,
		kSrcOut,
		kDstOut,
		kSrcAtop,
		kDstAtop,
		kXor,
		kCustom,

		// Counts the enumerators above, 17 here with kNormal at 0, so it has to stay last;
		// inserting a type in the middle renumbers those after it.
		kNumBlendTypes
	};

	enum _BlendEquation : int
	{
		kAddEquation = 0,
		kSubtractEquation,
		kReverseSubtractEquation,
		// Means blending is off: BeginFrame enables blending only when the equation differs from
		// this one.
		kDisabledEquation,

		kNumBlendEquations
	};

	enum _TextureFilter : int
	{
		kLinearTextureFilter = 0,
		kNearestTextureFilter,
	};

	enum _TextureWrap : int
	{
		kClampToEdgeWrap = 0,
		kRepeatWrap,
		kMirroredRepeatWrap,
	};

	static _BlendType BlendTypeForString(const char* name);
	static const char* StringForBlendType(_BlendType type);
	static _BlendType BlendTypeForBlendMode(const BlendMode& mode, bool premultipliedAlpha);
	static _BlendType PorterDuffForBlendMode(const BlendMode& mode);

	static _BlendEquation BlendEquationForString(const char* name);
	static const char* StringForBlendEquation(_BlendEquation equation);

	static _TextureFilter TextureFilterForString(const char* name);
	static const char* StringForTextureFilter(_TextureFilter filter);
	static _TextureWrap TextureWrapForString(const char* name);
	static const char* StringForTextureWrap(_TextureWrap wrap);

	// The argument's enum type picks the overload, since C++ cannot overload on return type alone.
	static _TextureFilter Convert(TextureFilter filter);
	static TextureFilter Convert(_TextureFilter filter);
	static _TextureWrap Convert(TextureWrap wrap);
	static TextureWrap Convert(_TextureWrap wrap);
};

} // namespace Vyr
