// The snapshot's frame: UpdateTransform brings the pending groups up to date (the canvas
// moves into the group first when both are pending in append mode), Prepare prepares
// them, and Draw renders them into the texture before the rectangle shows it.
#include "Display/Objects/Vyr_SnapshotObject.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"

#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_RenderTypes.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

GroupObject* NewOffscreenGroup(Display& display)
{
	// The group belongs to the offscreen stage and not to the snapshot's own tree, so the snapshot
	// has to update, prepare and draw it itself.
	auto* group = new GroupObject(display.GetAllocator(), &display.GetOffscreenStage());
	group->SetProperty(DisplayObject::kIsRenderedOffscreen, true);
	return group;
}

} // namespace

// The group starts out pending, so the first frame renders it without a request. The texture and
// frame buffer come from Initialize; until then RenderInto returns without drawing.
SnapshotObject::SnapshotObject(Display& display, float width, float height) :
	RectObject(display.GetAllocator(), RectPath::NewRectPath(display.GetAllocator(), width, height)),
	fGroup(NewOffscreenGroup(display)),
	fCanvas(NewOffscreenGroup(display)),
	fFrameBuffer(nullptr),
	fClearColor(0),
	fOrphanage(&display.GetOrphanage()),
	fPending(kGroupTarget),
	fCanvasMode(kAppendMode)
{
	SetClassName("SnapshotObject");
}

SnapshotObject::~SnapshotObject()
{
	if (fFrameBuffer)
	{
		if (GetStage())
		{
			QueueRelease(fFrameBuffer);
		}
		else
		{
			delete fFrameBuffer;
		}
	}
	delete fCanvas;
	delete fGroup;
}

void SnapshotObject::Initialize(lua_State* L, Display& display, float width, float height)
{
	fGroup->InitProxy(L);
	fCanvas->InitProxy(L);
	float x = 0.f, y = 0.f, w = width, h = height;
	display.ContentToScreenTruncated(x, y, w, h);
	// The GPU refuses empty or oversized targets; clamp rather than fail later.
	const int maxSize = display.GetMaxTextureSize() > 0 ? display.GetMaxTextureSize() : 4096;
	// With a limit of 4096, a width of 5000 becomes 4096 and one of 0.4 becomes 1. The rectangle
	// keeps its content size, so a clamped snapshot is coarser, not smaller.
	const uint32_t pixelsWide = (uint32_t)std::clamp(w, 1.f, (float)maxSize);
	const uint32_t pixelsHigh = (uint32_t)std::clamp(h, 1.f, (float)maxSize);
	const DisplayDefaults& defaults = display.GetDefaults();
	TextureFilter filter = RenderTypes::Convert(RenderTypes::_TextureFilter(defaults.GetMagTextureFilter()));
	TextureWrap wrap = RenderTypes::Convert(RenderTypes::_TextureWrap(defaults.GetTextureWrapX()));
	SharedPtr<TextureResource> resource =
		display.GetTextureFactory().CreateVolatile(pixelsWide, pixelsHigh, kTextureFormatRGBA, filter, wrap, false);
	if (Texture* texture = resource->GetTexture())
	{
		// Its pixels are content size x content scale, so it draws at content size.
		texture->SetContentScaled(true);
	}
	SetFill(new BitmapPaint(resource));
	// The lock must follow SetFill, which it would otherwise block. From then on the fill stays
	// the texture that the frame buffer renders into.
	GetPath().SetProperty(ClosedPath::kIsFillLocked, true);
	if (!fFrameBuffer)
	{
		fFrameBuffer = new FrameBufferObject(GetAllocator(), resource->GetTexture(), nullptr);
	}
}

void SnapshotObject::RequestInvalidate(uint8_t target)
{
	Invalidate(kPaintFlag);
	// Requests add up until Draw clears them, and bits other than the two targets are dropped.
	fPending |= target & (kGroupTarget | kCanvasTarget);
}

uint8_t SnapshotObject::CanvasModeForString(const char* name)
{
	// Null and unknown names fall back to append, as they fall back to the group in
	// InvalidateTargetForString.
	return name && std::strcmp(name, "discard") == 0 ? kDiscardMode : kAppendMode;
}

