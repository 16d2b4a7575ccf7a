// The particle system's display side: Build makes the kit system, the texture and the
// geometry; each frame's Prepare rewrites six vertices per particle in place.
#include "Physics/Vyr_ParticleSystemObject.h"

#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Paint/Vyr_TextureResource.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Shader/Vyr_Shader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Physics/Vyr_PhysicsParticles.h"
#include "Physics/Vyr_PhysicsWorld.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_RGBA.h"
#include "Renderer/Vyr_Renderer.h"
#include "Renderer/Vyr_ShaderResource.h"

#include <box2d/box2d.h>

#include <cstring>

namespace Vyr
{

namespace
{

// Per particle: two triangles, corners as signs of the half-sizes and texture coordinates.
struct Corner
{
	float sx, sy, u, v;
};
// Both triangles share the diagonal from (-1, 1) to (1, -1). Each texture coordinate follows from
// its sign as (s + 1) / 2, so sx -1 gives u 0 and sy 1 gives v 1.
constexpr Corner kCorners[6] = {
	{-1, 1, 0, 1}, {1, -1, 1, 0}, {-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}};

struct NamedFlag
{
	const char* name;
	uint32_t bit;
};
// "water" has bit 0, so looking it up gives the same result as an unknown name and adds nothing
// when flags are combined.
constexpr NamedFlag kParticleFlags[] = {{"water", 0}, {"zombie", 0x2}, {"wall", 0x4}, {"spring", 0x8},
	{"elastic", 0x10}, {"viscous", 0x20}, {"powder", 0x40}, {"tensile", 0x80}, {"colorMixing", 0x100},
	{"destructionListener", 0x200}, {"barrier", 0x400}, {"staticPressure", 0x800}, {"reactive", 0x1000},
	{"repulsive", 0x2000}, {"fixtureContactListener", 0x4000}, {"particleContactListener", 0x8000},
	{"fixtureContactFilter", 0x10000}, {"particleContactFilter", 0x20000}};
// "internalMask" is two of the other flags together: 0x8 | 0x10 = 0x18.
constexpr NamedFlag kGroupFlags[] = {{"solid", 0x1}, {"rigid", 0x2}, {"canBeEmpty", 0x4}, {"willBeDestroyed", 0x8},
	{"needsUpdateDepth", 0x10}, {"internalMask", 0x18}};

template <size_t N>
uint32_t FlagForName(const NamedFlag (&flags)[N], const char* name)
{
	for (const NamedFlag& flag : flags)
	{
		// A null name matches no entry and falls through to 0, so callers can pass a missing
		// string straight in.
		if (name && std::strcmp(name, flag.name) == 0)
		{
			return flag.bit;
		}
	}
	return 0;
}

static_assert(MParticleSystem::kWallParticle == 0x4 && MParticleSystem::kViscousParticle == 0x20,
	"the kit reads the flags by these bits");

} // namespace

uint32_t ParticleSystemObject::ParticleFlagForName(const char* name)
{
	return FlagForName(kParticleFlags, name);
}

uint32_t ParticleSystemObject::GroupFlagForName(const char* name)
{
	return FlagForName(kGroupFlags, name);
}

ParticleSystemObject::ParticleSystemObject(Vyr_Allocator* allocator) :
	DisplayObject(allocator),
	fNeedsUpdate(false),
	fPixelsPerMetre(1.0f),
	fMetresPerPixel(1.0f),
	fImageRadiusX(1.0f),
	fImageRadiusY(1.0f),
	fPhysicsWorld(nullptr),
	fParticleSystem(nullptr),
	fPremultiplied(false),
	fGeometry(nullptr),
	fShader(nullptr),
	fScene(nullptr)
{
	SetClassName("ParticleSystemObject");
}

ParticleSystemObject::~ParticleSystemObject()
{
	ReleaseResources();
}

// Runs both when Build fails and in the destructor, so each step clears its pointer and a second
// run finds nothing left to do.
void ParticleSystemObject::ReleaseResources()
{
	if (fScene)
	{
		fScene->RemoveUpdatable(this);
		fScene = nullptr;
	}
	if (fPhysicsWorld)
	{
		// Skipped after WorldEnded, which has already cleared fPhysicsWorld: the system is gone by
		// then and must not be released again.
		fPhysicsWorld->GetParticles().Release(*this, fParticleSystem);
		fPhysicsWorld = nullptr;
		fParticleSystem = nullptr;
	}
	if (fGeometry)
	{
		// On a stage the geometry goes to QueueRelease instead of being deleted at once; off stage
		// it is deleted here.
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
	// The render data holds plain pointers, so they are cleared before the shared texture is let
	// go.
	fRenderData.fGeometry = nullptr;
	fRenderData.fFillTexture0 = nullptr;
	fTexture = SharedPtr<TextureResource>();
}

// Unlike ReleaseResources, this keeps the geometry, texture and scene registration for the
// destructor. With no system, UpdateParticles and Draw both return early.
void ParticleSystemObject::WorldEnded()
{
	fParticleSystem = nullptr;
	fPhysicsWorld = nullptr;
	if (fGeometry)
	{
		fGeometry->SetVerticesUsed(0);
	}
}

ParticleSystemObject::BuildResult ParticleSystemObject::Build(Display& display, PhysicsWorld& world,
	const Settings& settings)
{
	if (!world.GetWorld())
	{
		return kNoWorld;
	}
	fPixelsPerMetre = world.GetPixelsPerMeter();
	fMetresPerPixel = 1.0f / fPixelsPerMetre;
	SetImageRadius(settings.imageRadius);
	// The system is made and registered before the texture is looked up, so the failure path below
	// has to give it back through ReleaseResources. That needs fPhysicsWorld to be set already.
	fParticleSystem = MParticleSystem::Create(*world.GetWorld(), settings.definition);
	fPhysicsWorld = &world;
	world.GetParticles().Add(*this);

	fTexture = display.GetTextureFactory().FindOrCreate(settings.filename, settings.directory,
		TextureFactory::kFullResolutionFlag | TextureFactory::kImageSuffixFlag, false);
	if (!fTexture.IsValid() || !fTexture->GetTexture())
	{
		ReleaseResources();
		return kNoTexture;
	}
	const PlatformBitmap* bitmap = fTexture->GetBitmap();
	fPremultiplied = bitmap && bitmap->IsProperty(PlatformBitmap::kIsPremultiplied);

	// Starts with no vertices; EnsureVertexCapacity makes the first allocation from the system's
	// capacity.
	fGeometry = new Geometry(GetAllocator(), Geometry::kTriangles, 0, 0, false);
	fGeometry->SetVerticesUsed(0);
	EnsureVertexCapacity();
	fRenderData.fGeometry = fGeometry;
	fRenderData.fFillTexture0 = fTexture->GetTexture();
	// Draw makes the same choice: it goes through the shader when there is one, and otherwise
	// inserts the render data with the colour program.
	fShader = display.GetShaderFactory() ? display.GetShaderFactory()->GetDefaultShader() : nullptr;
	if (!fShader)
	{
		fRenderData.fProgram = display.GetColorProgram();
	}
	fScene = &display.GetScene();
	fScene->AddUpdatable(this);
	return kBuilt;
}

// Grows the geometry to six vertices per particle the system has room for, so a capacity of 100
// needs 600. It never shrinks, and returns early while the allocation suffices.
void ParticleSystemObject::EnsureVertexCapacity()
{
	const unsigned capacity = fParticleSystem ? unsigned(fParticleSystem->GetParticleCapacity()) : 0u;
	if (fGeometry->GetVerticesAllocated() >= capacity * 6)
	{
		return;
	}
	// The texture coordinates are written once per growth, not every frame.
	fGeometry->Resize(capacity * 6, false);
	Geometry::Vertex* vertices = fGeometry->GetVertexData();
	for (unsigned i = 0; i < capacity * 6; ++i)
	{
		vertices[i].Zero();
		// The remainder picks the corner: vertex 8 belongs to particle 1 and takes corner 2.
		// Positions and colours stay zero until UpdateParticles writes them.
		vertices[i].u = kCorners[i % 6].u;
		vertices[i].v = kCorners[i % 6].v;
	}
}

void ParticleSystemObject::UpdateParticles()
{
	fNeedsUpdate = false;
	if (!fParticleSystem || !fGeometry)
	{
		return;
	}
	// The capacity may have grown since the last update, so this comes before the used count is
	// set and before the vertex pointer is taken.
	EnsureVertexCapacity();
	const int count = fParticleSystem->GetParticleCount();
	fGeometry->SetVerticesUsed(unsigned(count) * 6);
	const MParticleSystem::Vector* positions = fParticleSystem->GetPositionBuffer();
	const MParticleSystem::Color* colors = fParticleSystem->GetColorBuffer();
	const Matrix& stage = GetStageMatrix();
	const uint8_t alpha = GetCumulativeAlpha();
	Geometry::Vertex* v = fGeometry->GetVertexData();
	for (int i = 0; i < count; ++i, v += 6)
	{
		// Only the centre goes through the stage matrix. The half-sizes are added afterwards, so
		// scaling or rotating the object moves the particles but leaves their squares upright and
		// the same size. At 30 pixels per metre with an identity matrix, a particle at (2, 1) is
		// centred on (60, 30); a radius of 5 spans x from 55 to 65.
		Vertex2 centre{positions[i].x * fPixelsPerMetre, positions[i].y * fPixelsPerMetre};
		stage.Apply(centre);
		for (int k = 0; k < 6; ++k)
		{
			v[k].SetPos(centre.x + kCorners[k].sx * fImageRadiusX, centre.y + kCorners[k].sy * fImageRadiusY);
		}
		RGBA color{colors[i].r, colors[i].g, colors[i].b, colors[i].a};
		// The object's alpha goes in before premultiplying, so that the colour is scaled by the
		// final alpha.
		color.ModulateAlpha(alpha);
		if (fPremultiplied)
		{
			color.PremultiplyAlpha();
		}
		Geometry::Vertex::SetColor4ub(6, v, color.r, color.g, color.b, color.a);
	}
}

void ParticleSystemObject::Prepare(const Display& display)
{
	// Leaving here keeps fNeedsUpdate set, so the vertices are rewritten once the object updates
	// again.
	if (!ShouldUpdate())
	{
		return;
	}
	if (fNeedsUpdate)
	{
		UpdateParticles();
	}
	DisplayObject::Prepare(display);
	if (fShader)
	{
		fShader->Prepare(fRenderData, 0, 0, ShaderResource::kTexCoordXY);
	}
	ClearDirty(0x37);
}

void ParticleSystemObject::Draw(Renderer& renderer) const
{
	if (!ShouldDraw() || !fGeometry || !fParticleSystem || fGeometry->GetVerticesUsed() == 0)
	{
		return;
	}
	if (fShader)
	{
		fShader->Draw(renderer, fRenderData);
	}
	else if (fRenderData.fProgram)
	{
		renderer.Insert(&fRenderData);
	}
}

// A fixed unit square around the origin, whatever the particles do. It can't serve for culling,
// and CanCull returns false accordingly.
void ParticleSystemObject::GetSelfBounds(Rect& rect) const
{
	rect = Rect{-0.5f, -0.5f, 0.5f, 0.5f};
}

} // namespace Vyr
