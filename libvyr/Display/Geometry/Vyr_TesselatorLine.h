// Vyr::TesselatorLine: the stroke of a polyline or a closed loop over a borrowed point
// array, as one triangle strip with miter, clipped and bevel joins.
#pragma once

#include "Display/Geometry/Vyr_Tesselator.h"

namespace Vyr
{

class TesselatorLine : public Tesselator
{
public:
	enum Mode
	{
		kOpen = 0,
		kClosed,
	};

	TesselatorLine(const VertexArray& points, Mode mode);

	void GenerateStroke(VertexArray& out) override;
	void GetSelfBounds(Rect& out) override;
	int GetStrokeVertexCount() const override;
	int GetType() const override { return kLine; }

private:
	void AppendPair(VertexArray& out, Vertex2 point, Vertex2 normal) const;
	// Appends the join at point towards next; returns the vertices it appended.
	int AppendJoin(VertexArray& out, Vertex2 point, Vertex2 next);

	const VertexArray& fPoints;
	Mode fMode;
	Vertex2 fPreviousDirection;
	Vertex2 fPreviousNormal;
};

} // namespace Vyr
