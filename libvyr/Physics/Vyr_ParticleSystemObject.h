// Vyr::ParticleSystemObject: a particle system of the physics world shown as one display
// object, every particle a textured square in the particle's colour. Its Lua side (creation,
// keys and methods) is Lua/Vyr_ParticleSystemObjectLua.cpp.
#pragma once

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Scene/Vyr_Scene.h"
#include "Platform/Vyr_MParticleSystem.h"

#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_RenderData.h"

#include <string>

struct lua_State;

namespace Vyr
{

class Geometry;
class PhysicsWorld;
class Shader;
class TextureResource;

class ParticleSystemObject final : public DisplayObject, public MUpdatable
{
public:
	explicit ParticleSystemObject(Vyr_Allocator* allocator);
	~ParticleSystemObject() override;

	// Reads the definition at index 1 and builds the object; raises the Lua error of what is
	// missing after releasing what was made. In the Lua side.
	void Initialize(lua_State* L, Display& display);

	void Prepare(const Display& display) override;
	void Draw(Renderer& renderer) const override;
	void GetSelfBounds(Rect& rect) const override;
	bool HitTest(float, float) override { return false; }
	bool CanCull() const override { return false; }
	const LuaProxyVTable& GetProxyVTable() const override;
	void QueueUpdate() override { fNeedsUpdate = true; }

	// Null once the world ended.
	MParticleSystem* GetParticleSystem() const { return fParticleSystem; }
	// The world destroyed the system: forget it and draw nothing more.
	void WorldEnded();

	float GetPixelsPerMetre() const { return fPixelsPerMetre; }
	float GetMetresPerPixel() const { return fMetresPerPixel; }
	float GetImageRadius() const { return fImageRadiusX; }
	void SetImageRadius(float radius) { fImageRadiusX = fImageRadiusY = radius; }
	RenderData& GetRenderData() { return fRenderData; }
	const Geometry* GetGeometry() const { return fGeometry; }

	// The bit of a particle or group flag's name; 0 for a name that is none.
	static uint32_t ParticleFlagForName(const char* name);
	static uint32_t GroupFlagForName(const char* name);

	// The Lua methods, each given the object at argument 1. In the Lua side.
	static int CreateParticle(lua_State* L);
	static int CreateGroup(lua_State* L);
	static int DestroyParticles(lua_State* L);
	static int ApplyForce(lua_State* L);
	static int ApplyLinearImpulse(lua_State* L);
	static int RayCast(lua_State* L);
	static int QueryRegion(lua_State* L);

	// What Build needs that the definition table gave.
	struct Settings
	{
		MParticleSystem::Definition definition;
		std::string filename;
		int directory = 0;
		float imageRadius = 0.0f;
	};
	enum BuildResult
	{
		kBuilt,
		kNoWorld,
		kNoTexture,
	};
	BuildResult Build(Display& display, PhysicsWorld& world, const Settings& settings);

private:
	void UpdateParticles();
	void EnsureVertexCapacity();
	void ReleaseResources();

	bool fNeedsUpdate;
	float fPixelsPerMetre;
	float fMetresPerPixel;
	float fImageRadiusX;
	float fImageRadiusY;
	PhysicsWorld* fPhysicsWorld;
	MParticleSystem* fParticleSystem;
	SharedPtr<TextureResource> fTexture;
	bool fPremultiplied;
	RenderData fRenderData;
	Geometry* fGeometry;
	Shader* fShader;
	Scene* fScene;
};

} // namespace Vyr
