// Vyr::EmitterObject: a 2-D particle simulation set up from a Particle Designer parameter
// table, advanced once a frame and drawn as textured quads in one draw.
#pragma once

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Scene/Vyr_Scene.h"

#include "Core/Vyr_SharedPtr.h"
#include "Renderer/Vyr_RenderData.h"

#include <string>

struct lua_State;

namespace Vyr
{

class Geometry;
class MParticleRandom;
class Shader;
class TextureResource;

class EmitterObject : public DisplayObject, public MUpdatable
{
public:
	// The 46 numeric parameters, in the order of their Lua keys.
	enum Param
	{
		kGravityX = 0,
		kGravityY,
		kStartRed,
		kStartGreen,
		kStartBlue,
		kStartAlpha,
		kStartRedVariance,
		kStartGreenVariance,
		kStartBlueVariance,
		kStartAlphaVariance,
		kFinishRed,
		kFinishGreen,
		kFinishBlue,
		kFinishAlpha,
		kFinishRedVariance,
		kFinishGreenVariance,
		kFinishBlueVariance,
		kFinishAlphaVariance,
		kStartSize,
		kStartSizeVariance,
		kFinishSize,
		kFinishSizeVariance,
		kMaxRadius,
		kMaxRadiusVariance,
		kMinRadius,
		kMinRadiusVariance,
		kRotatePerSecond,
		kRotatePerSecondVariance,
		kRotationStart,
		kRotationStartVariance,
		kRotationEnd,
		kRotationEndVariance,
		kSpeed,
		kSpeedVariance,
		kEmissionRate,
		kRadialAcceleration,
		kRadialAccelVariance,
		kTangentialAcceleration,
		kTangentialAccelVariance,
		kSourceVarianceX,
		kSourceVarianceY,
		kAngle,
		kAngleVariance,
		kLifespan,
		kLifespanVariance,
		kDuration,
		kParamCount
	};
	enum State
	{
		kPlaying = 0,
		kStopped,
		kPaused,
	};
	// Absolute-position settings besides a group.
	static constexpr intptr_t kAllAbsolute = -1;
	static constexpr intptr_t kRelative = 0;
	// The most particles one emitter holds: six vertices each must fit one geometry.
	static constexpr int kMaxParticleLimit = 100000;

	struct Particle
	{
		Matrix emission;
		float x, y;
		float vx, vy;
		float color[4];
		float colorDelta[4];
		float rotation, rotationDelta;
		float radialAcceleration;
		float tangentialAcceleration;
		float radius, radiusDelta;
		float angle, angularSpeed;
		float size, sizeDelta;
		float timeToLive;
	};

	// The shortest particle life, in seconds: shorter or missing lifespans are raised to it.
	static constexpr float kMinimumLifespan = 0.05f;

	explicit EmitterObject(Vyr_Allocator* allocator);
	~EmitterObject() override;

	// Reads the parameter table at index 1 (and a directory constant at index 2); false
	// after raising nothing but logging why.
	bool Initialize(lua_State* L, Display& display);

	void Prepare(const Display& display) override;
	void Draw(Renderer& renderer) const override;
	void GetSelfBounds(Rect& rect) const override;
	bool HitTest(float, float) override { return false; }
	bool CanCull() const override { return false; }
	const LuaProxyVTable& GetProxyVTable() const override;
	void QueueUpdate() override { fNeedsUpdate = true; }

	void Start();
	void Stop();
	void Pause();
	void SetEmissionRate(float rate);
	void SetParticleLifespan(float lifespan);
	// One simulation step of dt seconds (above 1 second: 1/30).
	void Step(float dt);

	static const char* StringForState(int state);
	static int ScalingForString(const char* name, int fallback);
	static const char* DefaultScalingName() { return "legacy"; }

	float GetParam(int param) const { return fParams[param]; }
	void SetParam(int param, float value) { fParams[param] = value; }
	int GetState() const { return fState; }
	int GetMaxParticles() const { return fMaxParticles; }
	int GetLiveCount() const { return fLiveCount; }
	const Particle& GetParticle(int i) const { return fParticles[i]; }
	int GetMapping() const { return fMapping; }
	float GetElapsed() const { return fElapsed; }
	const Geometry* GetGeometry() const { return fGeometry; }

	// -1 all absolute, 0 relative, or a group that must stay an ancestor.
	intptr_t GetAbsolutePosition() const { return fAbsolutePosition; }
	GroupObject* GetAbsoluteGroup() const;
	void SetAbsolutePosition(intptr_t value) { fAbsolutePosition = value; }
	// Stores the group when it is an ancestor (the climb stops at offscreen roots).
	bool SetAbsoluteGroup(GroupObject* group);
	bool IsAncestor(const GroupObject* group) const;

	// Tests give their own generator; null restores the shared one.
	void SetRandom(MParticleRandom* random);

	bool SpawnParticle(const Matrix& emission);
	void RemoveParticle(int index);

private:
	// After the parameters were read: the texture, the geometry at full capacity, the draw
	// data; false (with everything released) when the texture cannot be found.
	bool Build(Display& display, const std::string& textureName, int directory);
	float Random();
	void UpdateParticle(Particle& p, float dt) const;
	void WriteQuad(int slot, const Particle& p);
	Matrix EmissionMatrix() const;
	Matrix MappingMatrix(const Particle& p) const;
	void Release();

	bool fNeedsUpdate;
	intptr_t fAbsolutePosition;
	float fParams[kParamCount];
	int fEmitterType;
	int fMaxParticles;
	int fBlendSource;
	int fBlendDestination;
	float fAccumulator;
	float fElapsed;
	Particle* fParticles;
	int fLiveCount;
	int fState;
	int fMapping;
	SharedPtr<TextureResource> fTexture;
	bool fPremultiplied;
	RenderData fData;
	Geometry* fGeometry;
	Shader* fEffect;
	Scene* fScene;
	const Display* fDisplay;
	MParticleRandom* fRandom;
};

} // namespace Vyr
