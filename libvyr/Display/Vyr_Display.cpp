/*
 * Ties the scene, renderer, window surface and content scaling together for one runtime.
 * Initialize reads the configuration, prepares the stream and, with a renderer, the shader
 * factory; after that Update dispatches the frame events and Render draws the scene. Captures draw
 * into a temporary target and put the renderer's state back. Sizes and coordinates come from the
 * stream, which relates content units to the surface. Without a renderer, drawing and captures are
 * skipped, but events, scaling and orphan collection still work.
 */
#include "Display/Vyr_Display.h"

#include "Display/Vyr_BitmapPaint.h"
#include "Display/Vyr_BufferBitmap.h"
#include "Display/Vyr_ColorProgram.h"
#include "Display/Vyr_CPUResourceObserver.h"
#include "Display/Vyr_DisplayDefaults.h"
#include "Display/Vyr_DisplayShaderFactoryHost.h"
#include "Display/Vyr_GLRenderingStream.h"
#include "Platform/Vyr_PlatformSurface.h"
#include "Display/Vyr_Profiling.h"
#include "Display/Vyr_Scene.h"
#include "Display/Vyr_SpritePlayer.h"
#include "Display/Vyr_StageObject.h"
#include "Display/Vyr_TextureFactory.h"

#include "Events/Vyr_Event.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Platform/Vyr_MPlatform.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_RenderTypes.h"
#include "Renderer/Vyr_Renderer.h"
#include "Runtime/Vyr_Runtime.h"
#include "Runtime/Vyr_RuntimeGuard.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Renderer/Vyr_CommandBuffer.h"
#include "Core/Vyr_String.h"
#include "Runtime/Vyr_RuntimeInterfaces.h"
#include "Core/Vyr_Time.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

// Matching is case-sensitive; null and unknown names give kNone, which ReadConfig later turns into
// zoomStretch.
uint8_t ScaleModeForString(const char* text)
{
	static const struct
	{
		const char* name;
		uint8_t mode;
	} kModes[] = {
		{"zoomEven", GLRenderingStream::kZoomEven},
		{"zoomStretch", GLRenderingStream::kZoomStretch},
		{"letterbox", GLRenderingStream::kLetterbox},
		{"adaptive", GLRenderingStream::kAdaptive},
	};
	if (text)
	{
		for (const auto& entry : kModes)
		{
			if (std::strcmp(entry.name, text) == 0)
			{
				return entry.mode;
			}
		}
	}
	return GLRenderingStream::kNone;
}

// Gives -1 for the low word, 1 for the high word and 0 for anything else, null included.
int8_t AlignmentForString(const char* text, const char* low, const char* high)
{
	if (text && std::strcmp(text, low) == 0)
	{
		return -1;
	}
	if (text && std::strcmp(text, high) == 0)
	{
		return 1;
	}
	return 0;
}

} // namespace

Display::Display(Runtime& runtime) :
	fRuntime(runtime),
	fFrameDelegate(nullptr),
	fDefaults(new DisplayDefaults()),
	fDeltaSeconds(0),
	fLastRenderTime(runtime.GetElapsedTime()),
	fRendererFactory(nullptr),
	fRenderer(nullptr),
	fShaderFactoryHost(nullptr),
	fShaderFactory(nullptr),
	fColorProgram(nullptr),
	fSpritePlayer(new SpritePlayer(runtime.GetAllocator())),
	fTextureFactory(new TextureFactory(runtime, *this)),
	fScene(nullptr),
	fProfiling(new Profiling(runtime.GetAllocator())),
	fStream(new GLRenderingStream(runtime.GetAllocator())),
	fSurface(runtime.GetPlatform().CreateScreenSurface()),
	fConstructorsRef(LUA_NOREF),
	fRenderCount(0),
	fDrawMode(kNormalDrawMode),
	fMultisample(false),
	fCollectingOrphans(false)
{
	// Created in the body, once the other members have their values, because the scene receives
	// this display.
	fScene = new Scene(runtime.GetAllocator(), *this);
	if (!fSurface)
	{
		fSurface = new DetachedSurface();
	}
}

// The order matters: the scene goes while the texture factory and renderer still exist, and the
// shader factory goes before the host it was built with.
Display::~Display()
{
	fTextureFactory->ReleaseByType(4);
	delete fSurface;
	delete fStream;
	delete fScene;
	delete fProfiling;
	delete fTextureFactory;
	delete fSpritePlayer;
	delete fShaderFactory;
	delete fShaderFactoryHost;
	delete fColorProgram;
	delete fRenderer;
	delete fDefaults;
}

