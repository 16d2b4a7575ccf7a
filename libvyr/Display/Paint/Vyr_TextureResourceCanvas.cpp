/*
 * Draws a canvas's own display objects into its texture through a frame buffer. Invalidate records
 * what is wanted and queues an update by name; the render pass later calls Render, which draws
 * either the new objects alone or everything drawn so far. Drawn objects end up in the cache
 * group, so a full redraw stays possible. RenderGroup borrows the stage's culling bounds and the
 * renderer's target, frustum and viewport, and has to put them all back because the screen is
 * drawn with the same objects.
 */
#include "Display/Paint/Vyr_TextureResourceCanvas.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Geometry/Vyr_Matrix.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Core/Vyr_Rect.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_RenderTypes.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_TextureVolatile.h"

namespace Vyr
{

namespace
{

Texture* NewCanvasTexture(TextureFactory& factory, int32_t width, int32_t height)
{
	const DisplayDefaults& defaults = factory.GetDisplay().GetDefaults();
	const TextureFilter filter = RenderTypes::Convert(RenderTypes::_TextureFilter(defaults.GetMagTextureFilter()));
	// The horizontal wrap default serves both axes.
	const TextureWrap wrap = RenderTypes::Convert(RenderTypes::_TextureWrap(defaults.GetTextureWrapX()));
	return new TextureVolatile(factory.GetDisplay().GetAllocator(), unsigned(width), unsigned(height),
		kTextureFormatRGBA, filter, wrap, wrap);
}

// An offscreen root: drawn only into the texture, never hit.
GroupObject* NewOffscreenGroup(Display& display)
{
	auto* group = new GroupObject(display.GetAllocator(), &display.GetStage());
	group->SetProperty(DisplayObject::kIsRenderedOffscreen, true);
	group->SetHitTestable(false);
	return group;
}

} // namespace

// The mask argument is unnamed because the texture is RGBA either way. The base is built first, so
// GetTexture already works for the frame buffer, and the pending clear wipes the new texture
// before its first drawing.
TextureResourceCanvas::TextureResourceCanvas(
	TextureFactory& factory, int32_t pixelWidth, int32_t pixelHeight, bool, float width, float height) :
	TextureResource(factory, NewCanvasTexture(factory, pixelWidth, pixelHeight), nullptr, kTextureResourceCanvas),
	fCachePending(false),
	fClearPending(true),
	fClearColor(0),
	fCache(NewOffscreenGroup(factory.GetDisplay())),
	fQueue(NewOffscreenGroup(factory.GetDisplay())),
	fFrameBuffer(new FrameBufferObject(factory.GetDisplay().GetAllocator(), GetTexture(), nullptr)),
	fPixelWidth(pixelWidth),
	fPixelHeight(pixelHeight),
	fWidth(width),
	fHeight(height),
	fAnchorX(0.f),
	fAnchorY(0.f)
{
}

TextureResourceCanvas::~TextureResourceCanvas()
{
	// The renderer may still use the frame buffer this frame.
	if (GetFactory())
	{
		// This runs before the base destructor, so the frame buffer is queued ahead of the texture
		// it draws into.
		GetFactory()->GetDisplay().GetScene().QueueRelease(fFrameBuffer);
	}
	else
	{
		delete fFrameBuffer;
	}
	delete fCache;
	delete fQueue;
}

void TextureResourceCanvas::Invalidate(bool sourceCache, bool clear)
{
	// Requests add up until the next Render: (true, false) followed by (false, true) redraws the
	// cache on a cleared texture.
	fCachePending = fCachePending || sourceCache;
	fClearPending = fClearPending || clear;
	if (TextureFactory* factory = GetFactory())
	{
		factory->QueueUpdate(GetName());
		factory->GetDisplay().Invalidate();
	}
}

void TextureResourceCanvas::MoveQueueToCache()
{
	// The loop ends only because Insert takes the child out of fQueue. Taking the first child each
	// time hands them over in queue order.
	while (fQueue->NumChildren() > 0)
	{
		fCache->Insert(-1, &fQueue->ChildAt(0), false);
	}
}

void TextureResourceCanvas::Render(Renderer& renderer)
{
	// With A in the cache and B in the queue, a plain update draws B alone over the texture. A
	// cache update moves B first, so that A and B are both drawn.
	if (!fCachePending)
	{
		RenderGroup(renderer, *fQueue, fClearPending);
		MoveQueueToCache();
	}
	else
	{
		MoveQueueToCache();
		RenderGroup(renderer, *fCache, fClearPending);
	}
	fCachePending = false;
	fClearPending = false;
}

void TextureResourceCanvas::RenderGroup(Renderer& renderer, GroupObject& group, bool clear)
{
	TextureFactory* factory = GetFactory();
	if (!factory)
	{
		return;
	}
	Display& display = factory->GetDisplay();
	// Anchor 0 centres the content on the origin: a width of 200 spans -100 to 100. Anchor -0.5
	// makes that 0 to 200, and 0.5 makes it -200 to 0.
	const float left = -fAnchorX * fWidth - fWidth * 0.5f;
	const float top = -fAnchorY * fHeight - fHeight * 0.5f;
	const Rect bounds(left, top, left + fWidth, top + fHeight);

	StageObject& stage = display.GetStage();
	const Rect* savedCulling = stage.GetCullingBounds();
	// Objects are culled against the canvas area, not the screen. The bounds are a local, so the
	// saved ones must return before this method ends.
	stage.SetCullingBounds(&bounds);
	Matrix identity;
	group.UpdateTransform(identity);
	group.Prepare(display);
	stage.SetCullingBounds(savedCulling);

	FrameBufferObject* savedTarget = renderer.GetFrameBufferObject();
	float savedView[16];
	float savedProjection[16];
	renderer.GetFrustum(savedView, savedProjection);
	int viewport[4];
	renderer.GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

	float view[16];
	float projection[16];
	CreateViewMatrix(0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, view);
	// Bottom is yMin: the texture's first rows are the top, as in image textures.
	CreateOrthoMatrix(bounds.xMin, bounds.xMax, bounds.yMin, bounds.yMax, 0.0f, 1.0f, projection);
	renderer.SetFrameBufferObject(fFrameBuffer);
	// Needs the PopMaskCount below; leaving between the two would unbalance the renderer's mask
	// counts.
	renderer.PushMaskCount();
	renderer.SetFrustum(view, projection);
	// The viewport is in texels, the projection in content units: 400 texels over a width of 200
	// give two texels a unit.
	renderer.SetViewport(0, 0, fPixelWidth, fPixelHeight);
	if (clear)
	{
		// The lowest byte goes first: 0x804020FF passes about 1.0, 0.125, 0.251 and 0.502.
		const float kByte = 1.0f / 255.0f;
		renderer.Clear(float(fClearColor & 0xFF) * kByte, float((fClearColor >> 8) & 0xFF) * kByte,
			float((fClearColor >> 16) & 0xFF) * kByte, float(fClearColor >> 24) * kByte);
	}
	renderer.BeginDrawing();
	group.WillDraw(renderer);
	group.Draw(renderer);
	group.DidDraw(renderer);
	renderer.PopMaskCount();

	renderer.SetFrameBufferObject(savedTarget);
	renderer.SetFrustum(savedView, savedProjection);
	renderer.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void TextureResourceCanvas::ReleaseLuaReferences(lua_State* L)
{
	// Objects may sit in either group, depending on whether an update has drawn them yet, so both
	// are finalized.
	fCache->FinalizeChildren(L);
	fQueue->FinalizeChildren(L);
}

} // namespace Vyr
