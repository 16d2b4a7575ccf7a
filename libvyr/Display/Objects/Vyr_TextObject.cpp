// Text objects: construction, the values that drop the rendered text, the scaled font that
// matches the device's pixels, and rasterising into the mask.
#include "Display/Objects/Vyr_TextObject.h"

#include "Display/Paint/Vyr_BitmapMask.h"
#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Lua/Vyr_TextObjectLua.h"

#include "Platform/Vyr_MPlatform.h"
#include "Platform/Vyr_PlatformFont.h"
#include "Lua/Vyr_MRuntime.h"

#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

constexpr float kScaleEpsilon = 1.1920929e-7f;

bool IsUnitScale(float sx, float sy)
{
	return std::fabs(sx - 1.f) <= kScaleEpsilon && std::fabs(sy - 1.f) <= kScaleEpsilon;
}

// Null counts as empty text, so setting null on an empty text does not drop the rendering.
bool SameText(const char* a, const char* b)
{
	return std::strcmp(a ? a : "", b ? b : "") == 0;
}

} // namespace

namespace
{

// A box side that is no number or not above 0 gives no box on that side.
float BoxSide(float side)
{
	return side > 0 && std::isfinite(side) ? side : 0.f;
}

} // namespace

// Takes ownership of the font, or makes one of the standard size when given null. The text is
// rendered at once, so its size is known before the first frame.
TextObject::TextObject(Display& display, const char* text, PlatformFont* font, const char* alignment,
	float wrapWidth, float wrapHeight) :
	RectObject(display.GetAllocator(),
		RectPath::NewRectPath(display.GetAllocator(), BoxSide(wrapWidth), BoxSide(wrapHeight))),
	fDisplay(display),
	fText(display.GetAllocator()),
	fFont(font),
	fScaledFont(nullptr),
	fWrapWidth(BoxSide(wrapWidth)),
	fWrapHeight(BoxSide(wrapHeight)),
	fBaselineOffset(0),
	fAlignment(display.GetAllocator())
{
	SetClassName("TextObject");
	if (!fFont)
	{
		fFont = display.GetRuntime().GetPlatform().CreateFont(0, StandardSize());
	}
	fText.Set(text ? text : "");
	fAlignment.Set(alignment ? alignment : "left");
	Invalidate(kMaskFlag);
	Rasterize();
}

TextObject::~TextObject()
{
	delete fScaledFont;
	delete fFont;
}

float TextObject::StandardSize() const
{
	return fDisplay.GetRuntime().GetPlatform().GetStandardFontSize() * fDisplay.ContentScaleX();
}

bool TextObject::UpdateTransform(const Matrix& parentToContent)
{
	// The font is checked first because a changed content scale resets the mask, which must be
	// rendered again before the base class works out the transform.
	UpdateScaledFont();
	if (!GetMask())
	{
		Rasterize();
	}
	return RectObject::UpdateTransform(parentToContent);
}

void TextObject::GetSelfBounds(Rect& rect) const
{
	// Bounds are read before the first frame too; they are the rasterised text's.
	auto* self = const_cast<TextObject*>(this);
	if (!GetMask())
	{
		self->Rasterize();
	}
	// Rendering can fail, for instance without a font; the text then has empty bounds.
	if (!GetMask())
	{
		rect.SetEmpty();
		return;
	}
	RectObject::GetSelfBounds(rect);
}

void TextObject::GetSelfBoundsForAnchor(Rect& rect) const
{
	RectObject::GetSelfBoundsForAnchor(rect);
}

void TextObject::SetSelfBounds(float width, float height)
{
	RectObject::SetSelfBounds(width, height);
	// The letters are the mask, and bounds are cut to the mask: it follows the rect, or a
	// text made wider would keep its old bounds.
	BitmapMask* mask = GetMask();
	Rect bounds;
	RectObject::GetSelfBounds(bounds);
	if (mask && !bounds.IsEmpty() &&
		(mask->GetContentWidth() != bounds.Width() || mask->GetContentHeight() != bounds.Height()))
	{
		// Just the content size changes. The bitmap is not rendered again, so the letters stretch
		// with the rectangle.
		mask->SetContentSize(bounds.Width(), bounds.Height());
		Invalidate(kMaskFlag | kStageBoundsFlag);
	}
}

void TextObject::SetText(const char* text)
{
	if (SameText(text, fText.GetString()))
	{
		return;
	}
	fText.Set(text ? text : "");
	Reset();
}

void TextObject::SetAlignment(const char* alignment)
{
	if (SameText(alignment, fAlignment.GetString()))
	{
		return;
	}
	fAlignment.Set(alignment ? alignment : "left");
	Reset();
}

void TextObject::SetFont(PlatformFont* font)
{
	// The font is owned from here on. Passing the current one must be ignored, or it would be
	// deleted and then kept.
	if (!font || font == fFont)
	{
		return;
	}
	delete fFont;
	fFont = font;
	Reset();
}

