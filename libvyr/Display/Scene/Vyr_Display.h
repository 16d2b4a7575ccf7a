// Vyr::Display: the runtime's window onto drawing. It owns the renderer, the scene, the
// rendering stream with the content scaling of config.lua and the display defaults, runs
// the per-frame update and hands each frame to the scene's render pass.
#pragma once

#include "Core/Vyr_Allocator.h"
#include "Core/Vyr_Rect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct lua_State;
struct luaL_Reg;

namespace Vyr
{

class BitmapPaint;
class DisplayDefaults;
class DisplayObject;
class GLRenderingStream;
class MShaderFactoryHost;
class MFrameDelegate;
class PlatformSurface;
class Profiling;
class Program;
class ProgramHeader;
class Renderer;
class MRuntime;
class Scene;
class ShaderFactory;
class SpritePlayer;
class StageObject;
class TextureFactory;
struct RGBA;
struct VertexAttributeSupport;

class Display
{
public:
	enum DrawMode : uint8_t
	{
		kForceRenderDrawMode = 0,
		kNormalDrawMode,
		kWireframeDrawMode,
		kHybridDrawMode,
		kDebugDrawMode,
	};

	// Makes the renderer of the chosen back end; null when it cannot.
	using RendererFactory = Renderer* (*)(Vyr_Allocator* allocator, const char* backend, void* parameter);

	explicit Display(MRuntime& runtime);
	~Display();

	Display(const Display&) = delete;
	Display& operator=(const Display&) = delete;

	// Before Initialize: the back end that Initialize makes its renderer with.
	void SetRendererFactory(RendererFactory factory) { fRendererFactory = factory; }

	// Reads the content table at configIndex and makes the renderer; true the first time.
	bool Initialize(lua_State* L, int configIndex, int orientation, const char* backend, void* backendParameter);
	// The run loop begins: the stream's margins are brought up to date.
	void WillBeginRunLoop() { RefreshStream(); }
	void RefreshStream();
	// The frame delegate's hook, then "enterFrame", then "lateUpdate".
	void Update();
	void Render();
	void Invalidate();
	void CollectOrphans(lua_State* L);
	// Takes the object out of its group as a script's removal does: its focus is cleared and
	// it waits in the orphanage, or in the reserve stage while it receives an event.
	void Orphan(lua_State* L, DisplayObject& object);
	// The Lua state is about to close: drops what the display keeps in it.
	void Teardown();
	// Plug-in textures let go of their plug-ins; the runtime's shutdown runs it through Teardown.
	void TeardownExternalTextures();
	// Every GPU resource is given up; each is made again when next used.
	void ReleaseGPUResources();
	// The rendering context was lost: GPU resources are given up and the renderer starts afresh.
	void ResetGPUResources();
	// The device turned (ignored while the runtime keeps a fixed content orientation).
	void OnOrientationChanged(int orientation);
	void Restart(int orientation);
	void RestartWithCurrentOrientation();
	void SetContentSizeAndRestart(int32_t width, int32_t height);
	void WindowSizeChanged();
	// True when the surface's size no longer matches the screen size the stream scaled for.
	bool HasWindowSizeChanged() const;
	// The device turned; the platform calls this outside the frame.
	void SetOrientationWithFlag(int orientation, bool autoRotate);
	// Draws the scene now, outside the frame.
	void Blit();

	// Draws the object, or the whole stage, into a new texture of the rectangle that the
	// object's bounds, the given bounds and the screen leave; null when that is empty. The
	// caller owns the paint. A background colour (packed, red lowest) replaces the clear of
	// an object's capture; a sample colour gets the first pixel read back.
	BitmapPaint* Capture(DisplayObject* object, const Rect* bounds, bool readPixels, bool unpremultiply,
		bool cropToScreen, const uint32_t* backgroundColor, RGBA* sampleColor);
	BitmapPaint* CaptureScreen(bool readPixels, bool unpremultiply);
	BitmapPaint* CaptureBounds(const Rect& bounds, bool readPixels, bool unpremultiply);
	BitmapPaint* CaptureObject(DisplayObject& object, bool readPixels, bool unpremultiply, bool cropToScreen);
	BitmapPaint* CaptureForSave(DisplayObject& object, bool cropToScreen, bool unpremultiply, const uint32_t* backgroundColor);
	// The colour drawn at content point (x, y); color is left as it was when none could be read.
	void ColorSample(float x, float y, RGBA& color);

	// Keeps closures of the display library's "new…" functions for plug-ins; made once.
	void StoreConstructors(lua_State* L, const luaL_Reg* functions, void* context);
	// Pushes that table; false with nothing pushed when there is none.
	bool PushConstructors(lua_State* L) const;

	// The extension interface's allocator for the next display-library constructor, which
	// takes it (leaving the slot empty) before making its object.
	void SetPendingObjectFactory(void* factory) { fPendingObjectFactory = factory; }
	void* TakePendingObjectFactory()
	{
		void* factory = fPendingObjectFactory;
		fPendingObjectFactory = nullptr;
		return factory;
	}

	void SetFrameDelegate(MFrameDelegate* delegate) { fFrameDelegate = delegate; }
	void SetMultisample(bool multisample) { fMultisample = multisample; }
	bool IsMultisample() const { return fMultisample; }
	uint8_t GetDrawMode() const { return fDrawMode; }
	void SetDrawMode(uint8_t mode);
	uint32_t GetRenderCount() const { return fRenderCount; }

