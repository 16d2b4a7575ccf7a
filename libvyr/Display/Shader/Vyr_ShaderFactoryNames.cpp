/*
 * Answers which effect names are reserved for the built-in kernels, from one fixed table.
 * DefineEffect's names contain a dot and these do not, so a custom "custom.bloom" is not mistaken
 * for "bloom".
 */
#include "Display/Shader/Vyr_ShaderFactory.h"

#include "Display/Shader/Vyr_ShaderBuiltIns.h"

#include <cstring>

namespace Vyr
{

// The same list serves every category: the filters, then some composites, then the generators.
static const char* const kBuiltInEffectNames[kNumBuiltInEffectNames] =
	{
		"bloom",
		"blur",
		"blurGaussian",
		"blurHorizontal",
		"blurVertical",
		"blurGaussianLinear",
		"blurLinearHorizontal",
		"blurLinearVertical",
		"brightness",
		"bulge",
		"chromaKey",
		"color",
		"colorChannelOffset",
		"colorMatrix",
		"colorPolynomial",
		"contrast",
		"crosshatch",
		"crystallize",
		"desaturate",
		"dissolve",
		"duotone",
		"emboss",
		"exposure",
		"frostedGlass",
		"grayscale",
		"hue",
		"invert",
		"iris",
		"levels",
		"linearWipe",
		"median",
		"monotone",
		"opTile",
		"pixelate",
		"polkaDots",
		"posterize",
		"radialWipe",
		"saturate",
		"scatter",
		"sepia",
		"sharpenLuminance",
		"sobel",
		"step",
		"straighten",
		"swirl",
		"vignette",
		"vignetteMask",
		"water",
		"wobble",
		"woodCut",
		"zoomBlur",
		"color",
		"glow",
		"linearLight",
		"normalMapWith1DirLight",
		"normalMapWith1PointLight",
		"phoenix",
		"saturation",
		"checkerboard",
		"lenticularHalo",
		"linearGradient",
		"marchingAnts",
		"perlinNoise",
		"radialGradient",
		"random",
		"stripes",
		"sunbeams",
};

const char*
ShaderFactory::BuiltInEffectName(int index)
{
	// Valid indices run from 0 to kNumBuiltInEffectNames - 1; others give null.
	return index >= 0 && index < kNumBuiltInEffectNames ? kBuiltInEffectNames[index] : nullptr;
}

// The category only has to be in range and does not narrow the search, so "bloom" also counts as
// built-in for generators. The default category and a null name give false.
bool ShaderFactory::IsBuiltInEffect(int category, const char* name)
{
	if (category < ShaderResource::kFilter || category > ShaderResource::kGenerator || !name)
	{
		return false;
	}
	for (const char* builtIn : kBuiltInEffectNames)
	{
		// The match is exact and case-sensitive: "Bloom" is not found.
		if (0 == strcmp(builtIn, name))
		{
			return true;
		}
	}
	return false;
}

} // namespace Vyr
