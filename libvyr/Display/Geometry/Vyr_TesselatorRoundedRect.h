// Vyr::TesselatorRoundedRect: a rectangle whose corners are quarter circles of one
// radius, clamped to the shorter half side.
#pragma once

#include "Display/Geometry/Vyr_TesselatorRect.h"

namespace Vyr
{

class TesselatorRoundedRect : public TesselatorRect
{
public:
	TesselatorRoundedRect(float width, float height, float radius);

	void GenerateFill(VertexArray& out) override;
	void GenerateFillTexture(VertexArray& out, const Transform& textureTransform) override;
	int GetFillVertexCount() const override;
	void GenerateStroke(VertexArray& out) override;
	void GetSelfBounds(Rect& out) override;
	int GetStrokeVertexCount() const override;
	int GetType() const override { return kRoundedRect; }

	float GetRadius() const { return fRadius; }
	void SetRadius(float radius) { fRadius = radius; }
	// The radius in use: within 0 and the shorter half side; NaN counts as 0.
	float GetEffectiveRadius() const;

private:
	// Moves the four equal groups of points from first to end out to their corners.
	void MoveToCorners(VertexArray& out, int first, int end, float cx, float cy) const;

	float fRadius;
};

} // namespace Vyr
