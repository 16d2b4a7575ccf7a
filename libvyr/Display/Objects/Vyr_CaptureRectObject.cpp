/*
 * Turns a rectangle's place in the drawing order into a request to copy screen pixels into a
 * capture texture. The object's bounds supply only the centre of the copied area; its size comes
 * from the texture. Draw converts that centre from content to surface pixels, clips the area to
 * the surface and hands it to the renderer.
 */
#include "Display/Objects/Vyr_CaptureRectObject.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureResourceCapture.h"

#include "Platform/Vyr_PlatformSurface.h"
#include "Renderer/Vyr_Renderer.h"

#include <cmath>

namespace Vyr
{

CaptureRectObject* CaptureRectObject::New(Vyr_Allocator* allocator, const WeakPtr<TextureResource>& capture)
{
	return new CaptureRectObject(allocator, RectPath::NewRectPath(allocator, 10.f, 10.f), capture);
}

CaptureRectObject::CaptureRectObject(
	Vyr_Allocator* allocator, RectPath* path, const WeakPtr<TextureResource>& capture) :
	RectObject(allocator, path),
	fCapture(capture)
{
	// It copies wherever it stands, on screen or not.
	SetProperty(kSkipsCulling, true);
}

void CaptureRectObject::Draw(Renderer& renderer) const
{
	// The object holds the texture weakly; this reference keeps it alive while drawing, and once
	// it is gone nothing is copied.
	SharedPtr<TextureResource> resource(fCapture);
	const StageObject* stage = GetStage();
	if (!resource.IsValid() || !stage || resource->GetType() != TextureResource::kTextureResourceCapture)
	{
		return;
	}
	const auto& capture = static_cast<const TextureResourceCapture&>(*resource);
	const Display& display = stage->GetDisplay();
	const Rect& bounds = GetCachedStageBounds();
	float x = 0.5f * (bounds.xMin + bounds.xMax);
	float y = 0.5f * (bounds.yMin + bounds.yMax);
	display.ContentToScreen(x, y);
	float width = float(capture.GetPixelWidth());
	float height = float(capture.GetPixelHeight());
	bool canScale = false;
	if (display.HasFramebufferBlit(&canScale) && canScale)
	{
		// Scale counts only where the blit can stretch. The absolute value keeps the size positive
		// for a mirrored object.
		width *= std::fabs(GetTransform().GetXScale());
		height *= std::fabs(GetTransform().GetYScale());
	}
	const float surfaceWidth = float(display.GetSurface().Width());
	const float surfaceHeight = float(display.GetSurface().Height());
	if (display.ScreenPixelWidth() > 0 && display.ScreenPixelHeight() > 0)
	{
		// Screen and surface sizes can differ: on a 400-wide screen with an 800-wide surface, x
		// 100 becomes 200.
		x *= surfaceWidth / float(display.ScreenPixelWidth());
		y *= surfaceHeight / float(display.ScreenPixelHeight());
	}
	// The far edges are inclusive, hence the 1 taken off: centre 100 and width 64 give 68 to 131,
	// which is 64 pixels.
	const Rect unclipped(std::floor(x - width * 0.5f), std::floor(y - height * 0.5f),
		std::ceil(x + width * 0.5f) - 1.f, std::ceil(y + height * 0.5f) - 1.f);
	Rect clipped = unclipped;
	clipped.Intersect(Rect(0.f, 0.f, surfaceWidth, surfaceHeight));
	if (!clipped.IsEmpty())
	{
		renderer.InsertCaptureRect(capture.GetFrameBuffer(), capture.GetTexture(), clipped, unclipped);
	}
}

} // namespace Vyr
