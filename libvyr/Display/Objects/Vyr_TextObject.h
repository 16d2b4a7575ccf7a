// Vyr::TextObject: a string on screen. A rect whose colour is its fill paint and whose letters
// are a mask: the platform rasterises the text into an 8-bit bitmap that becomes the object's
// mask, and the rect takes the bitmap's size in content units. Changes drop the rendered text;
// the next transform update or bounds query rasterises it again.
#pragma once

#include "Display/Objects/Vyr_RectObject.h"

#include "Core/Vyr_String.h"

namespace Vyr
{

class Display;
class GroupObject;
class PlatformFont;

class TextObject : public RectObject
{
public:
	// Takes the font; a null font becomes the platform's system font at its standard size
	// times the content scale. Rasterises once.
	TextObject(Display& display, const char* text, PlatformFont* font, const char* alignment, float wrapWidth,
		float wrapHeight);
	~TextObject() override;

	bool UpdateTransform(const Matrix& parentToContent) override;
	void GetSelfBounds(Rect& rect) const override;
	void GetSelfBoundsForAnchor(Rect& rect) const override;
	// The rect takes the size and the letters stretch with it.
	void SetSelfBounds(float width, float height) override;
	// In Vyr_TextObjectLua.cpp.
	const LuaProxyVTable& GetProxyVTable() const override;

	void SetText(const char* text);
	const char* GetText() const { return fText.GetString() ? fText.GetString() : ""; }
	void SetAlignment(const char* alignment);
	const char* GetAlignment() const { return fAlignment.GetString() ? fAlignment.GetString() : "left"; }
	// Takes the font; null and the font already held are ignored.
	void SetFont(PlatformFont* font);
	const PlatformFont& GetFont() const { return *fFont; }
	// A size below 1 (or no number) takes the standard size times the content scale.
	void SetSize(float size);
	float GetSize() const;
	float GetBaselineOffset() const { return fBaselineOffset; }
	Display& GetDisplay() const { return fDisplay; }

	// Lets go of the mask, so that the next update rasterises again.
	void Reset();
	// Rasterises now when there is no mask; false when the platform gave no bitmap.
	bool Rasterize();

	// Every text object below the group lets go of its rendered text, or rasterises it.
	static void ResetAll(GroupObject& group);
	static void RasterizeAll(GroupObject& group);

protected:
	// Each side of the fill, moved by one device pixel: (sx, sy) content units.
	void GetPixelOffset(float& dx, float& dy) const;

private:
	// A font at the size in device pixels when that differs from the font's own.
	void UpdateScaledFont();
	float StandardSize() const;

	Display& fDisplay;
	String fText;
	PlatformFont* fFont;
	PlatformFont* fScaledFont;
	float fWrapWidth;
	float fWrapHeight;
	float fBaselineOffset;
	String fAlignment;
};

} // namespace Vyr
