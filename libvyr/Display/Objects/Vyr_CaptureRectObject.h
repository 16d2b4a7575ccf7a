// Vyr::CaptureRectObject: a 10 x 10 rectangle that, where it stands in the drawing order,
// copies the screen around its centre into its capture texture (texture:newCaptureEvent).
#pragma once

#include "Core/Vyr_SharedPtr.h"
#include "Display/Objects/Vyr_RectObject.h"

namespace Vyr
{

class TextureResource;

class CaptureRectObject : public RectObject
{
public:
	static CaptureRectObject* New(Vyr_Allocator* allocator, const WeakPtr<TextureResource>& capture);

	void Draw(Renderer& renderer) const override;

private:
	CaptureRectObject(Vyr_Allocator* allocator, RectPath* path, const WeakPtr<TextureResource>& capture);

	WeakPtr<TextureResource> fCapture;
};

} // namespace Vyr
