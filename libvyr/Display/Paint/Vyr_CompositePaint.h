// Vyr::CompositePaint: two paints joined for a composite effect, which reads the first
// paint's texture as fill texture 0 and the second's as fill texture 1.
#pragma once

#include "Display/Paint/Vyr_Paint.h"

namespace Vyr
{

class CompositePaint : public Paint
{
public:
	// Takes both paints; null (and both deleted) when either is missing.
	static CompositePaint* New(Paint* first, Paint* second);
	~CompositePaint() override;

	void UpdatePaint(RenderData& data) override;
	Texture* GetTexture() const override;
	Paint* AsPaint(int kind) override;
	void GetTransform(Transform& out) const override;
	void ApplyPaintUVTransformations(VertexArray& coordinates) const override;
	PlatformBitmap* GetBitmap() const override;

	Paint& GetFirst() const { return *fFirst; }
	Paint& GetSecond() const { return *fSecond; }

private:
	CompositePaint(Paint* first, Paint* second);

	Paint* fFirst;
	Paint* fSecond;
};

} // namespace Vyr
