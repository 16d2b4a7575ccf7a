/*
 * Owns two paints and answers for both: texture, bitmap, transform and coordinates come from the
 * first, and the second adds its texture in UpdatePaint.
 */
#include "Display/Paint/Vyr_CompositePaint.h"

#include "Renderer/Vyr_RenderData.h"

namespace Vyr
{

CompositePaint* CompositePaint::New(Paint* first, Paint* second)
{
	if (!first || !second)
	{
		delete second;
		delete first;
		return nullptr;
	}
	return new CompositePaint(first, second);
}

// The base shares the first paint's resource, so first must not be null; New checks that.
CompositePaint::CompositePaint(Paint* first, Paint* second) :
	Paint(first->GetTextureResource()),
	fFirst(first),
	fSecond(second)
{
	SetType(kComposite);
}

CompositePaint::~CompositePaint()
{
	delete fSecond;
	delete fFirst;
}

void CompositePaint::UpdatePaint(RenderData& data)
{
	// The base goes first, so that the two textures set below are the ones that stay.
	Paint::UpdatePaint(data);
	data.fFillTexture0 = fFirst->GetTexture();
	data.fFillTexture1 = fSecond->GetTexture();
}

Texture* CompositePaint::GetTexture() const
{
	return fFirst->GetTexture();
}

Paint* CompositePaint::AsPaint(int kind)
{
	if (kComposite == kind)
	{
		return this;
	}
	// The first paint wins when both match the kind.
	Paint* found = fFirst->AsPaint(kind);
	return found ? found : fSecond->AsPaint(kind);
}

void CompositePaint::GetTransform(Transform& out) const
{
	fFirst->GetTransform(out);
}

void CompositePaint::ApplyPaintUVTransformations(VertexArray& coordinates) const
{
	fFirst->ApplyPaintUVTransformations(coordinates);
}

PlatformBitmap* CompositePaint::GetBitmap() const
{
	return fFirst->GetBitmap();
}

} // namespace Vyr