// Succeeds once; a second call returns false as soon as a renderer or an initialized stream
// exists. It also returns true without a renderer, and then no shader factory is made.
bool Display::Initialize(lua_State* L, int configIndex, int orientation, const char* backend, void* backendParameter)
{
	if (fRenderer || fStream->IsInitialized())
	{
		return false;
	}
	if (fRendererFactory)
	{
		fRenderer = fRendererFactory(GetAllocator(), backend, backendParameter);
	}
	if (fRenderer)
	{
		fRenderer->Initialize();
		fRenderer->SetCPUResourceObserver(new CPUResourceObserver());
		fColorProgram = NewColorProgram(GetAllocator());
		fDefaults->SetHighPrecisionTime(fRenderer->GetGpuSupportsHighPrecisionFragmentShaders());
	}
	ProgramHeader header;
	if (L && configIndex >= 1)
	{
		// Runs before the shader factory is built, because it fills the header that the factory
		// takes.
		ReadConfig(L, configIndex, header);
		fScene->GetCurrentStage().SetV1Compatibility(fDefaults->IsV1Compatibility());
	}
	// Comes after ReadConfig, so the content size, scale mode and alignment are already in the
	// stream.
	fStream->Initialize(*fSurface, orientation);
	if (fRenderer)
	{
		fShaderFactoryHost = new DisplayShaderFactoryHost(*this);
		fShaderFactory = new ShaderFactory(*fShaderFactoryHost, header, backend ? backend : "glBackend");
	}
	return true;
}

// Reads the fields of the configuration table and leaves the Lua stack as it was. Without a
// positive width and height it returns early, leaving image suffixes and alignment unread.
void Display::ReadConfig(lua_State* L, int index, ProgramHeader& header)
{
	// Made absolute because the pushes below would shift a relative index: with three values on
	// the stack, -1 becomes 3.
	index = index < 0 ? lua_gettop(L) + index + 1 : index;
	// Unknown type or precision names are left at their defaults.
	lua_getfield(L, index, "shaderPrecision");
	if (lua_type(L, -1) == LUA_TSTRING)
	{
		ProgramHeader::_Precision precision = ProgramHeader::PrecisionForString(lua_tostring(L, -1));
		if (precision != ProgramHeader::kUnknown)
		{
			header.SetPrecision(precision);
		}
	}
	else if (lua_istable(L, -1))
	{
		lua_pushnil(L);
		while (lua_next(L, -2) != 0)
		{
			// The key's type is checked before lua_tostring, which would turn a number key into a
			// string in place and confuse lua_next.
			if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING)
			{
				ProgramHeader::_Type type = ProgramHeader::TypeForString(lua_tostring(L, -2));
				ProgramHeader::_Precision precision = ProgramHeader::PrecisionForString(lua_tostring(L, -1));
				if (type != ProgramHeader::kUnknownType && precision != ProgramHeader::kUnknown)
				{
					header.SetPrecision(type, precision);
				}
			}
			lua_pop(L, 1);
		}
	}
	lua_pop(L, 1);
	lua_getfield(L, index, "width");
	// lua_isnumber also accepts numeric strings, so a width of "320" works.
	int width = lua_isnumber(L, -1) ? int(lua_tointeger(L, -1)) : 0;
	lua_getfield(L, index, "height");
	int height = lua_isnumber(L, -1) ? int(lua_tointeger(L, -1)) : 0;
	lua_getfield(L, index, "graphicsCompatibility");
	if (lua_isnumber(L, -1) && lua_tointeger(L, -1) != 0)
	{
		fDefaults->SetV1Compatibility(true);
	}
	lua_getfield(L, index, "scale");
	uint8_t mode = lua_type(L, -1) == LUA_TSTRING ? ScaleModeForString(lua_tostring(L, -1)) : uint8_t(GLRenderingStream::kNone);
	// Removes width, height, graphicsCompatibility and scale together.
	lua_pop(L, 4);
	// Adaptive mode ignores the configured size and takes the surface's own proposal.
	if (mode == GLRenderingStream::kAdaptive)
	{
		width = fSurface->AdaptiveWidth();
		height = fSurface->AdaptiveHeight();
	}
	if (width <= 0 || height <= 0)
	{
		return;
	}
	fStream->SetContentSize(width, height);
	// A missing or unknown scale name is applied as zoomStretch.
	uint8_t effective = mode == GLRenderingStream::kNone ? uint8_t(GLRenderingStream::kZoomStretch) : mode;
	fStream->SetScaleMode(effective, float(fSurface->ScaledWidth()), float(fSurface->ScaledHeight()));

	fImageSuffixes.clear();
	lua_getfield(L, index, "imageSuffix");
	if (lua_istable(L, -1))
	{
		lua_pushnil(L);
		while (lua_next(L, -2) != 0)
		{
			// Only string keys with number values; lua_isstring would also take numbers.
			if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TNUMBER)
			{
				fImageSuffixes.emplace_back(float(lua_tonumber(L, -1)), lua_tostring(L, -2));
			}
			lua_pop(L, 1);
		}
		// Table traversal has no fixed order, so the list is sorted by ascending scale. The suffix
		// lookups walk it backwards and rely on this.
		std::stable_sort(fImageSuffixes.begin(), fImageSuffixes.end(),
			[](const auto& a, const auto& b)
			{ return a.first < b.first; });
	}
	lua_pop(L, 1);

	lua_getfield(L, index, "xAlign");
	int8_t xAlign = lua_type(L, -1) == LUA_TSTRING ? AlignmentForString(lua_tostring(L, -1), "left", "right") : 0;
	lua_getfield(L, index, "yAlign");
	int8_t yAlign = lua_type(L, -1) == LUA_TSTRING ? AlignmentForString(lua_tostring(L, -1), "top", "bottom") : 0;
	lua_pop(L, 2);
	fStream->SetAlignment(xAlign, yAlign);
}

