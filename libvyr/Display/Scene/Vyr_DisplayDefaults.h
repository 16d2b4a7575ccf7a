// Vyr::DisplayDefaults: the settings new display objects and each frame's clear take
// when a script says nothing else.
#pragma once

#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_TimeTransform.h"

#include <cstdint>

namespace Vyr
{

// A plain store without notifications: a setter changes only the value kept here, and readers see
// it the next time they ask. Display::Capture takes its filter, wrap, clear options and time
// transform from here.
class DisplayDefaults
{
public:
	DisplayDefaults();

	// Packed RGBA, red in the lowest byte.
	uint32_t GetBackgroundColor() const { return fBackgroundColor; }
	// Display::Capture changes this for the draw of a single object and then restores it, so code
	// running during that draw reads the capture's colour.
	void SetBackgroundColor(uint32_t color) { fBackgroundColor = color; }
	uint32_t GetFillColor() const { return fFillColor; }
	void SetFillColor(uint32_t color) { fFillColor = color; }
	uint32_t GetStrokeColor() const { return fStrokeColor; }
	void SetStrokeColor(uint32_t color) { fStrokeColor = color; }
	uint32_t GetLineColor() const { return fLineColor; }
	void SetLineColor(uint32_t color) { fLineColor = color; }

	float GetAnchorX() const { return fAnchorX; }
	float GetAnchorY() const { return fAnchorY; }
	// Clamped to [0, 1] while anchors are clamped.
	void SetAnchorX(float value) { fAnchorX = ClampAnchor(value); }
	// The clamp is applied when the value is set, not when it is read.
	void SetAnchorY(float value) { fAnchorY = ClampAnchor(value); }

	// Texture filter and wrap enumerations of new image textures.
	uint8_t GetMagTextureFilter() const { return fMagTextureFilter; }
	// Stored without a range check. Capture converts it through RenderTypes to get the filter of
	// its texture.
	void SetMagTextureFilter(uint8_t value) { fMagTextureFilter = value; }
	uint8_t GetMinTextureFilter() const { return fMinTextureFilter; }
	void SetMinTextureFilter(uint8_t value) { fMinTextureFilter = value; }
	uint8_t GetTextureWrapX() const { return fTextureWrapX; }
	// A capture's texture is created with this wrap value alone; the Y value is not consulted
	// there.
	void SetTextureWrapX(uint8_t value) { fTextureWrapX = value; }
	uint8_t GetTextureWrapY() const { return fTextureWrapY; }
	void SetTextureWrapY(uint8_t value) { fTextureWrapY = value; }
	uint8_t GetEmitterScaling() const { return fEmitterScaling; }
	void SetEmitterScaling(uint8_t value) { fEmitterScaling = value; }

	bool IsV1Compatibility() const { return fV1Compatibility; }
	void SetV1Compatibility(bool on) { fV1Compatibility = on; }
	bool ShouldPreloadTextures() const { return fPreloadTextures; }
	void SetPreloadTextures(bool on) { fPreloadTextures = on; }
	bool IsNativeTextFieldFontSizeScaled() const { return fNativeTextFieldFontSizeScaled; }
	void SetNativeTextFieldFontSizeScaled(bool on) { fNativeTextFieldFontSizeScaled = on; }
	bool IsNativeTextBoxFontSizeScaled() const { return fNativeTextBoxFontSizeScaled; }
	void SetNativeTextBoxFontSizeScaled(bool on) { fNativeTextBoxFontSizeScaled = on; }
	bool IsShaderCompilerVerbose() const { return fShaderCompilerVerbose; }
	// The shader factory reads this through DisplayShaderFactoryHost, which asks again on each
	// call.
	void SetShaderCompilerVerbose(bool on) { fShaderCompilerVerbose = on; }
	bool IsAnchorClamped() const { return fAnchorClamped; }
	// Changes the rule for later calls only: an anchor of 1.5 stored while clamping was off stays
	// 1.5 until it is set again.
	void SetAnchorClamped(bool on) { fAnchorClamped = on; }
	bool IsImageSheetSampledInsideFrame() const { return fImageSheetSampledInsideFrame; }
	void SetImageSheetSampledInsideFrame(bool on) { fImageSheetSampledInsideFrame = on; }
	bool IsImageSheetFrameTrimCorrected() const { return fImageSheetFrameTrimCorrected; }
	void SetImageSheetFrameTrimCorrected(bool on) { fImageSheetFrameTrimCorrected = on; }
	bool IsExternalTextureRetina() const { return fExternalTextureRetina; }
	void SetExternalTextureRetina(bool on) { fExternalTextureRetina = on; }
	bool SkipsCulling() const { return fSkipsCulling; }
	void SetSkipsCulling(bool on) { fSkipsCulling = on; }
	bool SkipsHitTesting() const { return fSkipsHitTesting; }
	void SetSkipsHitTesting(bool on) { fSkipsHitTesting = on; }

