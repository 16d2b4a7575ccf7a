// Vyr::Display: content scaling, the frame's update and render pass, GPU resources and
// orientation. Its Lua side is Vyr_DisplayLua.cpp; captures are Vyr_DisplayCaptures.cpp.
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

// The texture factory and the scene receive this display while it is still being built. The scene
// is made in the body, after every member in the list has a value.
Display::Display(MRuntime& runtime) :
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
	fScene = new Scene(runtime.GetAllocator(), *this);
	// A platform without a screen surface gets a detached one, so the size and orientation methods
	// can use fSurface without a null check.
	if (!fSurface)
	{
		fSurface = new DetachedSurface();
	}
}

Display::~Display()
{
	fTextureFactory->ReleaseByType(4);
	delete fSurface;
	delete fStream;
	delete fScene;
	delete fProfiling;
	delete fTextureFactory;
	delete fSpritePlayer;
	// The shader factory was given its host by reference, so it goes before the host does.
	delete fShaderFactory;
	delete fShaderFactoryHost;
	delete fColorProgram;
	delete fRenderer;
	delete fDefaults;
}

bool Display::Initialize(lua_State* L, int configIndex, int orientation, const char* backend, void* backendParameter)
{
	// The stream is asked as well because a display without a renderer leaves fRenderer null; the
	// renderer alone would not reveal an earlier call.
	if (fRenderer || fStream->IsInitialized())
	{
		return false;
	}
	// With no factory set, or one that returns null, set-up goes on without a renderer: the stream
	// still scales content, and the methods that need a renderer test for it.
	if (fRendererFactory)
	{
		fRenderer = fRendererFactory(GetAllocator(), backend, backendParameter);
	}
	if (fRenderer)
	{
		fRenderer->Initialize();
		fRenderer->SetCPUResourceObserver(new CPUResourceObserver());
		fColorProgram = NewColorProgram(GetAllocator());
		// Asked only after the renderer's Initialize.
		fDefaults->SetHighPrecisionTime(fRenderer->GetGpuSupportsHighPrecisionFragmentShaders());
	}
	ProgramHeader header;
	// A null state or an index below 1 skips the config, and the program header keeps its
	// defaults.
	if (L && configIndex >= 1)
	{
		ReadConfig(L, configIndex, header);
		fScene->GetCurrentStage().SetV1Compatibility(fDefaults->IsV1Compatibility());
	}
	fStream->Initialize(*fSurface, orientation);
	if (fRenderer)
	{
		// Comes last because the shader factory takes the header that ReadConfig may have filled.
		// The host is made first, since the factory is built on it.
		fShaderFactoryHost = new DisplayShaderFactoryHost(*this);
		fShaderFactory = new ShaderFactory(*fShaderFactoryHost, header, backend ? backend : "glBackend");
	}
	return true;
}

void Display::RefreshStream()
{
	RuntimeGuard guard(fRuntime);
	fStream->Refresh();
}