const char* SnapshotObject::StringForCanvasMode(uint8_t mode)
{
	return mode == kDiscardMode ? "discard" : "append";
}

uint8_t SnapshotObject::InvalidateTargetForString(const char* name)
{
	return name && std::strcmp(name, "canvas") == 0 ? kCanvasTarget : kGroupTarget;
}

bool SnapshotObject::UpdateTransform(const Matrix& parentToContent)
{
	if (fPending)
	{
		// Contents are culled against the snapshot's own rectangle, which is all that the texture
		// shows. The display's offscreen stage gets only a pointer to these bounds, so it is reset
		// to null once the groups are updated.
		GetSelfBounds(fCullingBounds);
		StageObject* stage = fGroup->GetStagePointer();
		if (stage)
		{
			stage->SetCullingBounds(&fCullingBounds);
		}
		const Matrix identity;
		// The groups start from full alpha because the snapshot's own alpha applies when its
		// rectangle is drawn; passing it down here would count it twice.
		fGroup->UpdateCumulativeAlpha(255);
		if (fPending & kCanvasTarget)
		{
			fCanvas->SetMask(GetAllocator(), nullptr);
			// The canvas borrows the group's alpha, and its transform further down, so that its
			// children look as they would inside the group.
			fCanvas->SetAlpha(fGroup->GetAlpha());
			fCanvas->UpdateCumulativeAlpha(255);
			if ((fPending & kGroupTarget) && fCanvasMode == kAppendMode)
			{
				// The group redraws them anyway.
				while (fCanvas->NumChildren() > 0)
				{
					// Taking child 0 each time keeps the order, so A, B arrive as A, B. The loop
					// ends because each insert takes the child out of the canvas.
					fGroup->Insert(-1, &fCanvas->ChildAt(0), false);
				}
				fPending &= ~kCanvasTarget;
			}
			else
			{
				fCanvas->SetTransform(fGroup->GetTransform());
				fCanvas->UpdateTransform(identity);
			}
		}
		// This runs after the canvas may have emptied into the group, so the children that moved
		// are updated in the same pass.
		if (fPending & kGroupTarget)
		{
			fGroup->UpdateTransform(identity);
		}
		if (stage)
		{
			stage->SetCullingBounds(nullptr);
		}
	}
	return RectObject::UpdateTransform(parentToContent);
}

void SnapshotObject::Prepare(const Display& display)
{
	// The pending bits are read here but not cleared, since Draw still needs them to know what to
	// render.
	if ((fPending & kGroupTarget) && fGroup->NumChildren() > 0)
	{
		fGroup->Prepare(display);
	}
	if ((fPending & kCanvasTarget) && fCanvas->NumChildren() > 0)
	{
		fCanvas->Prepare(display);
	}
	RectObject::Prepare(display);
}

void SnapshotObject::Draw(Renderer& renderer) const
{
	Rect bounds;
	GetSelfBoundsForAnchor(bounds);
	// The group is rendered with a clear colour even when it is empty, so an emptied snapshot
	// loses its old picture. The canvas passes no colour and is drawn over what the texture
	// already holds.
	if (fPending & kGroupTarget)
	{
		RenderInto(renderer, bounds, *fGroup, &fClearColor);
	}
	if (fPending & kCanvasTarget)
	{
		if (fCanvas->NumChildren() > 0)
		{
			RenderInto(renderer, bounds, *fCanvas, nullptr);
		}
		if (fCanvasMode == kDiscardMode)
		{
			// Counting down keeps the index valid as each child leaves the canvas for the
			// orphanage.
			for (int i = fCanvas->NumChildren() - 1; i >= 0; --i)
			{
				fOrphanage->Insert(-1, &fCanvas->ChildAt(i), false);
			}
		}
		else
		{
			// The texture already shows these children; moving them into the group makes its next
			// redraw include them.
			while (fCanvas->NumChildren() > 0)
			{
				fGroup->Insert(-1, &fCanvas->ChildAt(0), false);
			}
		}
	}
	// Later frames reuse the texture as it stands until RequestInvalidate sets a bit again.
	fPending = 0;
	RectObject::Draw(renderer);
}