	// Depth and stencil of every frame's clear.
	bool IsDepthEnabled() const { return fClearOptions.fClearDepth; }
	// Writes into the same structure GetExtraClearOptions hands out, so the next clear that uses
	// it follows the change.
	void SetEnableDepth(bool on) { fClearOptions.fClearDepth = on; }
	bool IsStencilEnabled() const { return fClearOptions.fClearStencil; }
	void SetEnableStencil(bool on) { fClearOptions.fClearStencil = on; }
	float GetDepthClearValue() const { return fClearOptions.fDepthClearValue; }
	// Values outside [0, 1] are ignored (also for the component value).
	void SetDepthClearValue(float value);
	uint32_t GetStencilClearValue() const { return fClearOptions.fStencilClearValue; }
	// Any 32-bit value is kept as given, unlike the depth value, which is range checked.
	void SetStencilClearValue(uint32_t value) { fClearOptions.fStencilClearValue = value; }
	// Refers to the member itself, not a copy, so it is valid only while this object lives and
	// shows later changes.
	const Renderer::ExtraClearOptions& GetExtraClearOptions() const { return fClearOptions; }

	// Depth and stencil of the render targets snapshots and canvases make.
	bool ShouldAddDepthComponent() const { return fAddDepthComponent; }
	// Independent of SetEnableDepth: neither setting alters the other.
	void SetAddDepthComponent(bool on) { fAddDepthComponent = on; }
	bool ShouldAddStencilComponent() const { return fAddStencilComponent; }
	void SetAddStencilComponent(bool on) { fAddStencilComponent = on; }
	float GetDepthComponentClearValue() const { return fDepthComponentClearValue; }
	// A refused value leaves the earlier one in force, which is 1.0 from construction on.
	void SetDepthComponentClearValue(float value);
	uint32_t GetStencilComponentClearValue() const { return fStencilComponentClearValue; }
	void SetStencilComponentClearValue(uint32_t value) { fStencilComponentClearValue = value; }

	// The time transform of effects that set none. Null restores the process default.
	const TimeTransform* GetTimeTransform() const { return &fTimeTransform; }
	// The transform is assigned into the member, so the caller keeps ownership of its own object.
	void SetTimeTransform(const TimeTransform* transform);
	// The default transform depends on the GPU's fragment precision.
	void SetHighPrecisionTime(bool highPrecision);

private:
	// Shared by both anchor setters; the result depends on the clamping flag at the moment of the
	// call.
	float ClampAnchor(float value) const;

	// With red in the lowest byte, alpha is the highest: the starting 0xFF000000 is opaque black,
	// and the other three colours start as opaque white.
	uint32_t fBackgroundColor;
	uint32_t fFillColor;
	uint32_t fStrokeColor;
	uint32_t fLineColor;
	float fAnchorX;
	float fAnchorY;
	uint8_t fMagTextureFilter;
	uint8_t fMinTextureFilter;
	uint8_t fTextureWrapX;
	uint8_t fTextureWrapY;
	uint8_t fEmitterScaling;
	bool fV1Compatibility;
	bool fPreloadTextures;
	bool fNativeTextFieldFontSizeScaled;
	bool fNativeTextBoxFontSizeScaled;
	bool fShaderCompilerVerbose;
	bool fAnchorClamped;
	bool fImageSheetSampledInsideFrame;
	bool fImageSheetFrameTrimCorrected;
	bool fExternalTextureRetina;
	bool fSkipsCulling;
	bool fSkipsHitTesting;
	bool fAddDepthComponent;
	bool fAddStencilComponent;
	// Has no getter. It is kept so that a null transform, or a change of precision, can rebuild
	// the matching default.
	bool fHighPrecisionTime;
	// Starts with both clears off, a depth value of 1.0 and a stencil value of 0.
	Renderer::ExtraClearOptions fClearOptions;
	// Stays within [0, 1], since the constructor and the checked setter are what write it.
	float fDepthComponentClearValue;
	uint32_t fStencilComponentClearValue;
	// Holds the default for fHighPrecisionTime until a caller supplies another. It must be set up
	// after that flag, which the constructor does in its body.
	TimeTransform fTimeTransform;
};

} // namespace Vyr