void TextObject::SetSize(float size)
{
	// NaN compares false with everything: it takes the standard size like any size below 1.
	if (!(size >= 1.f))
	{
		size = StandardSize();
	}
	if (!fFont || fFont->Size() == size)
	{
		return;
	}
	fFont->SetSize(size);
	Reset();
}

float TextObject::GetSize() const
{
	return fFont ? fFont->Size() : 0.f;
}

// Drops the rendering without making a new one. The next transform update, bounds query or
// Rasterize call does that, so several changes in a row cost one rendering.
void TextObject::Reset()
{
	SetMask(GetAllocator(), nullptr);
	delete fScaledFont;
	fScaledFont = nullptr;
	Invalidate(kGeometryFlag | kMaskFlag | kStageBoundsFlag);
	GetPath().Invalidate(ClosedPath::kFill | ClosedPath::kStroke);
}

void TextObject::UpdateScaledFont()
{
	if (!fFont)
	{
		return;
	}
	const float sx = fDisplay.ContentScaleX();
	// The font is sized in content units but drawn in pixels: size 20 at content scale 0.5 needs a
	// 40 pixel font.
	const float wanted = sx > 0 ? fFont->Size() / sx : fFont->Size();
	if (std::fabs(wanted - fFont->Size()) < 0.1f)
	{
		// The plain font fits now, so the clone goes, together with the mask that was drawn with
		// it.
		if (fScaledFont)
		{
			Reset();
		}
		return;
	}
	if (fScaledFont && std::fabs(fScaledFont->Size() - wanted) < 0.1f)
	{
		return;
	}
	// Reset deletes the old clone and the mask, so it has to run before the new clone is stored.
	Reset();
	fScaledFont = fFont->CloneUsing(GetAllocator());
	if (fScaledFont)
	{
		fScaledFont->SetSize(wanted);
	}
}

// Does nothing while a mask exists, so a caller that wants a new rendering must Reset first.
// Returns false, leaving no mask, when there is no font or no bitmap; a later call tries again.
bool TextObject::Rasterize()
{
	if (GetMask())
	{
		return true;
	}
	const float sx = fDisplay.ContentScaleX();
	const float sy = fDisplay.ContentScaleY();
	// Must come before the mask is set, since it may call Reset.
	UpdateScaledFont();
	const PlatformFont* font = fScaledFont ? fScaledFont : fFont;
	if (!font)
	{
		return false;
	}
	float boxWidth = fWrapWidth;
	float boxHeight = fWrapHeight;
	if (!IsUnitScale(sx, sy) && fWrapWidth > 0)
	{
		// The wrapping box is converted to pixels like the font: a width of 200 at scale 0.5
		// becomes 400.
		boxWidth = fWrapWidth / sx;
		boxHeight = fWrapHeight / sy;
	}
	const char* text = fText.GetString();
	if (!text || text[0] == '\0')
	{
		// Nothing still takes a line's height.
		text = " ";
	}
	float baselineOffset = 0;
	BitmapPaint* paint =
		BitmapPaint::NewBitmapFromText(fDisplay, text, *font, boxWidth, boxHeight, GetAlignment(), baselineOffset);
	PlatformBitmap* bitmap = paint ? paint->GetBitmap() : nullptr;
	if (!bitmap)
	{
		delete paint;
		return false;
	}
	float width = (float)bitmap->Width();
	float height = (float)bitmap->Height();
	fBaselineOffset = baselineOffset;
	// Back from pixels to content units: a bitmap 400 wide at scale 0.5 is 200 wide on the stage.
	if (!(sx == 1.f && sy == 1.f))
	{
		fBaselineOffset *= sy;
		width *= sx;
		height *= sy;
	}
	// The mask goes in before the bounds, as bounds are cut to the mask. SetSelfBounds then
	// compares the two sizes.
	SetMask(GetAllocator(), new BitmapMask(paint, width, height));
	SetSelfBounds(width, height);
	return true;
}

void TextObject::GetPixelOffset(float& dx, float& dy) const
{
	dx = fDisplay.ContentScaleX();
	dy = fDisplay.ContentScaleY();
}

namespace
{

// Goes through nested groups depth first and calls visit on the text objects; other children are
// skipped.
template <typename Visit>
void WalkTexts(GroupObject& group, Visit visit)
{
	for (int i = 0; i < group.NumChildren(); ++i)
	{
		DisplayObject& child = group.ChildAt(i);
		if (GroupObject* inner = child.AsGroupObject())
		{
			WalkTexts(*inner, visit);
		}
		else if (LuaProxyVTable::Extends(child.GetProxyVTable(), LuaTextObjectProxyVTable::Constant()))
		{
			// The cast relies on the proxy table test just above.
			visit(static_cast<TextObject&>(child));
		}
	}
}

} // namespace

void TextObject::ResetAll(GroupObject& group)
{
	WalkTexts(group, [](TextObject& text)
		{ text.Reset(); });
}

// Texts that still have a mask are left alone, so after ResetAll this renders them all again.
void TextObject::RasterizeAll(GroupObject& group)
{
	WalkTexts(group, [](TextObject& text)
		{ text.Rasterize(); });
}

} // namespace Vyr