void Display::RefreshStream()
{
	// The guard covers the whole refresh and ends with this scope.
	RuntimeGuard guard(fRuntime);
	fStream->Refresh();
}

// One step of the frame: the sprite player and the queued updatables come first, then the frame
// event, then the late update, so late listeners see what frame listeners changed.
void Display::Update()
{
	ProfilingScope profile(*fProfiling, Profiling::kUpdateProfile);
	profile.Add("Display::Update Begin");
	lua_State* L = fRuntime.L();
	fSpritePlayer->Run(L, uint64_t(fRuntime.GetElapsedMS()));
	profile.Add("Run sprite player");
	fScene->QueueUpdatables();
	profile.Add("Queue updatables");
	if (fFrameDelegate)
	{
		// The delegate is told after the updatables are queued and before any frame listener runs.
		fFrameDelegate->WillDispatchFrameEvent();
	}
	profile.Add("Prepare for frame event");
	// Through the runtime, so each event has its guard and the orphans of the first are gone before the second.
	fRuntime.DispatchEvent(FrameEvent::Constant());
	profile.Add("FrameEvent");
	fRuntime.DispatchEvent(LateUpdateEvent::Constant());
	profile.Add("LateUpdate");
	Profiling::ResetSums();
	profile.Add("Display::Update End");
}

// Draws the scene and measures the time since the previous call.
void Display::Render()
{
	++fRenderCount;
	ProfilingScope profile(*fProfiling, Profiling::kRenderProfile);
	profile.Add("Display::Render Begin");
	uint64_t now = fRuntime.GetElapsedTime();
	// Stored in seconds: a gap of 16 milliseconds gives 0.016.
	fDeltaSeconds = float(Vyr_AbsoluteToMilliseconds(now - fLastRenderTime)) / 1000.0f;
	fLastRenderTime = now;
	if (fRenderer)
	{
		fScene->Render(*fRenderer, *fSurface, &profile);
	}
	else
	{
		// With nothing to draw, the scene still gets its collection step.
		fScene->Collect(GetLuaState());
	}
	profile.Add("Display::Render End");
}

void Display::Invalidate()
{
	fScene->Invalidate();
}

void Display::CollectOrphans(lua_State* L)
{
	// The flag stops a nested call while children are being released, so the list is not walked
	// twice at once.
	if (fCollectingOrphans || !L)
	{
		return;
	}
	fCollectingOrphans = true;
	fScene->GetOrphanage().ReleaseChildren(L, *fScene);
	fCollectingOrphans = false;
}

// Takes an object out of its parent and parks it on a holding stage, where it stays alive until
// released. An object without a parent is left alone.
void Display::Orphan(lua_State* L, DisplayObject& object)
{
	GroupObject* parent = object.GetParent();
	// An object being released goes with its tree; taken out now, nothing would delete it.
	if (!parent || object.IsProperty(DisplayObject::kIsBeingReleased))
	{
		return;
	}
	// Focus is cleared while the object is still in its old tree.
	fScene->ClearFocus(&object);
	parent->Remove(parent->Find(&object));
	object.RemovedFromParent(L, parent);
	// An object still in the hit list goes to the reserve stage, which CollectOrphans does not
	// touch; others go to the orphanage and are released at the next collection.
	StageObject& holder = object.IsProperty(DisplayObject::kIsInHitList) ? GetReserveStage() : GetOrphanage();
	holder.Insert(-1, &object, false);
	object.ReleaseExtensions();
	object.OnBecameOffscreen();
}

// Orphans are released while the Lua state is still at hand. Resetting the reference makes a
// second call skip the unref.
void Display::Teardown()
{
	lua_State* L = GetLuaState();
	CollectOrphans(L);
	TeardownExternalTextures();
	if (L && fConstructorsRef != LUA_NOREF)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, fConstructorsRef);
	}
	fConstructorsRef = LUA_NOREF;
}

void Display::TeardownExternalTextures()
{
	fTextureFactory->TeardownExternals();
}

void Display::ReleaseGPUResources()
{
	if (fRenderer)
	{
		fRenderer->ReleaseGPUResources();
	}
}

// Releases and initializes the renderer again, then marks the current stage for rebuilding.
void Display::ResetGPUResources()
{
	if (fRenderer)
	{
		fRenderer->ReleaseGPUResources();
		fRenderer->Initialize();
	}
	// Every object rebuilds what it gave the renderer.
	GetStage().Invalidate(DisplayObject::kRenderDirtyMask);
}

