// Vyr::TesselatorCircle: a circle's fill as a strip alternating rim points and the
// centre, and its stroke as a strip alternating inner and outer rings.
#pragma once

#include "Display/Geometry/Vyr_Tesselator.h"

namespace Vyr
{

class TesselatorCircle : public TesselatorShape
{
public:
	explicit TesselatorCircle(float radius);

	void GenerateFill(VertexArray& out) override;
	void GenerateFillTexture(VertexArray& out, const Transform& textureTransform) override;
	int GetFillVertexCount() const override;
	void GenerateStroke(VertexArray& out) override;
	void GetSelfBounds(Rect& out) override;
	int GetStrokeVertexCount() const override;
	int GetType() const override { return kCircle; }

	float GetRadius() const { return fRadius; }
	// NaN, infinite and negative radii are stored as 0: such a circle has no area.
	void SetRadius(float radius);

private:
	// The unit-circle fill points, appended to out.
	void AppendUnitFill(VertexArray& out);

	float fRadius;
};

} // namespace Vyr
