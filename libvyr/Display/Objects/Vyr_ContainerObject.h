// Vyr::ContainerObject: a group with a box that clips what it draws and limits hits.
// The clip goes through the renderer's mask stack, so it turns and scales with the box.
#pragma once

#include "Display/Objects/Vyr_GroupObject.h"

namespace Vyr
{

class ContainerObject : public GroupObject
{
public:
	ContainerObject(Vyr_Allocator* allocator, StageObject* stage, float width, float height);
	~ContainerObject() override;

	// Once: makes the clip mask on the display's shared container mask texture.
	void Initialize(Display& display);

	bool UpdateTransform(const Matrix& parentToContent) override;
	void Draw(Renderer& renderer) const override;
	void GetSelfBounds(Rect& rect) const override;
	void GetSelfBoundsForAnchor(Rect& rect) const override;
	bool HitTest(float contentX, float contentY) override;
	bool CanCull() const override { return true; }
	// Culled as a whole, after its children's update: they are prepared in the later pass.
	bool CanPrepareWithTransform() const override { return false; }
	void SetSelfBounds(float width, float height) override;

	float GetWidth() const { return fWidth; }
	float GetHeight() const { return fHeight; }
	const Uniform* GetClipUniform() const { return fClipUniform; }

private:
	BitmapMask* fClipMask;
	Uniform* fClipUniform;
	float fWidth;
	float fHeight;
};

} // namespace Vyr
