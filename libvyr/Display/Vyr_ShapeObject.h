// Vyr::ShapeObject: a filled rectangle centred on its origin, drawn in one colour.
// The least shape the display list needs until paths and paints arrive.
#pragma once

#include "Display/Vyr_DisplayObject.h"

#include "Renderer/Vyr_RenderData.h"

namespace Vyr
{

class Geometry;

class ShapeObject : public DisplayObject
{
public:
	ShapeObject(Vyr_Allocator* allocator, float width, float height);
	~ShapeObject() override;

	void Prepare(const Display& display) override;
	void Draw(Renderer& renderer) const override;
	void GetSelfBounds(Rect& rect) const override;
	bool HitTest(float contentX, float contentY) override;
	void DidSetMask(BitmapMask* mask, Uniform* uniform) override;
	void SetSelfBounds(float width, float height) override;

	// Packed RGBA, red in the lowest byte.
	uint32_t GetFillColor() const { return fFillColor; }
	void SetFillColor(uint32_t color);
	const Geometry* GetGeometry() const { return fGeometry; }

private:
	void UpdateColor();

	Geometry* fGeometry;
	RenderData fData;
	float fWidth;
	float fHeight;
	uint32_t fFillColor;
};

} // namespace Vyr
