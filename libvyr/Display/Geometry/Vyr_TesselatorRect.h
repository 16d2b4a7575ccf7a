// Vyr::TesselatorRect: a rectangle centred on its origin, with optional offsets that
// move its four corners; a distorted quad carries projective factors for its texture.
#pragma once

#include "Display/Geometry/Vyr_Tesselator.h"

namespace Vyr
{

class TesselatorRect : public TesselatorShape
{
public:
	// Offsets by corner: top-left, bottom-left, bottom-right, top-right, as x, y pairs.
	enum CornerOffset
	{
		kX1 = 0,
		kY1,
		kX2,
		kY2,
		kX3,
		kY3,
		kX4,
		kY4,
		kCornerOffsetCount,
	};

	TesselatorRect(float width, float height);
	~TesselatorRect() override;

	void GenerateFill(VertexArray& out) override;
	void GenerateFillTexture(VertexArray& out, const Transform& textureTransform) override;
	int GetFillVertexCount() const override { return 4; }
	bool SetSelfBounds(float width, float height) override;
	void GenerateStroke(VertexArray& out) override;
	void GetSelfBounds(Rect& out) override;
	int GetStrokeVertexCount() const override { return 10; }
	int GetType() const override { return kRect; }
	// The rectangle without corner offsets.
	virtual void GetCoreBounds(Rect& out) const;

	float GetWidth() const { return fHalfWidth * 2.f; }
	float GetHeight() const { return fHalfHeight * 2.f; }
	// Negative and non-finite sides are ignored.
	void SetWidth(float width);
	void SetHeight(float height);

	void SetCornerOffset(int index, float value);
	float GetCornerOffset(int index) const;
	bool HasCornerOffsets() const { return 0 != fCornerFlags; }
	// The projective factor of strip vertex 0 to 3; 1 without corner offsets.
	float GetProjectiveFactor(int vertex) const { return fCorners ? fCorners->fQ[vertex] : 1.f; }

	// The four corners in strip order: top-left, bottom-left, top-right, bottom-right.
	void GetStripCorners(Vertex2 out[4]) const;

protected:
	void ComputeProjectiveFactors();

	// Few rectangles are distorted: the offsets and factors are made when first set.
	struct Corners
	{
		float fOffsets[kCornerOffsetCount] = {};
		float fQ[4] = {1, 1, 1, 1};
	};

	const float* Offsets() const;

	float fHalfWidth;
	float fHalfHeight;
	// Before the pointer: it fits in the padding the base's fields leave.
	uint8_t fCornerFlags;
	Corners* fCorners;
};

} // namespace Vyr