	StageObject& GetStage() const;
	StageObject& GetOffscreenStage() const;
	StageObject& GetOverlay() const;
	StageObject& GetOrphanage() const;
	StageObject& GetReserveStage() const;
	Scene& GetScene() const { return *fScene; }
	Renderer* GetRenderer() const { return fRenderer; }
	// The effect factory; null without a renderer.
	ShaderFactory* GetShaderFactory() const { return fShaderFactory; }
	// The program of untextured fills; null without a renderer.
	Program* GetColorProgram() const { return fColorProgram; }
	TextureFactory& GetTextureFactory() const { return *fTextureFactory; }
	SpritePlayer& GetSpritePlayer() const { return *fSpritePlayer; }
	MRuntime& GetRuntime() const { return fRuntime; }
	Profiling& GetProfiling() const { return *fProfiling; }
	DisplayDefaults& GetDefaults() const { return *fDefaults; }
	GLRenderingStream& GetStream() const { return *fStream; }
	PlatformSurface& GetSurface() const { return *fSurface; }
	Vyr_Allocator* GetAllocator() const;
	lua_State* GetLuaState() const;
	double GetElapsedMS() const;
	float GetDeltaSeconds() const { return fDeltaSeconds; }

	int ContentWidth() const;
	int ContentHeight() const;
	int ScreenContentWidth() const;
	int ScreenContentHeight() const;
	float ViewableContentWidth() const;
	float ViewableContentHeight() const;
	float ActualContentWidth() const;
	float ActualContentHeight() const;
	int WindowWidth() const;
	int WindowHeight() const;
	int ScaledWidth() const;
	int ScaledHeight() const;
	int DeviceWidth() const;
	int DeviceHeight() const;
	float GetDefaultWindowWidth() const;
	float GetDefaultWindowHeight() const;
	int ScreenPixelWidth() const;
	int ScreenPixelHeight() const;
	float ContentScaleX() const;
	float ContentScaleY() const;
	float ScreenOriginX() const;
	float ScreenOriginY() const;
	uint8_t GetScaleMode() const;
	void SetScaleMode(uint8_t mode, float screenWidth, float screenHeight);
	void GetContentRect(Rect& rect) const;
	const Rect& GetScreenContentBounds() const;
	void CalculateDeviceContentScale(float& sx, float& sy) const;
	void GetViewProjectionMatrices(float view[16], float projection[16]) const;
	void ContentToScreen(float& x, float& y, float& w, float& h) const;
	void ContentToScreen(float& x, float& y) const;
	void ContentToScreen(int32_t& x, int32_t& y) const;
	void ContentToScreen(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
	void ContentToScreenTruncated(float& x, float& y, float& w, float& h) const;
	void ContentToPixels(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
	int GetLaunchOrientation() const;
	int GetCurrentOrientation() const;
	int GetSurfaceOrientation() const;
	int GetRelativeOrientation() const;
	uint64_t GetElapsedTime() const;

	// The renderer's answers; neutral ones without a renderer.
	int GetMaxTextureSize() const;
	const char* GetGlString(const char* name) const;
	bool GetGpuSupportsHighPrecisionFragmentShaders() const;
	int GetMaxUniformVectorsCount() const;
	int GetMaxVertexTextureUnits() const;
	bool HasFramebufferBlit(bool* canScale) const;
	void GetVertexAttributes(VertexAttributeSupport& support) const;
	void SetWireframeEnabled(bool enabled);

	// The suffix of the largest image scale the screen's density reaches; unchanged when none.
	void GetImageSuffix(std::string& out) const;
	// Pushes {{scale, suffix}, ...}; false with nothing pushed when there is no table.
	bool PushImageSuffixTable(lua_State* L) const;
	// The suffixed form of filename, at the best scale whose file exists; false when none.
	bool GetImageFilename(const char* filename, int directoryKind, std::string& out) const;

private:
	void ReadConfig(lua_State* L, int index, ProgramHeader& header);
	void ReleaseConstructors(lua_State* L);
	// False when no suffix applies (content scale 1, no suffix table).
	bool GetImageSuffixThreshold(float& threshold) const;

	MRuntime& fRuntime;
	MFrameDelegate* fFrameDelegate;
	DisplayDefaults* fDefaults;
	float fDeltaSeconds;
	uint64_t fLastRenderTime;
	RendererFactory fRendererFactory;
	Renderer* fRenderer;
	MShaderFactoryHost* fShaderFactoryHost;
	ShaderFactory* fShaderFactory;
	Program* fColorProgram;
	SpritePlayer* fSpritePlayer;
	TextureFactory* fTextureFactory;
	Scene* fScene;
	Profiling* fProfiling;
	GLRenderingStream* fStream;
	PlatformSurface* fSurface;
	std::vector<std::pair<float, std::string>> fImageSuffixes;
	int fConstructorsRef;
	uint32_t fRenderCount;
	uint8_t fDrawMode;
	bool fMultisample;
	bool fCollectingOrphans;
	void* fPendingObjectFactory = nullptr;
};

} // namespace Vyr