void SnapshotObject::RenderGroup(Renderer& renderer, GroupObject& group, const uint32_t* clearColor) const
{
	if (group.NumChildren() == 0 && !clearColor)
	{
		return;
	}
	Rect bounds;
	GetSelfBoundsForAnchor(bounds);
	RenderInto(renderer, bounds, group, clearColor);
}

void SnapshotObject::RenderInto(Renderer& renderer, const Rect& bounds, const GroupObject& group, const uint32_t* clearColor) const
{
	Texture* texture = GetFillTexture();
	if (!fFrameBuffer || !texture || bounds.IsEmpty())
	{
		return;
	}
	// This runs in the middle of another target's drawing, so the frustum, viewport and frame
	// buffer are saved here and put back at the end.
	float savedView[16];
	float savedProjection[16];
	renderer.GetFrustum(savedView, savedProjection);
	int viewport[4];
	renderer.GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	FrameBufferObject* savedTarget = renderer.GetFrameBufferObject();

	float view[16];
	float projection[16];
	CreateViewMatrix(0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, view);
	// The projection stretches the snapshot's bounds over the whole viewport: x from -50 to 50
	// fills the texture's width, however many pixels that is.
	CreateOrthoMatrix(bounds.xMin, bounds.xMax, bounds.yMin, bounds.yMax, 0.0f, 1.0f, projection);

	renderer.SetFrameBufferObject(fFrameBuffer);
	renderer.PushMaskCount();
	renderer.SetFrustum(view, projection);
	renderer.SetViewport(0, 0, (int)texture->GetWidth(), (int)texture->GetHeight());
	if (clearColor)
	{
		// Red is the lowest byte, so 0xFF0000FF clears to opaque red: 1, 0, 0, 1.
		const uint32_t c = *clearColor;
		const float k = 1.0f / 255.0f;
		renderer.Clear(float(c & 0xFF) * k, float((c >> 8) & 0xFF) * k, float((c >> 16) & 0xFF) * k, float(c >> 24) * k);
	}
	renderer.BeginDrawing();
	group.Draw(renderer);
	renderer.PopMaskCount();
	renderer.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	renderer.SetFrustum(savedView, savedProjection);
	renderer.SetFrameBufferObject(savedTarget);
}

void SnapshotObject::Finalize(lua_State* L)
{
	RectObject::Finalize(L);
	// The two groups are not children of the snapshot, so they and their contents are finalized
	// explicitly.
	fGroup->Finalize(L);
	fGroup->FinalizeChildren(L);
	fCanvas->Finalize(L);
	fCanvas->FinalizeChildren(L);
}

Texture* SnapshotObject::GetFillTexture() const
{
	Paint* fill = GetFill();
	return fill ? fill->GetTexture() : nullptr;
}

int SnapshotObject::GetTextureFilter() const
{
	Texture* texture = GetFillTexture();
	return texture ? (int)RenderTypes::Convert(texture->GetFilter()) : 0;
}

int SnapshotObject::GetTextureWrapX() const
{
	Texture* texture = GetFillTexture();
	return texture ? (int)RenderTypes::Convert(texture->GetWrapX()) : 0;
}

int SnapshotObject::GetTextureWrapY() const
{
	Texture* texture = GetFillTexture();
	return texture ? (int)RenderTypes::Convert(texture->GetWrapY()) : 0;
}

void SnapshotObject::SetTextureFilter(int filter)
{
	// The filter affects how the finished texture is sampled, not its pixels, so the display is
	// redrawn but no group becomes pending. The wrap setters work the same way.
	if (Texture* texture = GetFillTexture())
	{
		texture->SetFilter(RenderTypes::Convert(RenderTypes::_TextureFilter(filter)));
		InvalidateDisplay();
	}
}

void SnapshotObject::SetTextureWrapX(int wrap)
{
	if (Texture* texture = GetFillTexture())
	{
		texture->SetWrapX(RenderTypes::Convert(RenderTypes::_TextureWrap(wrap)));
		InvalidateDisplay();
	}
}

void SnapshotObject::SetTextureWrapY(int wrap)
{
	if (Texture* texture = GetFillTexture())
	{
		texture->SetWrapY(RenderTypes::Convert(RenderTypes::_TextureWrap(wrap)));
		InvalidateDisplay();
	}
}

} // namespace Vyr
