// Captures of the screen, of bounds or of one object into bitmaps, and colour samples.
#include "Display/Scene/Vyr_Display.h"

#include "Display/Paint/Vyr_BitmapPaint.h"
#include "Display/Paint/Vyr_BufferBitmap.h"
#include "Display/Scene/Vyr_ColorProgram.h"
#include "Display/Paint/Vyr_CPUResourceObserver.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Scene/Vyr_DisplayShaderFactoryHost.h"
#include "Display/Scene/Vyr_GLRenderingStream.h"
#include "Platform/Vyr_PlatformSurface.h"
#include "Display/Scene/Vyr_Profiling.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Display/Objects/Vyr_SpritePlayer.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Events/Vyr_Event.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_RenderTypes.h"
#include "Renderer/Vyr_Renderer.h"
#include "Lua/Vyr_MRuntime.h"
#include "Lua/Vyr_RuntimeGuard.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Renderer/Vyr_CommandBuffer.h"
#include "Core/Vyr_String.h"
#include "Lua/Vyr_RuntimeInterfaces.h"
#include "Core/Vyr_Time.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Vyr
{

// Renders one object, or the whole stage when object is null, into a fresh texture and returns a
// paint the caller must delete. Null comes back when there is no renderer, when the area is empty,
// or when a side is unusable. backgroundColor counts only for object captures, and sampleColor is
// written only once pixels have been read back.
BitmapPaint* Display::Capture(DisplayObject* object, const Rect* bounds, bool readPixels, bool unpremultiply,
	bool cropToScreen, const uint32_t* backgroundColor, RGBA* sampleColor)
{
	// Equal edges are refused as well as inverted ones, before any renderer state is touched.
	if ((bounds && (bounds->xMin >= bounds->xMax || bounds->yMin >= bounds->yMax)) || !fRenderer)
	{
		return nullptr;
	}
	Rect rect;
	if (object)
	{
		// With neither bounds nor cropToScreen the area stays the object's full stage bounds,
		// off-screen parts included. Given bounds win over cropToScreen, which is then ignored.
		rect = object->StageBounds();
		if (bounds)
		{
			rect.Intersect(*bounds);
		}
		else if (cropToScreen)
		{
			rect.Intersect(GetScreenContentBounds());
		}
	}
	else
	{
		rect = GetScreenContentBounds();
		if (bounds)
		{
			rect.Intersect(*bounds);
		}
	}
	if (rect.IsEmpty())
	{
		return nullptr;
	}
	float x = rect.xMin;
	float y = rect.yMin;
	float w = rect.Width();
	float h = rect.Height();
	if (sampleColor)
	{
		// One texel even where the screen's edge clips the sampled square.
		w = std::max(std::trunc(w), 1.0f);
		// A sample stays in content units and skips the pixel mapping, so a square clipped to 0.5
		// high truncates to 0 and is raised to 1.
		h = std::max(std::trunc(h), 1.0f);
	}
	else
	{
		ContentToScreenTruncated(x, y, w, h);
	}
	// Sides the GPU cannot hold fail here rather than as an incomplete target.
	int maxSize = fRenderer->GetMaxTextureSize();
	float limit = maxSize > 0 ? float(maxSize) : 16777216.0f;
	// Written as a negated test so that a NaN side fails too. Passing it also keeps the integer
	// casts below in range.
	if (!(w >= 1.0f && h >= 1.0f && w <= limit && h <= limit))
	{
		return nullptr;
	}
	int32_t width = int32_t(w);
	int32_t height = int32_t(h);

	Renderer& renderer = *fRenderer;
	fSurface->WillRender();
	renderer.BeginFrame(0.1f, 0.1f, fDefaults->GetTimeTransform(), ContentScaleX(), ContentScaleY(), true);
	float view[16];
	float projection[16];
	CreateViewMatrix(0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, view);
	// Bottom is yMin: the first rows of the texture, and of what is read back, are the top.
	CreateOrthoMatrix(rect.xMin, rect.xMax, rect.yMin, rect.yMax, 0.0f, 1.0f, projection);

	// A colour sample needs pixels on the CPU side even when the caller did not ask to keep them.
	bool withBitmap = readPixels || sampleColor;
	TextureFilter filter = RenderTypes::Convert(RenderTypes::_TextureFilter(fDefaults->GetMagTextureFilter()));
	TextureWrap wrap = RenderTypes::Convert(RenderTypes::_TextureWrap(fDefaults->GetTextureWrapX()));
	BitmapPaint* paint = new BitmapPaint(fTextureFactory->CreateVolatile(
		uint32_t(width), uint32_t(height), kTextureFormatRGBA, filter, wrap, withBitmap));
	auto* target = new FrameBufferObject(GetAllocator(), paint->GetTexture(), nullptr);

	float savedView[16];
	float savedProjection[16];
	// Frustum, viewport and target are saved here and put back after the read-back, so the capture
	// leaves them as it found them.
	renderer.GetFrustum(savedView, savedProjection);
	int viewport[4];
	renderer.GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	FrameBufferObject* savedTarget = renderer.GetFrameBufferObject();

	renderer.SetFrameBufferObject(target);
	renderer.PushMaskCount();
	renderer.SetViewport(0, 0, width, height);
	// Everything starts as transparent black, so texels that nothing draws on keep zero alpha.
	renderer.Clear(0.0f, 0.0f, 0.0f, 0.0f, &fDefaults->GetExtraClearOptions());
	renderer.SetFrustum(view, projection);
	StageObject& stage = GetStage();
	if (!object)
	{
		fScene->DrawObject(renderer, *fSurface, stage);
	}
	else
	{
		uint32_t savedBackground = fDefaults->GetBackgroundColor();
		// The caller's colour comes first. Otherwise a read-back that stays premultiplied gets
		// 0x00FFFFFF, white with zero alpha, and other captures get 0. The default is replaced
		// only around this draw and restored straight after.
		uint32_t background = backgroundColor ? *backgroundColor : (readPixels && !unpremultiply ? 0x00FFFFFFu : 0u);
		fDefaults->SetBackgroundColor(background);
		const Rect* savedCulling = stage.GetCullingBounds();
		Rect noCulling;
		bool drawsOffscreen = !bounds && !cropToScreen;
		if (drawsOffscreen)
		{
			// An unlimited object capture must include what lies off the stage's visible part, so
			// the stage's own culling bounds are set aside for this one draw.
			stage.SetCullingBounds(&noCulling);
		}
		fScene->DrawObject(renderer, *fSurface, *object);
		if (drawsOffscreen)
		{
			stage.SetCullingBounds(savedCulling);
		}
		fDefaults->SetBackgroundColor(savedBackground);
	}
	renderer.PopMaskCount();
	// The frame has to be finished and rendered before CaptureFrameBuffer, which copies what the
	// target holds at that moment.
	renderer.EndFrame();
	renderer.Swap();
	renderer.Render();

	// CreateVolatile gives a bitmap of this class when asked for one.
	auto* bitmap = static_cast<BufferBitmap*>(paint->GetBitmap());
	// Without a writable bitmap the paint is still returned, but sampleColor keeps its old value.
	if (withBitmap && bitmap && bitmap->WriteAccess())
	{
		renderer.CaptureFrameBuffer(*fStream, *bitmap, 0, 0, width, height);
		if (unpremultiply)
		{
			bitmap->UndoPremultipliedAlpha();
		}
		if (sampleColor)
		{
			// The first four bytes are the first texel of the top row, read after any
			// unpremultiplying.
			const uint8_t* bytes = bitmap->WriteAccess();
			*sampleColor = RGBA{bytes[0], bytes[1], bytes[2], bytes[3]};
		}
	}

	renderer.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	renderer.SetFrustum(savedView, savedProjection);
	// The earlier target goes back before this one is deleted, so the renderer is not left
	// pointing at a dead object. The paint lives on with the texture.
	renderer.SetFrameBufferObject(savedTarget);
	delete target;
	fScene->Invalidate();
	return paint;
}

BitmapPaint* Display::CaptureScreen(bool readPixels, bool unpremultiply)
{
	return Capture(nullptr, nullptr, readPixels, unpremultiply, false, nullptr, nullptr);
}

// The bounds are clipped to the screen, so an area wholly outside it gives null.
BitmapPaint* Display::CaptureBounds(const Rect& bounds, bool readPixels, bool unpremultiply)
{
	return Capture(nullptr, &bounds, readPixels, unpremultiply, false, nullptr, nullptr);
}

BitmapPaint* Display::CaptureObject(DisplayObject& object, bool readPixels, bool unpremultiply, bool cropToScreen)
{
	return Capture(&object, nullptr, readPixels, unpremultiply, cropToScreen, nullptr, nullptr);
}

// Pixels are always read back here, and this is the wrapper that passes a background colour on.
BitmapPaint* Display::CaptureForSave(
	DisplayObject& object, bool cropToScreen, bool unpremultiply, const uint32_t* backgroundColor)
{
	return Capture(&object, nullptr, true, unpremultiply, cropToScreen, backgroundColor, nullptr);
}

// The point becomes the centre of a unit square: (10, 20) gives 9.5 to 10.5 by 19.5 to 20.5, hence
// one texel. Well off the screen Capture returns null, the delete does nothing and color is left
// unchanged.
void Display::ColorSample(float x, float y, RGBA& color)
{
	Rect bounds(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f);
	delete Capture(nullptr, &bounds, true, false, false, nullptr, &color);
}

} // namespace Vyr
