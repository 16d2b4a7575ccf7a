// The emitter: Build sets it up once the parameter table was read (Initialize, in
// Vyr_EmitterObjectLua.cpp), Step runs one frame of
// emission and motion and writes every live particle's quad into the one geometry,
// whose size is fixed at the capacity so that no step ever grows it.
#include "Display/Objects/Vyr_EmitterObject.h"

#include "Display/Scene/Vyr_Display.h"
#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Objects/Vyr_GroupObject.h"
#include "Display/Objects/Vyr_ParticleRandom.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Objects/Vyr_StageObject.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"

#include "Renderer/Vyr_BlendMode.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace Vyr
{

namespace
{

constexpr float kDegreesToRadians = float(M_PI / 180.0);
// Texture coordinates for the two triangles of a quad, in the same corner order as kOrder in
// WriteQuad. Changing one without the other maps the texture onto the wrong corners.
const Vertex2 kCornerUVs[6] = {{0, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}};

// NaN fails the first comparison and comes out as 0, so the result can be cast to a byte.
float Clamp01(float v)
{
	return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
}

float Length(Vertex2 v)
{
	return std::sqrt(v.x * v.x + v.y * v.y);
}

Vertex2 Rotated(Vertex2 v, float degrees)
{
	const float r = degrees * kDegreesToRadians;
	const float c = std::cos(r), s = std::sin(r);
	return Vertex2{v.x * c - v.y * s, v.x * s + v.y * c};
}

} // namespace

// Until the parameters and Build have run, the null particle array and zero capacity make Step and
// SpawnParticle return without doing anything.
EmitterObject::EmitterObject(Vyr_Allocator* allocator) :
	DisplayObject(allocator),
	fNeedsUpdate(false),
	fAbsolutePosition(kAllAbsolute),
	fParams{},
	fEmitterType(0),
	fMaxParticles(0),
	fBlendSource(0),
	fBlendDestination(0),
	fAccumulator(0),
	fElapsed(0),
	fParticles(nullptr),
	fLiveCount(0),
	fState(kPlaying),
	fMapping(0),
	fPremultiplied(false),
	fGeometry(nullptr),
	fEffect(nullptr),
	fScene(nullptr),
	fDisplay(nullptr),
	fRandom(&ParticleRandom::Shared())
{
	SetClassName("EmitterObject");
}

EmitterObject::~EmitterObject()
{
	Release();
}

// Serves both the destructor and a failed Build. Every pointer is cleared once it is given up, so
// a second call finds nothing left to release.
void EmitterObject::Release()
{
	if (fScene)
	{
		fScene->RemoveUpdatable(this);
		fScene = nullptr;
	}
	delete[] fParticles;
	fParticles = nullptr;
	if (fGeometry)
	{
		if (GetStage())
		{
			QueueRelease(fGeometry);
		}
		else
		{
			delete fGeometry;
		}
		fGeometry = nullptr;
	}
	// The draw data holds plain pointers into the geometry and the texture, so they are cleared
	// before the texture reference is dropped.
	fData.fGeometry = nullptr;
	fData.fFillTexture0 = nullptr;
	fTexture = SharedPtr<TextureResource>();
	fLiveCount = 0;
	fMaxParticles = 0;
}

const char* EmitterObject::StringForState(int state)
{
	switch (state)
	{
	case kPlaying:
		return "playing";
	case kStopped:
		return "stopped";
	case kPaused:
		return "paused";
	default:
		return "UNKNOWN";
	}
}

// The position of a name in the list is the mode number WriteQuad switches on, so the order must
// not change: "rescaleMin" is 4, "rescaleMax" is 5. A null or unknown name gives the fallback.
int EmitterObject::ScalingForString(const char* name, int fallback)
{
	static const char* const kNames[] = {"legacy", "rescale", "rescaleX", "rescaleY", "rescaleMin", "rescaleMax", "rescaleMean"};
	for (int i = 0; name && i < 7; ++i)
	{
		if (std::strcmp(name, kNames[i]) == 0)
		{
			return i;
		}
	}
	return fallback;
}

// The capacity and blend factors must be set before this call. The emitter joins the scene's
// update list last, after the only way to fail, and Release takes it off again.
bool EmitterObject::Build(Display& display, const std::string& textureName, int directory)
{
	fTexture = display.GetTextureFactory().FindOrCreate(textureName, directory, 0, false);
	if (!fTexture.IsValid() || !fTexture->GetTexture())
	{
		Release();
		return false;
	}
	const PlatformBitmap* bitmap = fTexture->GetBitmap();
	fPremultiplied = bitmap && bitmap->IsProperty(PlatformBitmap::kIsPremultiplied);

	const unsigned vertexCount = unsigned(fMaxParticles) * 6;
	fGeometry = new Geometry(GetAllocator(), Geometry::kTriangles, vertexCount, 0, false);
	Geometry::Vertex* vertices = fGeometry->GetVertexData();
	// Texture coordinates and q are written only here, for the full capacity; WriteQuad later
	// touches just positions and colours.
	for (unsigned i = 0; i < vertexCount; ++i)
	{
		vertices[i].Zero();
		vertices[i].u = kCornerUVs[i % 6].x;
		vertices[i].v = kCornerUVs[i % 6].y;
		vertices[i].q = 1.f;
		vertices[i].rs = vertices[i].gs = vertices[i].bs = vertices[i].as = 255;
	}
	fGeometry->SetVerticesUsed(0);
	fData.fGeometry = fGeometry;
	fData.fFillTexture0 = fTexture->GetTexture();
	const BlendMode::_Param source = BlendMode::ParamForGLenum(fBlendSource);
	const BlendMode::_Param destination = BlendMode::ParamForGLenum(fBlendDestination);
	fData.fBlendMode = BlendMode(source, destination, source, destination);
	fEffect = display.GetShaderFactory() ? display.GetShaderFactory()->GetDefaultShader() : nullptr;
	if (!fEffect)
	{
		fData.fProgram = display.GetColorProgram();
	}
	fDisplay = &display;
	fScene = &display.GetScene();
	fScene->AddUpdatable(this);
	return true;
}

void EmitterObject::SetRandom(MParticleRandom* random)
{
	// The emitter never deletes the generator, so the caller must keep it alive while it is set
	// here.
	fRandom = random ? random : &ParticleRandom::Shared();
}

float EmitterObject::Random()
{
	return fRandom->NextSigned();
}

// After a stop, leftover particles are given no time to live and the next Step removes them, while
// both clocks restart. After a pause nothing is reset and the emission carries on where it was.
void EmitterObject::Start()
{
	if (fState == kStopped)
	{
		for (int i = 0; i < fLiveCount; ++i)
		{
			fParticles[i].timeToLive = 0.f;
		}
		fAccumulator = 0.f;
		fElapsed = 0.f;
	}
	fState = kPlaying;
}

// Ends emission only: Step goes on moving the live particles until they die. Pause, in contrast,
// freezes them too.
void EmitterObject::Stop()
{
	fState = kStopped;
}

void EmitterObject::Pause()
{
	fState = kPaused;
}

// Step divides by the rate, so zero, negative and non-finite values become a tiny positive one.
// The period is then finite but millions of seconds long, which in practice emits nothing.
void EmitterObject::SetEmissionRate(float rate)
{
	fParams[kEmissionRate] = std::isfinite(rate) ? std::max(rate, FLT_EPSILON) : FLT_EPSILON;
}

// Only the base value is raised, for example 0.01 to 0.05. SpawnParticle adds the variance
// afterwards, so a single particle can still live for less.
void EmitterObject::SetParticleLifespan(float lifespan)
{
	fParams[kLifespan] = std::isfinite(lifespan) ? std::max(lifespan, kMinimumLifespan) : kMinimumLifespan;
}

// One integer field holds either of the two special values or the group's address. The group is
// not owned.
GroupObject* EmitterObject::GetAbsoluteGroup() const
{
	return fAbsolutePosition != kAllAbsolute && fAbsolutePosition != kRelative
		? reinterpret_cast<GroupObject*>(fAbsolutePosition)
		: nullptr;
}

bool EmitterObject::IsAncestor(const GroupObject* group) const
{
	const DisplayObject* object = this;
	while (object && !object->IsProperty(kIsRenderedOffscreen))
	{
		// The parent is fetched before the comparison, so an offscreen root can itself be the
		// match but nothing above it can.
		object = object->GetParent();
		if (object == group)
		{
			return true;
		}
	}
	return false;
}

bool EmitterObject::SetAbsoluteGroup(GroupObject* group)
{
	// Null is ruled out first, because a climb that runs off the top would compare equal to it.
	// Any refusal also discards the earlier setting.
	if (!group || !IsAncestor(group))
	{
		fAbsolutePosition = kAllAbsolute;
		return false;
	}
	fAbsolutePosition = reinterpret_cast<intptr_t>(group);
	return true;
}

bool EmitterObject::SpawnParticle(const Matrix& emission)
{
	if (fLiveCount >= fMaxParticles || !fParticles)
	{
		return false;
	}
	// The slot may hold a dead particle's values, so every field is written below. A new field
	// needs a value here too.
	Particle& p = fParticles[fLiveCount++];
	const float* k = fParams;
	p.emission = emission;
	p.x = k[kSourceVarianceX] * Random();
	p.y = k[kSourceVarianceY] * Random();
	const float direction = (k[kAngle] + k[kAngleVariance] * Random()) * kDegreesToRadians;
	const float speed = std::max(0.f, k[kSpeed] + k[kSpeedVariance] * Random());
	p.vx = std::cos(direction) * speed;
	p.vy = std::sin(direction) * speed;
	p.timeToLive = std::max(0.f, k[kLifespan] + k[kLifespanVariance] * Random());
	// A particle born dead lives no time: its deltas are never used, so keep them finite.
	const float life = p.timeToLive > 0.f ? p.timeToLive : 1.f;
	p.radius = std::max(0.f, k[kMaxRadius] + k[kMaxRadiusVariance] * Random());
	// Deltas are per second and reach the finish value as the life ends: a size going from 10 to
	// 30 over 2 seconds gets 10 per second.
	p.radiusDelta = (std::max(0.f, k[kMinRadius] + k[kMinRadiusVariance] * Random()) - p.radius) / life;
	p.angle = (k[kAngle] + k[kAngleVariance] * Random()) * kDegreesToRadians;
	p.angularSpeed = (k[kRotatePerSecond] + k[kRotatePerSecondVariance] * Random()) * kDegreesToRadians;
	p.radialAcceleration = k[kRadialAcceleration] + k[kRadialAccelVariance] * Random();
	p.tangentialAcceleration = k[kTangentialAcceleration] + k[kTangentialAccelVariance] * Random();
	p.size = std::max(0.f, k[kStartSize] + k[kStartSizeVariance] * Random());
	p.sizeDelta = (std::max(0.f, k[kFinishSize] + k[kFinishSizeVariance] * Random()) - p.size) / life;
	// Indexing by c relies on red, green, blue and alpha being adjacent in Param, in that order.
	for (int c = 0; c < 4; ++c)
	{
		p.color[c] = Clamp01(k[kStartRed + c] + k[kStartRedVariance + c] * Random());
		const float finish = Clamp01(k[kFinishRed + c]) + k[kFinishRedVariance + c] * Random();
		p.colorDelta[c] = (finish - p.color[c]) / life;
	}
	p.rotation = k[kRotationStart] + k[kRotationStartVariance] * Random();
	p.rotationDelta = (k[kRotationEnd] + k[kRotationEndVariance] * Random() - p.rotation) / life;
	return true;
}

void EmitterObject::RemoveParticle(int index)
{
	if (index < 0 || index >= fLiveCount)
	{
		return;
	}
	// The last particle fills the gap, so removal takes constant time but changes the order and
	// the index of that particle.
	fParticles[index] = fParticles[--fLiveCount];
	if (fGeometry)
	{
		fGeometry->SetVerticesUsed(unsigned(fLiveCount) * 6);
	}
}

void EmitterObject::UpdateParticle(Particle& p, float dt) const
{
	p.timeToLive -= dt;
	if (p.timeToLive <= 0.f)
	{
		return;
	}
	// Type 1 derives the position from angle and radius alone and ignores velocity, gravity and
	// both accelerations. Every other type integrates the velocity.
	if (fEmitterType == 1)
	{
		p.angle += p.angularSpeed * dt;
		p.radius += p.radiusDelta * dt;
		p.x = -std::cos(p.angle) * p.radius;
		p.y = -std::sin(p.angle) * p.radius;
	}
	else
	{
		Vertex2 radial{0.f, 0.f};
		const float length = Length(Vertex2{p.x, p.y});
		// A particle exactly at the centre has no outward direction. Leaving it zero avoids a
		// division by zero and switches both accelerations off for this step.
		if (length >= FLT_EPSILON)
		{
			radial = Vertex2{p.x / length, p.y / length};
		}
		const Vertex2 tangential{-radial.y * p.tangentialAcceleration, radial.x * p.tangentialAcceleration};
		// Velocity is advanced before position, so this step's acceleration already affects this
		// step's movement.
		p.vx += (fParams[kGravityX] + radial.x * p.radialAcceleration + tangential.x) * dt;
		p.vy += (fParams[kGravityY] + radial.y * p.radialAcceleration + tangential.y) * dt;
		p.x += p.vx * dt;
		p.y += p.vy * dt;
	}
	for (int c = 0; c < 4; ++c)
	{
		p.color[c] += p.colorDelta[c] * dt;
	}
	p.size = std::max(0.f, p.size + p.sizeDelta * dt);
	p.rotation += p.rotationDelta * dt;
}

// With a group, this is the emitter's placement in the group's space at birth. MappingMatrix puts
// the group's current matrix back in front, so born particles follow the group but not the
// emitter's own later moves.
Matrix EmitterObject::EmissionMatrix() const
{
	if (GroupObject* group = GetAbsoluteGroup())
	{
		Matrix m;
		group->GetStageMatrix().Invert(m);
		m.Concat(GetStageMatrix());
		return m;
	}
	return GetStageMatrix();
}

Matrix EmitterObject::MappingMatrix(const Particle& p) const
{
	// Fully absolute particles keep the stage matrix of their birth; relative ones use the
	// emitter's current matrix and so move with it.
	if (fAbsolutePosition == kAllAbsolute)
	{
		return p.emission;
	}
	if (fAbsolutePosition == kRelative)
	{
		return GetStageMatrix();
	}
	Matrix m = GetAbsoluteGroup()->GetStageMatrix();
	m.Concat(p.emission);
	return m;
}

void EmitterObject::WriteQuad(int slot, const Particle& p)
{
	const Matrix m = MappingMatrix(p);
	Vertex2 centre{p.x, p.y};
	m.Apply(centre);
	const float h = p.size * 0.5f;
	Vertex2 corners[4]; // top-left, top-right, bottom-left, bottom-right
	// Only the centre goes through the matrix here, so size and rotation ignore the emitter's
	// scale: size 10 under a doubling matrix stays 10 wide, where mode 1 makes it 20.
	if (fMapping == 0)
	{
		const Vertex2 offsets[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
		for (int i = 0; i < 4; ++i)
		{
			const Vertex2 o = p.rotation != 0.f ? Rotated(offsets[i], p.rotation) : offsets[i];
			corners[i] = Vertex2{centre.x + o.x, centre.y + o.y};
		}
	}
	else
	{
		// Mapping points one unit along each axis and subtracting the mapped centre leaves the
		// matrix's two axes without its translation.
		Vertex2 ax{p.x + 1.f, p.y};
		Vertex2 ay{p.x, p.y + 1.f};
		m.Apply(ax);
		m.Apply(ay);
		Vertex2 X{ax.x - centre.x, ax.y - centre.y};
		Vertex2 Y{ay.x - centre.x, ay.y - centre.y};
		const float lx = Length(X), ly = Length(Y);
		int mapping = fMapping;
		// Mode 6 divides by both lengths, so a collapsed axis falls back to mode 5, which uses the
		// longer one. The negated test catches NaN as well.
		if (mapping == 6 && !(lx >= FLT_EPSILON && ly >= FLT_EPSILON))
		{
			mapping = 5;
		}
		switch (mapping)
		{
		case 2:
			Y = Vertex2{-X.y, X.x};
			break;
		case 3:
			X = Vertex2{Y.y, -Y.x};
			break;
		case 4:
		case 5:
			// Mode 4 builds a square from the shorter axis and mode 5 from the longer. With
			// lengths 1 and 3, mode 4 gives side 1 and mode 5 side 3.
			if ((lx <= ly) == (mapping == 4))
			{
				Y = Vertex2{-X.y, X.x};
			}
			else
			{
				X = Vertex2{Y.y, -Y.x};
			}
			break;
		case 6:
		{
			const float mean = (lx + ly) * 0.5f;
			const float factor = (mean / lx) * (mean / ly);
			X = Vertex2{X.x * factor, X.y * factor};
			break;
		}
		default:
			break;
		}
		if (p.rotation != 0.f)
		{
			X = Rotated(X, p.rotation);
			Y = Rotated(Y, p.rotation);
		}
		corners[0] = Vertex2{centre.x - h * (X.x + Y.x), centre.y - h * (X.y + Y.y)};
		corners[1] = Vertex2{centre.x + h * (X.x - Y.x), centre.y + h * (X.y - Y.y)};
		corners[2] = Vertex2{centre.x + h * (Y.x - X.x), centre.y + h * (Y.y - X.y)};
		corners[3] = Vertex2{centre.x + h * (X.x + Y.x), centre.y + h * (X.y + Y.y)};
	}
	const float alpha = float(GetCumulativeAlpha()) / 255.f;
	const float a = Clamp01(p.color[3]) * alpha;
	// Premultiplied textures need the colour scaled by the final alpha. Full red at alpha 0.5 is
	// written as 128 with such a texture and as 255 otherwise; alpha is 128 in both cases.
	const float scale = fPremultiplied ? a : 1.f;
	const uint8_t rgba[4] = {uint8_t(Clamp01(p.color[0]) * scale * 255.f + 0.5f),
		uint8_t(Clamp01(p.color[1]) * scale * 255.f + 0.5f), uint8_t(Clamp01(p.color[2]) * scale * 255.f + 0.5f),
		uint8_t(a * 255.f + 0.5f)};
	// Bottom-left, top-right, top-left, bottom-left, bottom-right, top-right.
	static const int kOrder[6] = {2, 1, 0, 2, 3, 1};
	Geometry::Vertex* v = fGeometry->GetVertexData() + slot * 6;
	for (int i = 0; i < 6; ++i)
	{
		v[i].x = corners[kOrder[i]].x;
		v[i].y = corners[kOrder[i]].y;
		v[i].rs = rgba[0];
		v[i].gs = rgba[1];
		v[i].bs = rgba[2];
		v[i].as = rgba[3];
	}
}

void EmitterObject::Step(float dt)
{
	if (fState == kPaused || !fParticles || !fGeometry)
	{
		return;
	}
	// Written as a negation so that NaN is replaced too, along with negative and overlong steps.
	if (!(dt >= 0.f) || dt > 1.f)
	{
		dt = 1.f / 30.f;
	}
	// The group may have left the ancestor chain since it was set. IsAncestor only compares the
	// pointer, so this check has to come before the matrix methods, which follow it.
	if (GroupObject* group = GetAbsoluteGroup())
	{
		if (!IsAncestor(group))
		{
			fAbsolutePosition = kAllAbsolute;
		}
	}
	if (fState == kPlaying)
	{
		// A full emitter does not add to the accumulator, so no backlog of births builds up to
		// burst out once slots are free.
		if (fLiveCount < fMaxParticles)
		{
			const float period = 1.f / fParams[kEmissionRate];
			fAccumulator += dt;
			if (fAccumulator > period)
			{
				const Matrix emission = EmissionMatrix();
				SpawnParticle(emission);
				// The remainder carries over to later steps: at 10 particles per second, a step of
				// 0.25 emits two and keeps 0.05.
				fAccumulator -= period;
				while (fLiveCount < fMaxParticles && fAccumulator > period)
				{
					SpawnParticle(emission);
					fAccumulator -= period;
				}
			}
		}
		fElapsed += dt;
		// A duration of -1 never ends. Otherwise emission stops once the elapsed time exceeds it,
		// after this step's births.
		if (fParams[kDuration] != -1.f && fParams[kDuration] < fElapsed)
		{
			fState = kStopped;
		}
	}
	for (int i = 0; i < fLiveCount;)
	{
		Particle& p = fParticles[i];
		UpdateParticle(p, dt);
		if (p.timeToLive > 0.f)
		{
			WriteQuad(i, p);
			++i;
		}
		else
		{
			// The particle moved in from the end has not been updated yet, so i stays put and the
			// next pass handles it. Particle i thus always owns quad i, with no gaps.
			fParticles[i] = fParticles[--fLiveCount];
		}
	}
	fGeometry->SetVerticesUsed(unsigned(fLiveCount) * 6);
}

void EmitterObject::Prepare(const Display& display)
{
	// While updates are off, the request and the dirty marks stay set, so the simulation stands
	// still and later resumes with one ordinary step, not a catch-up.
	if (!ShouldUpdate())
	{
		return;
	}
	if (fNeedsUpdate)
	{
		// Cleared as it is taken, so a second Prepare without a new QueueUpdate does not advance
		// the simulation again.
		fNeedsUpdate = false;
		Step(display.GetDeltaSeconds());
	}
	DisplayObject::Prepare(display);
	if (fEffect)
	{
		fEffect->Prepare(fData, 0, 0, ShaderResource::kTexCoordXY);
	}
	ClearDirty(0x37);
}

void EmitterObject::Draw(Renderer& renderer) const
{
	if (!ShouldDraw() || !fGeometry || fLiveCount == 0)
	{
		return;
	}
	if (fEffect)
	{
		fEffect->Draw(renderer, fData);
	}
	else if (fData.fProgram)
	{
		renderer.Insert(&fData);
	}
}

void EmitterObject::GetSelfBounds(Rect& rect) const
{
	// A fixed unit square, whatever the particles do, so a parent group's bounds do not change
	// with them. Since particles can fly far outside it, CanCull has to stay false.
	rect = Rect{-0.5f, -0.5f, 0.5f, 0.5f};
}

} // namespace Vyr