void Display::OnOrientationChanged(int orientation)
{
	// With a fixed orientation the change is dropped entirely, without a redraw.
	if (fRuntime.IsProperty(Runtime::kFixedOrientationProperty))
	{
		return;
	}
	fStream->SetOrientation(orientation);
	fScene->Invalidate();
}

// Sets the stream up again from the surface, then refreshes it so the new setup takes effect.
void Display::Restart(int orientation)
{
	fStream->Reinitialize(*fSurface, orientation);
	fStream->Refresh();
}

void Display::RestartWithCurrentOrientation()
{
	Restart(fStream->GetOrientation());
}

void Display::SetContentSizeAndRestart(int32_t width, int32_t height)
{
	// The new size must be in the stream before the restart, which keeps the current orientation.
	fStream->SetContentSize(width, height);
	RestartWithCurrentOrientation();
}

// Compares the size the stream holds with what the surface reports now.
bool Display::HasWindowSizeChanged() const
{
	return fStream->GetSurfaceWidth() != fSurface->ScaledWidth() ||
		fStream->GetSurfaceHeight() != fSurface->ScaledHeight();
}

void Display::SetOrientationWithFlag(int orientation, bool autoRotate)
{
	fRuntime.Begin();
	// Unlike OnOrientationChanged, a fixed orientation turns off just the automatic rotation here;
	// the stream still learns of the change.
	fStream->DeviceOrientationChanged(orientation, autoRotate && !fRuntime.IsProperty(Runtime::kFixedOrientationProperty));
	fScene->Invalidate();
	fRuntime.End();
}

// Draws at once, outside the regular Render, so neither the render count nor the frame delta
// changes.
void Display::Blit()
{
	fRuntime.Begin();
	fScene->Invalidate();
	if (fRenderer)
	{
		fScene->Render(*fRenderer, *fSurface, nullptr);
	}
	fRuntime.End();
}

