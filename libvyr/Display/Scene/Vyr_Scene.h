// Vyr::Scene: the display's five stages, the render pass that turns the current stage
// into renderer commands when something changed, and the delayed release of resources
// the renderer's double-buffered commands may still use.
#pragma once

#include "Core/Vyr_Allocator.h"
#include "Core/Vyr_Array.h"
#include "Core/Vyr_PtrArray.h"

#include <cstdint>

struct lua_State;

namespace Vyr
{

class CPUResource;
class Display;
class DisplayObject;
class LuaUserdataProxy;
class PlatformSurface;
class Renderer;
class StageObject;
class UpdateWorkers;

class ProfilingScope;

// Something that must run once a frame; while one is registered every frame is drawn.
class MUpdatable
{
public:
	virtual void QueueUpdate() = 0;
	virtual ~MUpdatable() = default;
};

class Scene
{
public:
	Scene(Vyr_Allocator* allocator, Display& display);
	~Scene();

	Scene(const Scene&) = delete;
	Scene& operator=(const Scene&) = delete;

	void Render(Renderer& renderer, PlatformSurface& surface, ProfilingScope* profile);
	// Draws one object of the current stage into the bound target (captures).
	void DrawObject(Renderer& renderer, PlatformSurface& surface, DisplayObject& object);
	void Collect(lua_State* L);

	void QueueRelease(CPUResource* resource);
	// Lua objects given up by native objects: invalidated at the next proxy collection.
	void QueueReleaseProxy(LuaUserdataProxy* proxy);
	void Invalidate() { fDrawn = false; }
	bool IsValid() const;

	void AddUpdatable(MUpdatable* updatable);
	void RemoveUpdatable(MUpdatable* updatable);
	void QueueUpdatables();

	// Clears the stage-wide and per-touch focus an object holds on any stage.
	void ClearFocus(DisplayObject* object);

	Display& GetDisplay() const { return fDisplay; }
	StageObject& GetCurrentStage() const { return *fCurrentStage; }
	StageObject& GetOffscreenStage() const { return *fOffscreenStage; }
	StageObject& GetOrphanage() const { return *fOrphanage; }
	StageObject& GetReserveStage() const { return *fReserveStage; }
	StageObject& GetOverlay() const { return *fOverlay; }
	uint8_t GetFrameCounter() const { return fCounter; }
	// The threads that share the update of a group of many plain children; made when first asked.
	UpdateWorkers& GetUpdateWorkers();

private:
	void Clear(Renderer& renderer) const;
	void ReleaseProxies(lua_State* L);

	Display& fDisplay;
	PtrArray<CPUResource>* fCollecting;
	PtrArray<CPUResource>* fReleasing;
	PtrArray<CPUResource> fListA;
	PtrArray<CPUResource> fListB;
	Array<LuaUserdataProxy*> fProxies;
	StageObject* fCurrentStage;
	StageObject* fOffscreenStage;
	StageObject* fOrphanage;
	StageObject* fReserveStage;
	StageObject* fOverlay;
	Array<MUpdatable*> fUpdatables;
	UpdateWorkers* fUpdateWorkers = nullptr;
	bool fDrawn;
	uint8_t fCounter;
};

} // namespace Vyr
