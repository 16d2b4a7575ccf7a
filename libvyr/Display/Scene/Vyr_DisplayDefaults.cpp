/*
 * Sets the starting values and holds the setters that do more than store. Anchors pass through a
 * clamp, depth values out of range leave the previous one in place, and the time transform falls
 * back to a default that depends on the precision flag.
 */
#include "Display/Scene/Vyr_DisplayDefaults.h"

#include <cmath>

namespace Vyr
{

DisplayDefaults::DisplayDefaults() :
	fBackgroundColor(0xFF000000),
	fFillColor(0xFFFFFFFF),
	fStrokeColor(0xFFFFFFFF),
	fLineColor(0xFFFFFFFF),
	fAnchorX(0.5f),
	fAnchorY(0.5f),
	fMagTextureFilter(0),
	fMinTextureFilter(0),
	fTextureWrapX(0),
	fTextureWrapY(0),
	fEmitterScaling(0),
	fV1Compatibility(false),
	fPreloadTextures(true),
	fNativeTextFieldFontSizeScaled(true),
	fNativeTextBoxFontSizeScaled(true),
	fShaderCompilerVerbose(false),
	fAnchorClamped(true),
	fImageSheetSampledInsideFrame(false),
	fImageSheetFrameTrimCorrected(false),
	fExternalTextureRetina(true),
	fSkipsCulling(false),
	fSkipsHitTesting(false),
	fAddDepthComponent(false),
	fAddStencilComponent(false),
	fHighPrecisionTime(true),
	fClearOptions{false, false, 1.0f, 0},
	fDepthComponentClearValue(1.0f),
	fStencilComponentClearValue(0)
{
	fTimeTransform.SetDefault(fHighPrecisionTime);
}

// While clamping is on, 1.5 becomes 1 and -0.2 becomes 0; while it is off the value passes
// unchanged.
float DisplayDefaults::ClampAnchor(float value) const
{
	if (!fAnchorClamped)
	{
		return value;
	}
	// NaN counts as out of range rather than slipping through both comparisons.
	if (!(value >= 0.0f))
	{
		return 0.0f;
	}
	return value > 1.0f ? 1.0f : value;
}

void DisplayDefaults::SetDepthClearValue(float value)
{
	// NaN fails both comparisons and is ignored as well.
	if (value >= 0.0f && value <= 1.0f)
	{
		fClearOptions.fDepthClearValue = value;
	}
}

void DisplayDefaults::SetDepthComponentClearValue(float value)
{
	if (value >= 0.0f && value <= 1.0f)
	{
		fDepthComponentClearValue = value;
	}
}

void DisplayDefaults::SetTimeTransform(const TimeTransform* transform)
{
	if (transform)
	{
		fTimeTransform = *transform;
	}
	else
	{
		fTimeTransform = TimeTransform();
		fTimeTransform.SetDefault(fHighPrecisionTime);
	}
}

void DisplayDefaults::SetHighPrecisionTime(bool highPrecision)
{
	// A transform a script chose stays; the default follows the precision.
	TimeTransform previous;
	// The old precision's default is rebuilt before the flag changes, because equality with it is
	// the sole sign that no other transform was chosen. A chosen transform equal to that default
	// is therefore replaced too.
	previous.SetDefault(fHighPrecisionTime);
	fHighPrecisionTime = highPrecision;
	if (TimeTransform::Equal(&fTimeTransform, &previous))
	{
		fTimeTransform.SetDefault(fHighPrecisionTime);
	}
}

} // namespace Vyr
