// Vyr::EmbossedTextObject: text with a highlight copy one device pixel down-right and a shadow
// copy one pixel up-left, drawn before it. Their colours follow the fill unless set.
#pragma once

#include "Display/Objects/Vyr_TextObject.h"

namespace Vyr
{

class Geometry;
class Uniform;

class EmbossedTextObject : public TextObject
{
public:
	EmbossedTextObject(Display& display, const char* text, PlatformFont* font, const char* alignment,
		float wrapWidth, float wrapHeight);
	~EmbossedTextObject() override;

	void Prepare(const Display& display) override;
	bool CanPrepareWithTransform() const override { return false; }
	void Draw(Renderer& renderer) const override;
	// In Vyr_TextObjectLua.cpp.
	const LuaProxyVTable& GetProxyVTable() const override;

	// Packed RGBA; setting one stops it following the fill.
	void SetHighlightColor(uint32_t rgba);
	void SetShadowColor(uint32_t rgba);
	void UseDefaultHighlight();
	void UseDefaultShadow();
	uint32_t GetHighlightColor() const;
	uint32_t GetShadowColor() const;
	bool IsHighlightDefault() const { return fHighlightIsDefault; }
	bool IsShadowDefault() const { return fShadowIsDefault; }

	// r + g + b above 381.
	static bool IsBright(uint32_t rgba);

private:
	struct Copy
	{
		Geometry* geometry = nullptr;
		Uniform* maskUniform = nullptr;
	};
	uint32_t DefaultColor(bool highlight) const;
	void PrepareCopy(Copy& copy, uint32_t color, float dx, float dy);
	void Release(CPUResource* resource);

	Copy fHighlight;
	Copy fShadow;
	uint32_t fHighlightColor;
	uint32_t fShadowColor;
	bool fHighlightIsDefault;
	bool fShadowIsDefault;
};

} // namespace Vyr
