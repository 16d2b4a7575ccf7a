/*
 * Translates blend types, blend equations, texture filters and wraps between enum values and
 * names, and filters and wraps also to and from a second pair of enums. Input that is null,
 * unknown or out of range falls back to normal, add, linear or clampToEdge. Recognising a blend
 * mode works backwards: reference modes are built from the known types and compared with the given
 * one, and kCustom is the answer when none fits.
 */
#include "Renderer/Vyr_RenderTypes.h"

#include "Renderer/Vyr_BlendMode.h"

#include <cstring>

namespace Vyr
{

// Indexed by _BlendType, so the order must follow the enum. A missing entry would be a null
// pointer that reaches strcmp.
static const char* const kBlendTypeNames[RenderTypes::kNumBlendTypes] =
	{
		"normal",
		"add",
		"screen",
		"multiply",
		"clear",
		"src",
		"dst",
		"srcOver",
		"dstOver",
		"srcIn",
		"dstIn",
		"srcOut",
		"dstOut",
		"srcAtop",
		"dstAtop",
		"xor",
		"custom",
};

static const char* const kBlendEquationNames[RenderTypes::kNumBlendEquations] =
	{
		"add",
		"subtract",
		"reverseSubtract",
		"disabled",
};

RenderTypes::_BlendType
RenderTypes::BlendTypeForString(const char* name)
{
	if (name)
	{
		// Entry 0 needs no test: "normal" falls through to the same result as an unknown name.
		for (int i = 1; i < kNumBlendTypes; i++)
		{
			if (0 == strcmp(name, kBlendTypeNames[i]))
			{
				return (_BlendType)i;
			}
		}
	}
	return kNormal;
}

const char*
RenderTypes::StringForBlendType(_BlendType type)
{
	return (type > kNormal && type < kNumBlendTypes) ? kBlendTypeNames[type] : kBlendTypeNames[kNormal];
}

RenderTypes::_BlendType
RenderTypes::BlendTypeForBlendMode(const BlendMode& mode, bool premultipliedAlpha)
{
	for (int type = kNormal; type <= kMultiply; type++)
	{
		// The flag goes into each reference, so it must agree with how the given mode was made.
		// Modes that match none of these simple types go on to the compositing operators.
		if (mode == BlendMode((_BlendType)type, premultipliedAlpha))
		{
			return (_BlendType)type;
		}
	}
	return PorterDuffForBlendMode(mode);
}

RenderTypes::_BlendType
RenderTypes::PorterDuffForBlendMode(const BlendMode& mode)
{
	// The compositing operators are matched by one factor pair shared by colour and alpha, so a
	// mode that splits them is custom at once.
	if (mode.fSrcColor != mode.fSrcAlpha || mode.fDstColor != mode.fDstAlpha)
	{
		return kCustom;
	}

	// Built once: the colour pair of each compositing operator.
	static const struct Pairs
	{
		// Both ends are included, hence the + 1; kClear is stored at index 0.
		BlendMode modes[kXor - kClear + 1];
		Pairs()
		{
			for (int type = kClear; type <= kXor; type++)
			{
				modes[type - kClear] = BlendMode((_BlendType)type, true);
			}
		}
	} sPairs;

	for (int type = kClear; type <= kXor; type++)
	{
		const BlendMode& reference = sPairs.modes[type - kClear];
		// Colour factors are enough here, because the alpha factors were found equal to them
		// above. The first match wins.
		if (reference.fSrcColor == mode.fSrcColor && reference.fDstColor == mode.fDstColor)
		{
			return (_BlendType)type;
		}
	}
	return kCustom;
}

RenderTypes::_BlendEquation
RenderTypes::BlendEquationForString(const char* name)
{
	if (name)
	{
		for (int i = 1; i < kNumBlendEquations; i++)
		{
			if (0 == strcmp(name, kBlendEquationNames[i]))
			{
				return (_BlendEquation)i;
			}
		}
	}
	return kAddEquation;
}

const char*
RenderTypes::StringForBlendEquation(_BlendEquation equation)
{
	return (equation > kAddEquation && equation < kNumBlendEquations)
		? kBlendEquationNames[equation]
		: kBlendEquationNames[kAddEquation];
}

RenderTypes::_TextureFilter
RenderTypes::TextureFilterForString(const char* name)
{
	// Only the exact text "nearest" selects nearest filtering; "Nearest" or null gives linear.
	return (name && 0 == strcmp(name, "nearest")) ? kNearestTextureFilter : kLinearTextureFilter;
}

const char*
RenderTypes::StringForTextureFilter(_TextureFilter filter)
{
	return kNearestTextureFilter == filter ? "nearest" : "linear";
}

RenderTypes::_TextureWrap
RenderTypes::TextureWrapForString(const char* name)
{
	if (name)
	{
		if (0 == strcmp(name, "repeat"))
		{
			return kRepeatWrap;
		}
		if (0 == strcmp(name, "mirroredRepeat"))
		{
			return kMirroredRepeatWrap;
		}
	}
	return kClampToEdgeWrap;
}

const char*
RenderTypes::StringForTextureWrap(_TextureWrap wrap)
{
	switch (wrap)
	{
	case kRepeatWrap:
		return "repeat";
	case kMirroredRepeatWrap:
		return "mirroredRepeat";
	// Clamping covers its own value and any unexpected one, so the result is never null.
	default:
		return "clampToEdge";
	}
}

// The Convert overloads are told apart by the enum type of the argument, so a plain integer needs
// a cast first.
RenderTypes::_TextureFilter
RenderTypes::Convert(TextureFilter filter)
{
	return kTextureFilterNearest == filter ? kNearestTextureFilter : kLinearTextureFilter;
}

TextureFilter
RenderTypes::Convert(_TextureFilter filter)
{
	return kNearestTextureFilter == filter ? kTextureFilterNearest : kTextureFilterLinear;
}

RenderTypes::_TextureWrap
RenderTypes::Convert(TextureWrap wrap)
{
	switch (wrap)
	{
	case kTextureWrapRepeat:
		return kRepeatWrap;
	case kTextureWrapMirroredRepeat:
		return kMirroredRepeatWrap;
	default:
		return kClampToEdgeWrap;
	}
}

TextureWrap
RenderTypes::Convert(_TextureWrap wrap)
{
	switch (wrap)
	{
	case kRepeatWrap:
		return kTextureWrapRepeat;
	case kMirroredRepeatWrap:
		return kTextureWrapMirroredRepeat;
	// For the repeat and mirrored wraps this undoes the overload above; every other value becomes
	// clamp to edge.
	default:
		return kTextureWrapClampToEdge;
	}
}

} // namespace Vyr
