/*
 * Manages the fill and stroke paints of a closed shape and records which parts need rebuilding.
 * Setters swap paints and raise dirty flags, and attached paints are given the path's observer.
 * The update methods then pass render data and geometry on to whichever paints exist. The stroke
 * is owned by the path, whereas the fill is left undeleted when its weak-reference property is
 * set.
 */
#include "Display/Geometry/Vyr_ClosedPath.h"

#include "Display/Paint/Vyr_Paint.h"
#include "Renderer/Vyr_Geometry.h"

#include <algorithm>
#include <cmath>

namespace Vyr
{

namespace
{

// NaN and negatives give 0; anything above a byte gives the largest width, not a wrap.
uint8_t StrokeWidthByte(float width)
{
	if (!(width > 0.f))
	{
		return 0;
	}
	// The cast drops fractions: 2.7 is stored as 2, and 0.5 as 0, which HasStroke counts as no
	// width.
	return (uint8_t)std::min(width, (float)ClosedPath::kMaxStrokeWidth);
}

bool IsVisible(const Paint* paint)
{
	// The top byte of the colour is its alpha, so 0x00ffffff is invisible and 0x80000000 is
	// visible.
	return paint && 0 != (paint->GetColor() >> 24);
}

} // namespace

ClosedPath::ClosedPath() :
	fFill(nullptr),
	fStroke(nullptr),
	fStrokeData(nullptr),
	fProperties(0),
	fDirtyFlags(kFill),
	fInnerStrokeWidth(0),
	fOuterStrokeWidth(0)
{
}

ClosedPath::~ClosedPath()
{
	if (!IsProperty(kIsFillWeakReference))
	{
		delete fFill;
	}
	delete fStroke;
}

bool ClosedPath::SetSelfBounds(float, float)
{
	// Reports that the size was not accepted, whatever is passed.
	return false;
}

void ClosedPath::SetObserver(DisplayObject* observer)
{
	DisplayPath::SetObserver(observer);
	if (fFill)
	{
		fFill->SetObserver(observer);
	}
	if (fStroke)
	{
		fStroke->SetObserver(observer);
	}
}

void ClosedPath::Translate(float dx, float dy)
{
	if (fFill)
	{
		fFill->Translate(dx, dy);
	}
	if (fStroke)
	{
		fStroke->Translate(dx, dy);
	}
}

void ClosedPath::SetFill(Paint* paint)
{
	if (IsProperty(kIsFillLocked))
	{
		// A locked fill stays in place, yet the call still takes ownership of the offered paint
		// and deletes it. The comparison protects the current fill when it is passed in again.
		if (paint != fFill)
		{
			delete paint;
		}
		return;
	}
	if (paint == fFill)
	{
		// Returning early keeps the code below from deleting the paint that is about to be stored.
		return;
	}
	if (!fFill)
	{
		Invalidate(kFill | kFillTexture);
	}
	else if (!IsProperty(kIsFillWeakReference))
	{
		delete fFill;
	}
	fFill = paint;
	if (fFill)
	{
		fFill->SetObserver(fObserver);
	}
}

void ClosedPath::SwapFill(ClosedPath& other)
{
	std::swap(fFill, other.fFill);
	// Each paint still reports to its former path's observer after the swap, so both are pointed
	// at their new one.
	if (fFill)
	{
		fFill->SetObserver(fObserver);
	}
	if (other.fFill)
	{
		other.fFill->SetObserver(other.fObserver);
	}
	Invalidate(kFill);
}

void ClosedPath::SetStroke(Paint* paint)
{
	if (paint == fStroke)
	{
		return;
	}
	if (!fStroke)
	{
		Invalidate(kStroke | kStrokeTexture);
	}
	delete fStroke;
	fStroke = paint;
	if (fStroke)
	{
		fStroke->SetObserver(fObserver);
	}
}

void ClosedPath::SetInnerStrokeWidth(float width)
{
	fInnerStrokeWidth = StrokeWidthByte(width);
	Invalidate(kStroke);
}

void ClosedPath::SetOuterStrokeWidth(float width)
{
	fOuterStrokeWidth = StrokeWidthByte(width);
	Invalidate(kStroke);
}

bool ClosedPath::HasFill() const
{
	return IsVisible(fFill);
}

bool ClosedPath::HasStroke() const
{
	// The bytes are widened before adding; either width alone is enough for a stroke.
	return IsVisible(fStroke) && 0 != (unsigned)fInnerStrokeWidth + (unsigned)fOuterStrokeWidth;
}

void ClosedPath::UpdatePaint(RenderData& fill)
{
	if (fFill)
	{
		fFill->UpdatePaint(fill);
	}
	// fStrokeData may be null while a stroke paint is set, so both are tested.
	if (fStroke && fStrokeData)
	{
		fStroke->UpdatePaint(*fStrokeData);
	}
}

void ClosedPath::UpdateColor(RenderData&, uint8_t alpha)
{
	// The geometry comes from the path itself, which is why the render data parameter is unnamed;
	// a part without geometry is skipped.
	if (fFill && GetFillGeometry())
	{
		fFill->UpdateColor(*GetFillGeometry(), alpha);
	}
	if (fStroke && fStrokeData && GetStrokeGeometry())
	{
		fStroke->UpdateColor(*GetStrokeGeometry(), alpha);
	}
}

void ClosedPath::SetProperty(uint8_t mask, bool on)
{
	// Bits outside the mask are preserved: clearing 0x04 in 0x05 leaves 0x01.
	fProperties = on ? (uint8_t)(fProperties | mask) : (uint8_t)(fProperties & ~mask);
}

void ClosedPath::TakePaintInvalidations()
{
	// A changed texture transform on a paint marks only the path's texture part dirty, not the
	// fill or stroke shape.
	if (fFill && fFill->IsDirty(Paint::kTextureTransformFlag))
	{
		Invalidate(kFillTexture);
	}
	if (fStroke && fStroke->IsDirty(Paint::kTextureTransformFlag))
	{
		Invalidate(kStrokeTexture);
	}
}

} // namespace Vyr
