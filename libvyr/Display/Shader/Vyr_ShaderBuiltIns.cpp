/*
 * Maps the names of the built-in effects to the Lua C functions that load them, with one constant
 * table for each of three categories. BuiltInKernels picks a table by category number and reports
 * its length, and the caller walks the rows from there. The default shell and default kernel stand
 * outside the tables and have accessors of their own. Nothing here calls a loader: the functions
 * only hand out pointers, so running one on a Lua state is up to the caller. There is no mutable
 * state and no required order of calls.
 */
#include "Display/Shader/Vyr_ShaderBuiltIns.h"

#include "Vyr_ShaderKernels.h"

namespace Vyr
{
// Category 1. The rows are not in strict alphabetical order, "blurGaussianLinear" coming after
// "blurVertical", so a lookup has to scan them and not search by halves. A new row is counted
// automatically, but its loader must be declared by the included kernel header.
static const BuiltInKernel kFilterKernels[] =
	{
		{"bloom", &OrvanePluginLuaLoad_kernel_filter_bloom_gl},
		{"blur", &OrvanePluginLuaLoad_kernel_filter_blur_gl},
		{"blurGaussian", &OrvanePluginLuaLoad_kernel_filter_blurGaussian_gl},
		{"blurHorizontal", &OrvanePluginLuaLoad_kernel_filter_blurHorizontal_gl},
		{"blurVertical", &OrvanePluginLuaLoad_kernel_filter_blurVertical_gl},
		{"blurGaussianLinear", &OrvanePluginLuaLoad_kernel_filter_blurGaussianLinear_gl},
		{"blurLinearHorizontal", &OrvanePluginLuaLoad_kernel_filter_blurLinearHorizontal_gl},
		{"blurLinearVertical", &OrvanePluginLuaLoad_kernel_filter_blurLinearVertical_gl},
		{"brightness", &OrvanePluginLuaLoad_kernel_filter_brightness_gl},
		{"bulge", &OrvanePluginLuaLoad_kernel_filter_bulge_gl},
		{"chromaKey", &OrvanePluginLuaLoad_kernel_filter_chromaKey_gl},
		{"color", &OrvanePluginLuaLoad_kernel_filter_color_gl},
		{"colorChannelOffset", &OrvanePluginLuaLoad_kernel_filter_colorChannelOffset_gl},
		{"colorMatrix", &OrvanePluginLuaLoad_kernel_filter_colorMatrix_gl},
		{"colorPolynomial", &OrvanePluginLuaLoad_kernel_filter_colorPolynomial_gl},
		{"contrast", &OrvanePluginLuaLoad_kernel_filter_contrast_gl},
		{"crosshatch", &OrvanePluginLuaLoad_kernel_filter_crosshatch_gl},
		{"crystallize", &OrvanePluginLuaLoad_kernel_filter_crystallize_gl},
		{"desaturate", &OrvanePluginLuaLoad_kernel_filter_desaturate_gl},
		{"dissolve", &OrvanePluginLuaLoad_kernel_filter_dissolve_gl},
		{"duotone", &OrvanePluginLuaLoad_kernel_filter_duotone_gl},
		{"emboss", &OrvanePluginLuaLoad_kernel_filter_emboss_gl},
		{"exposure", &OrvanePluginLuaLoad_kernel_filter_exposure_gl},
		{"frostedGlass", &OrvanePluginLuaLoad_kernel_filter_frostedGlass_gl},
		{"grayscale", &OrvanePluginLuaLoad_kernel_filter_grayscale_gl},
		{"hue", &OrvanePluginLuaLoad_kernel_filter_hue_gl},
		{"invert", &OrvanePluginLuaLoad_kernel_filter_invert_gl},
		{"iris", &OrvanePluginLuaLoad_kernel_filter_iris_gl},
		{"levels", &OrvanePluginLuaLoad_kernel_filter_levels_gl},
		{"linearWipe", &OrvanePluginLuaLoad_kernel_filter_linearWipe_gl},
		{"median", &OrvanePluginLuaLoad_kernel_filter_median_gl},
		{"monotone", &OrvanePluginLuaLoad_kernel_filter_monotone_gl},
		{"opTile", &OrvanePluginLuaLoad_kernel_filter_opTile_gl},
		{"pixelate", &OrvanePluginLuaLoad_kernel_filter_pixelate_gl},
		{"polkaDots", &OrvanePluginLuaLoad_kernel_filter_polkaDots_gl},
		{"posterize", &OrvanePluginLuaLoad_kernel_filter_posterize_gl},
		{"radialWipe", &OrvanePluginLuaLoad_kernel_filter_radialWipe_gl},
		{"saturate", &OrvanePluginLuaLoad_kernel_filter_saturate_gl},
		{"scatter", &OrvanePluginLuaLoad_kernel_filter_scatter_gl},
		{"sepia", &OrvanePluginLuaLoad_kernel_filter_sepia_gl},
		{"sharpenLuminance", &OrvanePluginLuaLoad_kernel_filter_sharpenLuminance_gl},
		{"sobel", &OrvanePluginLuaLoad_kernel_filter_sobel_gl},
		{"step", &OrvanePluginLuaLoad_kernel_filter_step_gl},
		{"straighten", &OrvanePluginLuaLoad_kernel_filter_straighten_gl},
		{"swirl", &OrvanePluginLuaLoad_kernel_filter_swirl_gl},
		{"vignette", &OrvanePluginLuaLoad_kernel_filter_vignette_gl},
		{"vignetteMask", &OrvanePluginLuaLoad_kernel_filter_vignetteMask_gl},
		{"water", &OrvanePluginLuaLoad_kernel_filter_water_gl},
		{"wobble", &OrvanePluginLuaLoad_kernel_filter_wobble_gl},
		{"woodCut", &OrvanePluginLuaLoad_kernel_filter_woodCut_gl},
		{"zoomBlur", &OrvanePluginLuaLoad_kernel_filter_zoomBlur_gl},
};

// Category 2. Names are unique only within a category: "color" and "hue" are here and among the
// filters too, with different loaders, so a name has to be looked up together with its category.
static const BuiltInKernel kCompositeKernels[] =
	{
		{"add", &OrvanePluginLuaLoad_kernel_composite_add_gl},
		{"average", &OrvanePluginLuaLoad_kernel_composite_average_gl},
		{"colorBurn", &OrvanePluginLuaLoad_kernel_composite_colorBurn_gl},
		{"colorDodge", &OrvanePluginLuaLoad_kernel_composite_colorDodge_gl},
		{"color", &OrvanePluginLuaLoad_kernel_composite_color_gl},
		{"darken", &OrvanePluginLuaLoad_kernel_composite_darken_gl},
		{"difference", &OrvanePluginLuaLoad_kernel_composite_difference_gl},
		{"exclusion", &OrvanePluginLuaLoad_kernel_composite_exclusion_gl},
		{"glow", &OrvanePluginLuaLoad_kernel_composite_glow_gl},
		{"hardLight", &OrvanePluginLuaLoad_kernel_composite_hardLight_gl},
		{"hardMix", &OrvanePluginLuaLoad_kernel_composite_hardMix_gl},
		{"hue", &OrvanePluginLuaLoad_kernel_composite_hue_gl},
		{"lighten", &OrvanePluginLuaLoad_kernel_composite_lighten_gl},
		{"linearLight", &OrvanePluginLuaLoad_kernel_composite_linearLight_gl},
		{"luminosity", &OrvanePluginLuaLoad_kernel_composite_luminosity_gl},
		{"multiply", &OrvanePluginLuaLoad_kernel_composite_multiply_gl},
		{"negation", &OrvanePluginLuaLoad_kernel_composite_negation_gl},
		{"overlay", &OrvanePluginLuaLoad_kernel_composite_overlay_gl},
		{"normalMapWith1DirLight", &OrvanePluginLuaLoad_kernel_composite_normalMapWith1DirLight_gl},
		{"normalMapWith1PointLight", &OrvanePluginLuaLoad_kernel_composite_normalMapWith1PointLight_gl},
		{"phoenix", &OrvanePluginLuaLoad_kernel_composite_phoenix_gl},
		{"pinLight", &OrvanePluginLuaLoad_kernel_composite_pinLight_gl},
		{"reflect", &OrvanePluginLuaLoad_kernel_composite_reflect_gl},
		{"saturation", &OrvanePluginLuaLoad_kernel_composite_saturation_gl},
		{"screen", &OrvanePluginLuaLoad_kernel_composite_screen_gl},
		{"softLight", &OrvanePluginLuaLoad_kernel_composite_softLight_gl},
		{"subtract", &OrvanePluginLuaLoad_kernel_composite_subtract_gl},
		{"vividLight", &OrvanePluginLuaLoad_kernel_composite_vividLight_gl},
		{"yuv420f", &OrvanePluginLuaLoad_kernel_composite_yuv420f_gl},
};

// Category 3, the shortest table. Its nine rows have indices 0 to 8; there is no null row at the
// end, so a loop must stop at the count.
static const BuiltInKernel kGeneratorKernels[] =
	{
		{"checkerboard", &OrvanePluginLuaLoad_kernel_generator_checkerboard_gl},
		{"lenticularHalo", &OrvanePluginLuaLoad_kernel_generator_lenticularHalo_gl},
		{"linearGradient", &OrvanePluginLuaLoad_kernel_generator_linearGradient_gl},
		{"marchingAnts", &OrvanePluginLuaLoad_kernel_generator_marchingAnts_gl},
		{"perlinNoise", &OrvanePluginLuaLoad_kernel_generator_perlinNoise_gl},
		{"radialGradient", &OrvanePluginLuaLoad_kernel_generator_radialGradient_gl},
		{"random", &OrvanePluginLuaLoad_kernel_generator_random_gl},
		{"stripes", &OrvanePluginLuaLoad_kernel_generator_stripes_gl},
		{"sunbeams", &OrvanePluginLuaLoad_kernel_generator_sunbeams_gl},
};

// The returned pointer refers to static storage: it stays valid for the whole run and must not be
// freed. The count is written on every path, so the caller need not initialise it.
const BuiltInKernel*
BuiltInKernels(int category, int& count)
{
	// The numbers are a contract with the callers, as no named constant ties them to the tables.
	// Renumbering a category elsewhere without changing the cases would hand out the wrong
	// kernels.
	switch (category)
	{
	case 1:
		count = (int)(sizeof(kFilterKernels) / sizeof(kFilterKernels[0]));
		return kFilterKernels;
	case 2:
		count = (int)(sizeof(kCompositeKernels) / sizeof(kCompositeKernels[0]));
		return kCompositeKernels;
	case 3:
		// The length comes from the array itself, so it follows added or removed rows. With 8-byte
		// pointers a row takes 16 bytes, and the nine generators give 144 / 16 = 9. This works
		// only on the arrays, not on the returned pointer, which is why the count is passed out
		// separately.
		count = (int)(sizeof(kGeneratorKernels) / sizeof(kGeneratorKernels[0]));
		return kGeneratorKernels;
	// An unknown category, such as 0 or 4, gives null together with a count of 0, so a loop
	// bounded by the count never touches the pointer.
	default:
		count = 0;
		return nullptr;
	}
}

// Answers the function itself and not its result; the shell is kept out of the tables, so listing
// the kernels does not turn it up.
lua_CFunction
DefaultShellLoader()
{
	return &OrvanePluginLuaLoad_shell_default_gl;
}

// The counterpart for the kernel. It has no name or category in this list, so BuiltInKernels
// cannot be used to find it.
lua_CFunction
DefaultKernelLoader()
{
	return &OrvanePluginLuaLoad_kernel_default_gl;
}

} // namespace Vyr
