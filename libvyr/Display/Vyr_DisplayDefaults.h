// Vyr::DisplayDefaults: the settings new display objects and each frame's clear take
// when a script says nothing else.
#pragma once

#include "Vyr_Renderer.h"

#include <cstdint>

namespace Vyr
{

class DisplayDefaults
{
public:
	DisplayDefaults();

	// Packed RGBA, red in the lowest byte.
	uint32_t GetBackgroundColor() const { return fBackgroundColor; }
	void SetBackgroundColor(uint32_t color) { fBackgroundColor = color; }
	uint32_t GetFillColor() const { return fFillColor; }
	void SetFillColor(uint32_t color) { fFillColor = color; }

	float GetAnchorX() const { return fAnchorX; }
	float GetAnchorY() const { return fAnchorY; }
	void SetAnchorX(float value) { fAnchorX = value; }
	void SetAnchorY(float value) { fAnchorY = value; }

	bool IsV1Compatibility() const { return fV1Compatibility; }
	void SetV1Compatibility(bool on) { fV1Compatibility = on; }
	bool IsImageSheetFrameTrimCorrected() const { return fImageSheetFrameTrimCorrected; }
	void SetImageSheetFrameTrimCorrected(bool on) { fImageSheetFrameTrimCorrected = on; }
	bool SkipsCulling() const { return fSkipsCulling; }
	void SetSkipsCulling(bool on) { fSkipsCulling = on; }
	bool SkipsHitTesting() const { return fSkipsHitTesting; }
	void SetSkipsHitTesting(bool on) { fSkipsHitTesting = on; }

	// Depth and stencil clears for every frame's Clear.
	const Renderer::ExtraClearOptions& GetExtraClearOptions() const { return fClearOptions; }
	Renderer::ExtraClearOptions& GetExtraClearOptions() { return fClearOptions; }

private:
	uint32_t fBackgroundColor;
	uint32_t fFillColor;
	float fAnchorX;
	float fAnchorY;
	bool fV1Compatibility;
	bool fImageSheetFrameTrimCorrected;
	bool fSkipsCulling;
	bool fSkipsHitTesting;
	Renderer::ExtraClearOptions fClearOptions;
};

} // namespace Vyr
