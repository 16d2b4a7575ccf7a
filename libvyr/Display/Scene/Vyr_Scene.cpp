/*
 * Owns the stages of a display, draws frames and delays the release of what drawing or Lua may
 * still need. Render draws only when IsValid says the last frame no longer stands, but calls
 * Collect either way, so queued resources, orphans and proxies are released even while the picture
 * is still. fDrawn links the two: it is set once a frame is drawn, and stays false when something
 * needs another frame.
 */
#include "Display/Scene/Vyr_Scene.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Lua/Vyr_LuaUserdataProxy.h"
#include "Platform/Vyr_PlatformSurface.h"
#include "Display/Scene/Vyr_Profiling.h"
#include "Display/Scene/Vyr_UpdateWorkers.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"

#include "Physics/Vyr_PhysicsWorld.h"
#include "Renderer/Vyr_CPUResource.h"
#include "Lua/Vyr_MRuntime.h"
#include "Renderer/Vyr_Renderer.h"

namespace Vyr
{

namespace
{

// Render may run without profiling, in which case profile is null.
void Mark(ProfilingScope* profile, const char* name)
{
	if (profile)
	{
		profile->Add(name);
	}
}

} // namespace

Scene::Scene(Vyr_Allocator* allocator, Display& display) :
	fDisplay(display),
	fCollecting(&fListA),
	fReleasing(&fListB),
	fListA(allocator),
	fListB(allocator),
	fProxies(allocator),
	fCurrentStage(nullptr),
	fOffscreenStage(nullptr),
	fOrphanage(nullptr),
	fReserveStage(nullptr),
	fOverlay(nullptr),
	fUpdatables(allocator),
	fDrawn(false),
	fCounter(0)
{
	fCurrentStage = new StageObject(allocator, *this);
	fOffscreenStage = new StageObject(allocator, *this);
	fOrphanage = new StageObject(allocator, *this);
	fReserveStage = new StageObject(allocator, *this);
	fOverlay = new StageObject(allocator, *this);
	// Hit events climbing from a focused object stop at a link with this property.
	fOffscreenStage->SetProperty(DisplayObject::kIsRenderedOffscreen, true);
}

Scene::~Scene()
{
	// Each pointer is cleared once its stage is gone: later destructors clear focus on the others.
	StageObject** stages[] = {&fOverlay, &fReserveStage, &fOrphanage, &fCurrentStage, &fOffscreenStage};
	for (StageObject** stage : stages)
	{
		StageObject* doomed = *stage;
		delete doomed;
		*stage = nullptr;
	}
	// Emptied after the stages, so that anything queued while they were destroyed goes too.
	fListA.Empty();
	fListB.Empty();
	delete fUpdateWorkers;
}

UpdateWorkers& Scene::GetUpdateWorkers()
{
	// Created on first use and owned by the scene, which deletes it in its destructor.
	if (!fUpdateWorkers)
	{
		fUpdateWorkers = new UpdateWorkers();
	}
	return *fUpdateWorkers;
}

// True means the last frame can stay on screen. A registered updatable is enough to force drawing
// every frame.
bool Scene::IsValid() const
{
	// The physics drawing changes with the world (sleep, joints) without telling the scene.
	const uint8_t mode = fDisplay.GetDrawMode();
	return fDrawn && mode != Display::kForceRenderDrawMode && mode != Display::kHybridDrawMode &&
		mode != Display::kDebugDrawMode && fUpdatables.IsEmpty();
}

void Scene::Clear(Renderer& renderer) const
{
	const DisplayDefaults& defaults = fDisplay.GetDefaults();
	uint32_t color = defaults.GetBackgroundColor();
	// The lowest byte is the first channel: 0xFF000080 gives 128/255, about 0.5, for the first, 0
	// for the next two and 1 for the last.
	auto channel = [color](int shift)
	{ return float((color >> shift) & 0xFF) / 255.0f; };
	renderer.Clear(channel(0), channel(8), channel(16), channel(24), &defaults.GetExtraClearOptions());
}

void Scene::Render(Renderer& renderer, PlatformSurface& surface, ProfilingScope* profile)
{
	if (!IsValid())
	{
		float total = float(fDisplay.GetElapsedMS() / 1000.0);
		renderer.BeginFrame(
			total, fDisplay.GetDeltaSeconds(), fDisplay.GetDefaults().GetTimeTransform(), fDisplay.ContentScaleX(), fDisplay.ContentScaleY(), false);
		Mark(profile, "Scene: Begin Render");
		TextureFactory& textures = fDisplay.GetTextureFactory();
		textures.Preload(renderer);
		Mark(profile, "Scene: Preload");
		textures.UpdateTextures(renderer);
		Mark(profile, "Scene: UpdateTextures");

		renderer.SetMultisampleEnabled(fDisplay.IsMultisample());
		renderer.SetViewport(0, 0, fDisplay.WindowWidth(), fDisplay.WindowHeight());
		float view[16];
		float projection[16];
		fDisplay.GetViewProjectionMatrices(view, projection);
		renderer.SetFrustum(view, projection);
		Mark(profile, "Scene: Setup");

		Clear(renderer);
		renderer.BeginDrawing();

		Matrix identity;
		StageObject& stage = *fCurrentStage;
		{
			// Scoped to the transform update alone; the Prepare call below runs after it has
			// ended.
			GroupObject::PrepareWithUpdate preparing(fDisplay);
			stage.UpdateTransform(identity);
		}
		stage.Prepare(fDisplay);
		Mark(profile, "Scene: Issue Clear Command");

		// The frame counts as drawn unless the stage asks again while it is drawn (a plug-in's
		// draw callback may), which brings the next frame.
		fDrawn = true;
		stage.WillDraw(renderer);
		uint8_t mode = fDisplay.GetDrawMode();
		// Modes above kHybridDrawMode skip the stage's own objects, while hybrid mode runs both
		// this branch and the physics drawing. Wireframe is switched off again so that the physics
		// drawing and the overlay don't inherit it.
		if (mode <= Display::kHybridDrawMode)
		{
			renderer.SetWireframeEnabled(mode == Display::kWireframeDrawMode);
			stage.Draw(renderer);
			renderer.SetWireframeEnabled(false);
		}
		if (mode == Display::kHybridDrawMode || mode == Display::kDebugDrawMode)
		{
			fDisplay.GetRuntime().GetPhysicsWorld().DebugDraw(renderer);
		}
		stage.DidDraw(renderer);
		GroupObject::FrameDrawn();
		// Saved now because fDrawn is assigned again after EndFrame, which would lose a request
		// made while the stage was drawing.
		const bool askedWhileDrawn = !fDrawn;

		// Drawn after the stage and the physics, so it lies on top of both.
		fOverlay->UpdateTransform(identity);
		fOverlay->Prepare(fDisplay);
		fOverlay->Draw(renderer);

		renderer.EndFrame();
		// Time-dependent effects and the live camera picture keep the scene drawing every frame.
		fDrawn = !askedWhileDrawn && renderer.GetTimeDependencyCount() == 0 && !textures.HasVideoTexture();

		Mark(profile, "Scene: Issue Draw Commands");
		// The swap already submits GL work (resources created and updated).
		surface.WillRender();
		renderer.Swap();
		Mark(profile, "Scene: Swap");
		surface.Submit([&renderer]
			{ renderer.Render(); });
		Mark(profile, "Scene: Submit");
	}
	// Outside the condition, so the release counter advances on skipped frames as well.
	Collect(fDisplay.GetLuaState());
	Mark(profile, "Scene: Collect");
}

// Clears and draws one object of the current stage without a full frame; objects on other stages
// are ignored. It leaves fDrawn set, so the next Render may keep this picture.
void Scene::DrawObject(Renderer& renderer, PlatformSurface& surface, DisplayObject& object)
{
	if (object.GetStage() != fCurrentStage)
	{
		return;
	}
	Clear(renderer);
	renderer.BeginDrawing();
	Matrix identity;
	object.UpdateTransform(identity);
	object.Prepare(fDisplay);
	object.WillDraw(renderer);
	object.Draw(renderer);
	object.DidDraw(renderer);
	surface.Flush();
	fDrawn = true;
}

void Scene::Collect(lua_State* L)
{
	++fCounter;
	// Two lists give each resource a delay: one queued after call 5 moves to fReleasing at call 8
	// and is emptied at call 12. The wait is thus 5 to 8 calls, never less, which a single list
	// couldn't ensure.
	if (fCounter % 4 == 0)
	{
		fReleasing->Empty();
		PtrArray<CPUResource>* swap = fReleasing;
		fReleasing = fCollecting;
		fCollecting = swap;
	}
	// Releasing orphans and proxies needs a Lua state; without one they wait for a later multiple
	// of 32.
	if (fCounter % 32 == 0 && L)
	{
		fOrphanage->ReleaseChildren(L, *this);
		ReleaseProxies(L);
	}
}

void Scene::ReleaseProxies(lua_State* L)
{
	// Invalidating can reach adapters: they see a list that no longer holds these proxies.
	Array<LuaUserdataProxy*> proxies(fProxies);
	fProxies.Remove(0, fProxies.Length());
	for (LuaUserdataProxy* proxy : proxies)
	{
		proxy->Invalidate(L);
	}
}

void Scene::QueueReleaseProxy(LuaUserdataProxy* proxy)
{
	// A collected proxy has no reference to drop, and Lua may delete it before the next
	// release: the list must never hold one.
	if (proxy && !proxy->IsCollected())
	{
		fProxies.Append(proxy);
	}
}

void Scene::QueueRelease(CPUResource* resource)
{
	if (resource)
	{
		fCollecting->Append(resource);
	}
}

void Scene::AddUpdatable(MUpdatable* updatable)
{
	// Keeping entries unique lets RemoveUpdatable stop at its first match.
	for (MUpdatable* existing : fUpdatables)
	{
		if (existing == updatable)
		{
			return;
		}
	}
	fUpdatables.Append(updatable);
}

void Scene::RemoveUpdatable(MUpdatable* updatable)
{
	for (int i = 0; i < fUpdatables.Length(); ++i)
	{
		if (fUpdatables[i] == updatable)
		{
			fUpdatables.Remove(i, 1);
			return;
		}
	}
}

void Scene::QueueUpdatables()
{
	// Goes by index and reads the length afresh, so an updatable added during QueueUpdate is still
	// reached.
	for (int i = 0; i < fUpdatables.Length(); ++i)
	{
		fUpdatables[i]->QueueUpdate();
	}
}

void Scene::ClearFocus(DisplayObject* object)
{
	// The object may hold focus on any stage, so all five are checked. Null entries occur while
	// the destructor is taking the stages down.
	StageObject* stages[] = {fCurrentStage, fOffscreenStage, fOrphanage, fReserveStage, fOverlay};
	for (StageObject* stage : stages)
	{
		if (!stage)
		{
			continue;
		}
		if (stage->GetFocus() == object)
		{
			stage->SetFocus(nullptr);
		}
		// Drops per-touch focus as well; the check above covers only the stage-wide one.
		stage->SetFocus(object, nullptr);
	}
}

} // namespace Vyr