// Draws an object, or the whole stage when object is null, into a new texture and returns a paint
// the caller owns. Null comes back without a renderer, for empty bounds, for an area with nothing
// in it or for a size the texture cannot have. The renderer's viewport, frustum and target are
// saved and restored around the drawing.
BitmapPaint* Display::Capture(DisplayObject* object, const Rect* bounds, bool readPixels, bool unpremultiply,
	bool cropToScreen, const uint32_t* backgroundColor, RGBA* sampleColor)
{
	if ((bounds && (bounds->xMin >= bounds->xMax || bounds->yMin >= bounds->yMax)) || !fRenderer)
	{
		return nullptr;
	}
	Rect rect;
	if (object)
	{
		rect = object->StageBounds();
		if (bounds)
		{
			// Explicit bounds take precedence, so cropToScreen has an effect only when none are
			// given.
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
		h = std::max(std::trunc(h), 1.0f);
	}
	else
	{
		// Turns the content size into whole screen pixels, which become the texture's size.
		ContentToScreenTruncated(x, y, w, h);
	}
	// Sides the GPU cannot hold fail here rather than as an incomplete target.
	int maxSize = fRenderer->GetMaxTextureSize();
	// When the renderer reports no maximum, the limit is 2 to the 24th, up to which a float holds
	// each whole number exactly.
	float limit = maxSize > 0 ? float(maxSize) : 16777216.0f;
	// Written as a negated test so that a NaN side fails too.
	if (!(w >= 1.0f && h >= 1.0f && w <= limit && h <= limit))
	{
		return nullptr;
	}
	int32_t width = int32_t(w);
	int32_t height = int32_t(h);

	Renderer& renderer = *fRenderer;
	renderer.BeginFrame(0.1f, 0.1f, fDefaults->GetTimeTransform(), ContentScaleX(), ContentScaleY(), true);
	float view[16];
	float projection[16];
	CreateViewMatrix(0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, view);
	// Bottom is yMin: the first rows of the texture, and of what is read back, are the top.
	CreateOrthoMatrix(rect.xMin, rect.xMax, rect.yMin, rect.yMax, 0.0f, 1.0f, projection);

	// Sampling a colour needs the pixels in memory even if the caller did not ask for them.
	bool withBitmap = readPixels || sampleColor;
	TextureFilter filter = RenderTypes::Convert(RenderTypes::_TextureFilter(fDefaults->GetMagTextureFilter()));
	TextureWrap wrap = RenderTypes::Convert(RenderTypes::_TextureWrap(fDefaults->GetTextureWrapX()));
	BitmapPaint* paint = new BitmapPaint(fTextureFactory->CreateVolatile(
		uint32_t(width), uint32_t(height), kTextureFormatRGBA, filter, wrap, withBitmap));
	auto* target = new FrameBufferObject(GetAllocator(), paint->GetTexture(), nullptr);

	float savedView[16];
	float savedProjection[16];
	// Saved before the capture target is set, so the calls at the end can restore it.
	renderer.GetFrustum(savedView, savedProjection);
	int viewport[4];
	renderer.GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	FrameBufferObject* savedTarget = renderer.GetFrameBufferObject();

	renderer.SetFrameBufferObject(target);
	renderer.PushMaskCount();
	renderer.SetViewport(0, 0, width, height);
	// Starts from full transparency, so areas nothing draws on keep alpha 0.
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
		// The caller's colour wins. Otherwise the choice depends on whether pixels are read back
		// with their alpha still multiplied in.
		uint32_t background = backgroundColor ? *backgroundColor : (readPixels && !unpremultiply ? 0x00FFFFFFu : 0u);
		fDefaults->SetBackgroundColor(background);
		const Rect* savedCulling = stage.GetCullingBounds();
		Rect noCulling;
		// With neither bounds nor cropping, parts beyond the screen belong in the picture, so the
		// stage's culling is suspended.
		bool drawsOffscreen = !bounds && !cropToScreen;
		if (drawsOffscreen)
		{
			stage.SetCullingBounds(&noCulling);
		}
		fScene->DrawObject(renderer, *fSurface, *object);
		if (drawsOffscreen)
		{
			// Must happen before returning, because the stage holds a pointer to a local
			// rectangle.
			stage.SetCullingBounds(savedCulling);
		}
		// The background is shared by the display's other drawing, so the old value goes back.
		fDefaults->SetBackgroundColor(savedBackground);
	}
	renderer.PopMaskCount();
	// Ending, swapping and rendering come before the read-back, which needs the finished picture.
	renderer.EndFrame();
	renderer.Swap();
	renderer.Render();

	// CreateVolatile gives a bitmap of this class when asked for one.
	auto* bitmap = static_cast<BufferBitmap*>(paint->GetBitmap());
	// If the bitmap cannot be written, the paint is still returned but its pixels and the sample
	// colour are not filled in.
	if (withBitmap && bitmap && bitmap->WriteAccess())
	{
		renderer.CaptureFrameBuffer(*fStream, *bitmap, 0, 0, width, height);
		// Done before sampling, so a sampled colour would be the corrected one.
		if (unpremultiply)
		{
			bitmap->UndoPremultipliedAlpha();
		}
		if (sampleColor)
		{
			// The sample is the first pixel, whose four bytes are red, green, blue and alpha.
			const uint8_t* bytes = bitmap->WriteAccess();
			*sampleColor = RGBA{bytes[0], bytes[1], bytes[2], bytes[3]};
		}
	}

	renderer.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	renderer.SetFrustum(savedView, savedProjection);
	// The old target is set again before the temporary one is deleted, so the renderer is not left
	// with a dangling pointer.
	renderer.SetFrameBufferObject(savedTarget);
	delete target;
	// Makes the scene draw its next frame anew after the renderer was used for something else.
	fScene->Invalidate();
	return paint;
}

BitmapPaint* Display::CaptureScreen(bool readPixels, bool unpremultiply)
{
	return Capture(nullptr, nullptr, readPixels, unpremultiply, false, nullptr, nullptr);
}

BitmapPaint* Display::CaptureBounds(const Rect& bounds, bool readPixels, bool unpremultiply)
{
	return Capture(nullptr, &bounds, readPixels, unpremultiply, false, nullptr, nullptr);
}

BitmapPaint* Display::CaptureObject(DisplayObject& object, bool readPixels, bool unpremultiply, bool cropToScreen)
{
	return Capture(&object, nullptr, readPixels, unpremultiply, cropToScreen, nullptr, nullptr);
}

// Pixels are always read back here, since saving needs them in memory.
BitmapPaint* Display::CaptureForSave(
	DisplayObject& object, bool cropToScreen, bool unpremultiply, const uint32_t* backgroundColor)
{
	return Capture(&object, nullptr, true, unpremultiply, cropToScreen, backgroundColor, nullptr);
}

void Display::ColorSample(float x, float y, RGBA& color)
{
	// A unit square around the point: (10, 20) gives 9.5 to 10.5 and 19.5 to 20.5.
	Rect bounds(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f);
	// The paint is not needed once the colour is copied. On failure it is null and color keeps its
	// old value.
	delete Capture(nullptr, &bounds, true, false, false, nullptr, &color);
}