void Display::Update()
{
	ProfilingScope profile(*fProfiling, Profiling::kUpdateProfile);
	profile.Add("Display::Update Begin");
	lua_State* L = fRuntime.L();
	// Sprites advance before the frame event, so its listeners run after this frame's sprite step.
	// The time is cut to whole milliseconds.
	fSpritePlayer->Run(L, uint64_t(fRuntime.GetElapsedMS()));
	profile.Add("Run sprite player");
	fScene->QueueUpdatables();
	profile.Add("Queue updatables");
	if (fFrameDelegate)
	{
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

void Display::Render()
{
	++fRenderCount;
	ProfilingScope profile(*fProfiling, Profiling::kRenderProfile);
	profile.Add("Display::Render Begin");
	uint64_t now = fRuntime.GetElapsedTime();
	// Seconds between two calls of Render; a gap of 16 ms gives 0.016. The first call measures
	// from the display's construction, where fLastRenderTime was set.
	fDeltaSeconds = float(Vyr_AbsoluteToMilliseconds(now - fLastRenderTime)) / 1000.0f;
	fLastRenderTime = now;
	if (fRenderer)
	{
		fScene->Render(*fRenderer, *fSurface, &profile);
	}
	else
	{
		// Nothing can be drawn without a renderer, but the scene's Collect still has to run each
		// frame.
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
	// A call that arrives while ReleaseChildren is still running returns at once, so the orphanage
	// is never walked by two nested passes. Without a Lua state nothing is released and the
	// orphans stay where they are.
	if (fCollectingOrphans || !L)
	{
		return;
	}
	fCollectingOrphans = true;
	fScene->GetOrphanage().ReleaseChildren(L, *fScene);
	fCollectingOrphans = false;
}

void Display::Orphan(lua_State* L, DisplayObject& object)
{
	GroupObject* parent = object.GetParent();
	// An object being released goes with its tree; taken out now, nothing would delete it.
	if (!parent || object.IsProperty(DisplayObject::kIsBeingReleased))
	{
		return;
	}
	// Focus is cleared while the object still has its parent. The parent pointer was saved above
	// because RemovedFromParent needs it after the removal.
	fScene->ClearFocus(&object);
	parent->Remove(parent->Find(&object));
	object.RemovedFromParent(L, parent);
	// An object in the hit list is still in use by event delivery. CollectOrphans empties only the
	// orphanage, so the reserve stage keeps such an object out of its reach.
	StageObject& holder = object.IsProperty(DisplayObject::kIsInHitList) ? GetReserveStage() : GetOrphanage();
	holder.Insert(-1, &object, false);
	object.ReleaseExtensions();
	object.OnBecameOffscreen();
}

void Display::Teardown()
{
	// Orphans are released first, while the Lua state is still open, then the plug-in textures are
	// torn down, and the stored constructors go last.
	lua_State* L = GetLuaState();
	CollectOrphans(L);
	TeardownExternalTextures();
	ReleaseConstructors(L);
}

void Display::TeardownExternalTextures()
{
	fTextureFactory->TeardownExternals();
}

void Display::ReleaseGPUResources()
{
	if (fRenderer)
	{
		// A frame may still be replaying on the GL thread.
		if (fSurface)
		{
			fSurface->WillRender();
		}
		fRenderer->ReleaseGPUResources();
	}
}

void Display::ResetGPUResources()
{
	ReleaseGPUResources();
	if (fRenderer)
	{
		// This starts only the renderer again, not the display: the colour program, shader factory
		// and config values made by Display::Initialize stay in place.
		fRenderer->Initialize();
	}
	// Every object rebuilds what it gave the renderer.
	GetStage().Invalidate(DisplayObject::kRenderDirtyMask);
}

void Display::OnOrientationChanged(int orientation)
{
	if (fRuntime.IsProperty(MRuntime::kFixedOrientationProperty))
	{
		return;
	}
	fStream->SetOrientation(orientation);
	fScene->Invalidate();
}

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
	fStream->SetContentSize(width, height);
	RestartWithCurrentOrientation();
}

bool Display::HasWindowSizeChanged() const
{
	return fStream->GetSurfaceWidth() != fSurface->ScaledWidth() ||
		fStream->GetSurfaceHeight() != fSurface->ScaledHeight();
}

void Display::SetOrientationWithFlag(int orientation, bool autoRotate)
{
	fRuntime.Begin();
	// Unlike in OnOrientationChanged, a fixed orientation does not drop the call; it only turns
	// the auto-rotate flag off, and the stream still hears of the turn.
	fStream->DeviceOrientationChanged(orientation, autoRotate && !fRuntime.IsProperty(MRuntime::kFixedOrientationProperty));
	fScene->Invalidate();
	fRuntime.End();
}

void Display::Blit()
{
	// Begin and End bracket the work because it runs outside the frame. The scene is rendered
	// directly rather than through Render, so the render count and the frame's delta time are left
	// alone.
	fRuntime.Begin();
	fScene->Invalidate();
	if (fRenderer)
	{
		fScene->Render(*fRenderer, *fSurface, nullptr);
	}
	fRuntime.End();
}

void Display::WindowSizeChanged()
{
	// Before Initialize the stream has no scaling to bring up to date.
	if (!fStream->IsInitialized())
	{
		return;
	}
	fRuntime.Begin();
	fStream->SetPixelSize(fSurface->Width(), fSurface->Height());
	int32_t w = fSurface->ScaledWidth();
	int32_t h = fSurface->ScaledHeight();
	bool landscape = GLRenderingStream::IsLandscape(fSurface->GetOrientation());
	// In landscape the sides are exchanged before the stream sees them: a surface of 1920 by 1080
	// is passed on as 1080 by 1920.
	if (landscape)
	{
		std::swap(w, h);
	}
	// In these two modes the content size follows the surface, so it is taken anew here. The other
	// modes keep their content size and only have the scale updated.
	if (fStream->GetScaleMode() == GLRenderingStream::kAdaptive || fStream->GetScaleMode() == GLRenderingStream::kNone)
	{
		bool adaptive = fStream->GetScaleMode() == GLRenderingStream::kAdaptive;
		int32_t cw = adaptive ? fSurface->AdaptiveWidth() : fSurface->ScaledWidth();
		int32_t ch = adaptive ? fSurface->AdaptiveHeight() : fSurface->ScaledHeight();
		if (landscape)
		{
			// The content size needs the same exchange as w and h, or the two would disagree about
			// which side is the width.
			std::swap(cw, ch);
		}
		fStream->SetContentSize(cw, ch);
	}
	fStream->UpdateContentScale(float(w), float(h));
	fRuntime.End();
}

void Display::SetDrawMode(uint8_t mode)
{
	// kDebugDrawMode is the last mode. A larger value, such as 5, keeps the current mode and does
	// not invalidate the scene.
	if (mode <= kDebugDrawMode)
	{
		fDrawMode = mode;
		fScene->Invalidate();
	}
}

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

float Display::ViewableContentWidth() const
{
	// The smaller of the two counts: content 360 wide on a screen showing 320 units gives 320,
	// while a screen showing 400 gives 360.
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

bool Display::HasFramebufferBlit(bool* canScale) const
{
	if (!fRenderer)
	{
		// canScale is optional; TextureResourceCapture, for one, passes null.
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
		// Resets the caller's struct, so no values from earlier use remain in it.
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

// Gives content units per device pixel, worked out from the device's size rather than read from
// the stream's current scale.
void Display::CalculateDeviceContentScale(float& sx, float& sy) const
{
	float contentWidth = float(ContentWidth());
	float contentHeight = float(ContentHeight());
	float width = float(int(fSurface->DeviceWidth()));
	float height = float(int(fSurface->DeviceHeight()));
	// The device size is turned only when the content lies in landscape and the surface does not;
	// otherwise the sides already match.
	if (GLRenderingStream::IsLandscape(fStream->GetOrientation()) &&
		!GLRenderingStream::IsLandscape(fSurface->GetOrientation()))
	{
		std::swap(width, height);
	}
	// A scale of 1 is the answer for an unknown mode, and for a size that is zero or negative and
	// so cannot be divided by.
	sx = sy = 1;
	if (width <= 0 || height <= 0 || contentHeight <= 0)
	{
		return;
	}
	bool wider = width / height > contentWidth / contentHeight;
	switch (GetScaleMode())
	{
	case GLRenderingStream::kZoomEven:
		// Fills the screen and lets content run over the edge. Content 320x480 on a 640x1136
		// device is not wider, so the scale is 480 / 1136, about 0.42, and only some 270 of the
		// 320 units fit across.
		sx = sy = wider ? contentWidth / width : contentHeight / height;
		break;
	case GLRenderingStream::kLetterbox:
		// Takes the opposite side, so all content fits and margins remain. The same sizes give 320
		// / 640 = 0.5, and the device then spans 568 units in height for 480 of content.
		sx = sy = wider ? contentHeight / height : contentWidth / width;
		break;
	case GLRenderingStream::kNone:
	case GLRenderingStream::kZoomStretch:
	case GLRenderingStream::kAdaptive:
		// Each axis is scaled on its own, so the proportions of the content may change.
		sx = contentWidth / width;
		sy = contentHeight / height;
		break;
	default:
		break;
	}
}

void Display::GetViewProjectionMatrices(float view[16], float projection[16]) const
{
	for (int i = 0; i < 16; ++i)
	{
		// The matrices are stored column by column: every fifth element is on the diagonal, and
		// elements 12 to 14 hold the translation.
		view[i] = (i % 5 == 0) ? 1.0f : 0.0f;
		projection[i] = 0.0f;
	}
	view[14] = -0.5f;
	float w = float(ScreenContentWidth());
	float h = float(ScreenContentHeight());
	if (w <= 0 || h <= 0)
	{
		// Keeps the divisions below defined while the stream has no usable size.
		w = h = 1;
	}
	// Maps x from 0..w to -1..1 and y from 0..h to 1..-1, so content y grows downwards. Content at
	// z 0 is moved to -0.5 by the view and lands at -2 * -0.5 - 1 = 0, the middle of the clip
	// range.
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
	// The origin is in content units, so it is scaled like any position. With w 360 and ox 20,
	// content x 0 lands at -1 + 40 / 360, about -0.89, which is 20 units in from the left edge.
	projection[12] += projection[0] * ox;
	projection[13] += projection[5] * oy;
}

void Display::ContentToScreen(float& x, float& y, float& w, float& h) const
{
	fStream->ContentToScreen(x, y, w, h);
}

void Display::ContentToScreen(float& x, float& y) const
{
	// A point is converted as a rectangle without size, and the resulting width and height are
	// dropped.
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

bool Display::GetImageSuffixThreshold(float& threshold) const
{
	// The scale is content units per pixel, so the threshold is its inverse: 0.5 gives 2. Suffixes
	// are ruled out only when both axes are within FLT_EPSILON of 1, or when the list is empty.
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

void Display::GetImageSuffix(std::string& out) const
{
	float threshold = 0;
	// A suffix the caller already holds is kept.
	if (!out.empty() || !GetImageSuffixThreshold(threshold))
	{
		return;
	}
	// Walks from the last entry back and takes the first one the threshold reaches, which is the
	// largest only while the list ascends by scale. With scales 1.5, 2 and 4 and a threshold of
	// 2.5, 4 is passed over and 2 is chosen. The index runs one ahead because size_t cannot go
	// below zero.
	for (size_t i = fImageSuffixes.size(); i > 0; --i)
	{
		if (threshold >= fImageSuffixes[i - 1].first)
		{
			out = fImageSuffixes[i - 1].second;
			return;
		}
	}
}

bool Display::GetImageFilename(const char* filename, int directoryKind, std::string& out) const
{
	float threshold = 0;
	// The last dot marks the extension; a null name, or one without a dot, has no suffixed form.
	const char* dot = filename ? std::strrchr(filename, '.') : nullptr;
	if (!dot || !GetLuaState() || !GetImageSuffixThreshold(threshold))
	{
		return false;
	}
	std::string stem(filename, size_t(dot - filename));
	// Unlike GetImageSuffix, this goes on to smaller scales when the file for a larger one is
	// missing.
	for (size_t i = fImageSuffixes.size(); i > 0; --i)
	{
		if (threshold < fImageSuffixes[i - 1].first)
		{
			continue;
		}
		std::string candidate = stem + fImageSuffixes[i - 1].second + dot;
		String path(GetAllocator());
		fRuntime.GetPlatform().PathForFile(candidate.c_str(), directoryKind, MPlatform::kTestFileExists, path);
		// The path stays null when the existence test fails, and the next smaller scale is tried.
		// On success out receives the suffixed name, not the full path.
		if (path.GetString())
		{
			out = candidate;
			return true;
		}
	}
	return false;
}

} // namespace Vyr
