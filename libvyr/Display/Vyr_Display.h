// Vyr::Display: content settings and the per-frame update and render of the scene.
// This is the runtime's seam: it keeps the content size and sends the frame events;
// the display-list issue gives it the renderer, the scene and the stage.
#pragma once

#include <cstdint>

struct lua_State;

namespace Vyr
{

class MFrameDelegate;
class Runtime;

class Display
{
public:
	explicit Display(Runtime& runtime);
	~Display();

	Display(const Display&) = delete;
	Display& operator=(const Display&) = delete;

	// Reads the content table at configIndex; true on the first call.
	bool Initialize(lua_State* L, int configIndex, int orientation, const char* backend, void* backendParameter);
	void WillBeginRunLoop();
	// The frame delegate's hook, then "enterFrame", then "lateUpdate".
	void Update();
	void Render();
	void CollectOrphans(lua_State* L);
	void Teardown();
	void OnOrientationChanged(int orientation);

	void SetFrameDelegate(MFrameDelegate* delegate) { fFrameDelegate = delegate; }
	void SetMultisample(bool multisample) { fMultisample = multisample; }
	bool IsMultisample() const { return fMultisample; }

	// The content size from config.lua (0 when it gives none) and the launch orientation.
	int ContentWidth() const { return fContentWidth; }
	int ContentHeight() const { return fContentHeight; }
	int GetLaunchOrientation() const { return fLaunchOrientation; }
	uint32_t GetRenderCount() const { return fRenderCount; }

private:
	Runtime& fRuntime;
	MFrameDelegate* fFrameDelegate;
	int fContentWidth;
	int fContentHeight;
	int fLaunchOrientation;
	int fOrientation;
	uint32_t fRenderCount;
	bool fInitialized;
	bool fMultisample;
};

} // namespace Vyr