// Keeps a registry table of the functions whose names begin with "new". The array must end with a
// null name, and calls after the first have no effect until Teardown clears the reference.
void Display::StoreConstructors(lua_State* L, const luaL_Reg* functions, void* context)
{
	if (!L || !functions || fConstructorsRef != LUA_NOREF)
	{
		return;
	}
	lua_newtable(L);
	for (const luaL_Reg* entry = functions; entry->name; ++entry)
	{
		if (entry->func && std::strncmp(entry->name, "new", 3) == 0)
		{
			// Each function gets two upvalues: the context pointer and a nil.
			lua_pushlightuserdata(L, context);
			lua_pushnil(L);
			lua_pushcclosure(L, entry->func, 2);
			lua_setfield(L, -2, entry->name);
		}
	}
	fConstructorsRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

// On true the table is on top of the stack; on false nothing was pushed.
bool Display::PushConstructors(lua_State* L) const
{
	if (!L || fConstructorsRef == LUA_NOREF)
	{
		return false;
	}
	lua_rawgeti(L, LUA_REGISTRYINDEX, fConstructorsRef);
	return true;
}

// Brings the stream in line with a resized window: pixel size first, then the content size where
// the mode follows the window, and the content scale last because it depends on both.
void Display::WindowSizeChanged()
{
	if (!fStream->IsInitialized())
	{
		return;
	}
	fRuntime.Begin();
	fStream->SetPixelSize(fSurface->Width(), fSurface->Height());
	int32_t w = fSurface->ScaledWidth();
	int32_t h = fSurface->ScaledHeight();
	bool landscape = GLRenderingStream::IsLandscape(fSurface->GetOrientation());
	if (landscape)
	{
		// Sides are swapped for a landscape surface, so 1920 by 1080 is passed on as 1080 by 1920.
		std::swap(w, h);
	}
	// In the other modes the configured content size stays, and just its scale changes.
	if (fStream->GetScaleMode() == GLRenderingStream::kAdaptive || fStream->GetScaleMode() == GLRenderingStream::kNone)
	{
		bool adaptive = fStream->GetScaleMode() == GLRenderingStream::kAdaptive;
		int32_t cw = adaptive ? fSurface->AdaptiveWidth() : fSurface->ScaledWidth();
		int32_t ch = adaptive ? fSurface->AdaptiveHeight() : fSurface->ScaledHeight();
		if (landscape)
		{
			std::swap(cw, ch);
		}
		fStream->SetContentSize(cw, ch);
	}
	fStream->UpdateContentScale(float(w), float(h));
	fRuntime.End();
}

void Display::SetDrawMode(uint8_t mode)
{
	// Modes above kDebugDrawMode are ignored, without a redraw.
	if (mode <= kDebugDrawMode)
	{
		fDrawMode = mode;
		fScene->Invalidate();
	}
}

// The reference is to whichever stage is current, so do not keep it across a stage change.
StageObject& Display::GetStage() const
{
	return fScene->GetCurrentStage();
}

StageObject& Display::GetOffscreenStage() const
{
	return fScene->GetOffscreenStage();
}

StageObject& Display::GetOverlay() const
{
	return fScene->GetOverlay();
}

StageObject& Display::GetOrphanage() const
{
	return fScene->GetOrphanage();
}

StageObject& Display::GetReserveStage() const
{
	return fScene->GetReserveStage();
}

Vyr_Allocator* Display::GetAllocator() const
{
	return fRuntime.GetAllocator();
}

lua_State* Display::GetLuaState() const
{
	return fRuntime.L();
}

double Display::GetElapsedMS() const
{
	return fRuntime.GetElapsedMS();
}

int Display::ContentWidth() const
{
	return fStream->ContentWidth();
}

int Display::ContentHeight() const
{
	return fStream->ContentHeight();
}

int Display::ScreenContentWidth() const
{
	return fStream->ScreenContentWidth();
}

int Display::ScreenContentHeight() const
{
	return fStream->ScreenContentHeight();
}

// The smaller of screen and content: a 360-unit screen with 320 units of content gives 320.
float Display::ViewableContentWidth() const
{
	return std::min(float(ScreenContentWidth()), float(ContentWidth()));
}

float Display::ViewableContentHeight() const
{
	return std::min(float(ScreenContentHeight()), float(ContentHeight()));
}

float Display::ActualContentWidth() const
{
	return fStream->ActualContentWidth();
}

float Display::ActualContentHeight() const
{
	return fStream->ActualContentHeight();
}

int Display::WindowWidth() const
{
	return fSurface->Width();
}

int Display::WindowHeight() const
{
	return fSurface->Height();
}

int Display::ScaledWidth() const
{
	return fSurface->ScaledWidth();
}

int Display::ScaledHeight() const
{
	return fSurface->ScaledHeight();
}

int Display::DeviceWidth() const
{
	return fSurface->DeviceWidth();
}

int Display::DeviceHeight() const
{
	return fSurface->DeviceHeight();
}

// The default window takes the full device size.
float Display::GetDefaultWindowWidth() const
{
	return float(fSurface->DeviceWidth());
}

float Display::GetDefaultWindowHeight() const
{
	return float(fSurface->DeviceHeight());
}

int Display::ScreenPixelWidth() const
{
	return fStream->ScreenPixelWidth();
}

int Display::ScreenPixelHeight() const
{
	return fStream->ScreenPixelHeight();
}

float Display::ContentScaleX() const
{
	return fStream->GetSx();
}

float Display::ContentScaleY() const
{
	return fStream->GetSy();
}

float Display::ScreenOriginX() const
{
	return fStream->GetXOrigin();
}

float Display::ScreenOriginY() const
{
	return fStream->GetYOrigin();
}

uint8_t Display::GetScaleMode() const
{
	return fStream->GetScaleMode();
}

void Display::SetScaleMode(uint8_t mode, float screenWidth, float screenHeight)
{
	fStream->SetScaleMode(mode, screenWidth, screenHeight);
}

void Display::GetContentRect(Rect& rect) const
{
	rect = Rect(0, 0, float(ContentWidth()), float(ContentHeight()));
}

const Rect& Display::GetScreenContentBounds() const
{
	return fStream->GetScreenContentBounds();
}

int Display::GetLaunchOrientation() const
{
	return fStream->GetLaunchOrientation();
}

int Display::GetCurrentOrientation() const
{
	return fStream->GetOrientation();
}

int Display::GetSurfaceOrientation() const
{
	return fStream->GetSurfaceOrientation();
}

int Display::GetRelativeOrientation() const
{
	return fStream->GetRelativeOrientation();
}

uint64_t Display::GetElapsedTime() const
{
	return fRuntime.GetElapsedTime();
}

// The renderer queries here answer 0, null or false while there is no renderer.
int Display::GetMaxTextureSize() const
{
	return fRenderer ? fRenderer->GetMaxTextureSize() : 0;
}

const char* Display::GetGlString(const char* name) const
{
	return fRenderer ? fRenderer->GetGlString(name) : nullptr;
}

bool Display::GetGpuSupportsHighPrecisionFragmentShaders() const
{
	return fRenderer && fRenderer->GetGpuSupportsHighPrecisionFragmentShaders();
}

int Display::GetMaxUniformVectorsCount() const
{
	return fRenderer ? fRenderer->GetMaxUniformVectorsCount() : 0;
}

int Display::GetMaxVertexTextureUnits() const
{
	return fRenderer ? fRenderer->GetMaxVertexTextureUnits() : 0;
}

// canScale may be null; without a renderer it is set to false so the caller does not read an unset
// value.
bool Display::HasFramebufferBlit(bool* canScale) const
{
	if (!fRenderer)
	{
		if (canScale)
		{
			*canScale = false;
		}
		return false;
	}
	return fRenderer->HasFramebufferBlit(canScale);
}

void Display::GetVertexAttributes(VertexAttributeSupport& support) const
{
	if (fRenderer)
	{
		fRenderer->GetVertexAttributes(support);
	}
	else
	{
		// Resets the caller's structure, so no old values remain without a renderer.
		support = VertexAttributeSupport();
	}
}

void Display::SetWireframeEnabled(bool enabled)
{
	if (fRenderer)
	{
		fRenderer->SetWireframeEnabled(enabled);
	}
}

// Computes content units per device pixel. For 320 by 480 content on a 640 by 1136 device,
// letterbox gives 320 / 640 = 0.5 and zoomEven 480 / 1136, about 0.42.
void Display::CalculateDeviceContentScale(float& sx, float& sy) const
{
	float contentWidth = float(ContentWidth());
	float contentHeight = float(ContentHeight());
	float width = float(int(fSurface->DeviceWidth()));
	float height = float(int(fSurface->DeviceHeight()));
	// The device size is turned when the stream is landscape but the surface is not, so both sides
	// of the ratio use the same orientation.
	if (GLRenderingStream::IsLandscape(fStream->GetOrientation()) &&
		!GLRenderingStream::IsLandscape(fSurface->GetOrientation()))
	{
		std::swap(width, height);
	}
	sx = sy = 1;
	// Both factors stay 1 when a division below would have no usable divisor.
	if (width <= 0 || height <= 0 || contentHeight <= 0)
	{
		return;
	}
	// Compares shapes to choose the side that limits the fit; the two uniform modes choose
	// opposite sides.
	bool wider = width / height > contentWidth / contentHeight;
	switch (GetScaleMode())
	{
	case GLRenderingStream::kZoomEven:
		sx = sy = wider ? contentWidth / width : contentHeight / height;
		break;
	case GLRenderingStream::kLetterbox:
		sx = sy = wider ? contentHeight / height : contentWidth / width;
		break;
	case GLRenderingStream::kNone:
	case GLRenderingStream::kZoomStretch:
	case GLRenderingStream::kAdaptive:
		// These modes scale each axis separately, so the picture may be stretched.
		sx = contentWidth / width;
		sy = contentHeight / height;
		break;
	default:
		break;
	}
}

// Builds matrices that map content units to clip space, with x from -1 at the left to 1 at the
// right and y from 1 at the top to -1 at the bottom. Translations sit in elements 12 to 14.
void Display::GetViewProjectionMatrices(float view[16], float projection[16]) const
{
	for (int i = 0; i < 16; ++i)
	{
		// Indices 0, 5, 10 and 15 form the diagonal, giving an identity matrix.
		view[i] = (i % 5 == 0) ? 1.0f : 0.0f;
		projection[i] = 0.0f;
	}
	view[14] = -0.5f;
	float w = float(ScreenContentWidth());
	float h = float(ScreenContentHeight());
	if (w <= 0 || h <= 0)
	{
		// An empty screen would divide by zero below, so a unit size is used.
		w = h = 1;
	}
	projection[0] = 2.0f / w;
	projection[5] = -2.0f / h;
	projection[10] = -2.0f;
	projection[12] = -1.0f;
	projection[13] = 1.0f;
	projection[14] = -1.0f;
	projection[15] = 1.0f;
	// Moves content (0, 0) to where the alignment put it.
	float ox = ScreenOriginX();
	float oy = ScreenOriginY();
	// With a 360-unit screen and an origin of 20, element 12 becomes -1 + 40 / 360, about -0.89.
	projection[12] += projection[0] * ox;
	projection[13] += projection[5] * oy;
}

void Display::ContentToScreen(float& x, float& y, float& w, float& h) const
{
	fStream->ContentToScreen(x, y, w, h);
}

void Display::ContentToScreen(float& x, float& y) const
{
	// A point has no size, so zeros go in and the converted size is dropped.
	float w = 0;
	float h = 0;
	fStream->ContentToScreen(x, y, w, h);
}

void Display::ContentToScreen(int32_t& x, int32_t& y) const
{
	int32_t w = 0;
	int32_t h = 0;
	fStream->ContentToScreen(x, y, w, h);
}

void Display::ContentToScreen(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const
{
	fStream->ContentToScreen(x, y, w, h);
}

void Display::ContentToScreenTruncated(float& x, float& y, float& w, float& h) const
{
	fStream->ContentToScreenTruncated(x, y, w, h);
}

void Display::ContentToPixels(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const
{
	fStream->ContentToPixels(x, y, w, h);
}

// Returns false at a scale of 1 on both axes or without suffixes; threshold is then not written. A
// content scale of 0.5 gives a threshold of 2.
bool Display::GetImageSuffixThreshold(float& threshold) const
{
	float sx = ContentScaleX();
	float sy = ContentScaleY();
	if ((std::fabs(sx - 1) < FLT_EPSILON && std::fabs(sy - 1) < FLT_EPSILON) || fImageSuffixes.empty())
	{
		return false;
	}
	// Device pixels per content unit; only the x factor counts.
	threshold = 1.0f / ((sx + sx) * 0.5f);
	return true;
}

// Leaves a non-empty out as it is. Otherwise it takes the largest configured scale not above the
// threshold: with 1.5 and 3 configured, a threshold of 2 picks 1.5.
void Display::GetImageSuffix(std::string& out) const
{
	float threshold = 0;
	if (!out.empty() || !GetImageSuffixThreshold(threshold))
	{
		return;
	}
	for (size_t i = fImageSuffixes.size(); i > 0; --i)
	{
		if (threshold >= fImageSuffixes[i - 1].first)
		{
			out = fImageSuffixes[i - 1].second;
			return;
		}
	}
}

// Finds the best suffixed variant of an image that exists on disk. Unlike GetImageSuffix, it goes
// on to smaller scales when a file is missing. On false, out is unchanged.
bool Display::GetImageFilename(const char* filename, int directoryKind, std::string& out) const
{
	float threshold = 0;
	const char* dot = filename ? std::strrchr(filename, '.') : nullptr;
	if (!dot || !GetLuaState() || !GetImageSuffixThreshold(threshold))
	{
		return false;
	}
	std::string stem(filename, size_t(dot - filename));
	for (size_t i = fImageSuffixes.size(); i > 0; --i)
	{
		if (threshold < fImageSuffixes[i - 1].first)
		{
			continue;
		}
		std::string candidate = stem + fImageSuffixes[i - 1].second + dot;
		String path(GetAllocator());
		fRuntime.GetPlatform().PathForFile(candidate.c_str(), directoryKind, MPlatform::kTestFileExists, path);
		if (path.GetString())
		{
			// The caller gets the candidate name, not the resolved path.
			out = candidate;
			return true;
		}
	}
	return false;
}

// Pushes an array of pairs, scale first and suffix second, in ascending order of scale. On false
// nothing is pushed.
bool Display::PushImageSuffixTable(lua_State* L) const
{
	if (fImageSuffixes.empty())
	{
		return false;
	}
	lua_createtable(L, int(fImageSuffixes.size()), 0);
	for (size_t i = 0; i < fImageSuffixes.size(); ++i)
	{
		lua_createtable(L, 2, 0);
		lua_pushnumber(L, fImageSuffixes[i].first);
		lua_rawseti(L, -2, 1);
		lua_pushstring(L, fImageSuffixes[i].second.c_str());
		lua_rawseti(L, -2, 2);
		lua_rawseti(L, -2, int(i + 1));
	}
	return true;
}

} // namespace Vyr
